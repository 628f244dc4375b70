#include "orvocom/comms/orvocom_comms_portproxy.h"

#include <utility>

namespace orvocom::comms {

PortProxy::~PortProxy() = default;

std::uint32_t PortProxy::open()
{
    return m_target->open();
}

std::uint32_t PortProxy::reopen()
{
    return m_target->reopen();
}

std::uint32_t PortProxy::close()
{
    return m_target->close();
}

std::uint32_t PortProxy::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker)
{
    return m_target->read(buffer, length, count, checker);
}

std::uint32_t PortProxy::readAppend(std::vector<std::uint8_t>& bytes, unsigned count, orvo::PortCanRunChecker& checker)
{
    return m_target->readAppend(bytes, count, checker);
}

std::uint32_t PortProxy::writeAll(const std::vector<std::uint8_t>& bytes)
{
    return m_target->writeAll(bytes);
}

std::uint32_t PortProxy::write(const void* data, unsigned length, unsigned* count)
{
    return m_target->write(data, length, count);
}

void PortProxy::purge()
{
    m_target->purge();
}

void PortProxy::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    m_target->purgeAndDrain(ms, flag, checker);
}

void PortProxy::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_target->setCaptureSink(std::move(sink));
}

bool PortProxy::isAvailable()
{
    return m_target->isAvailable();
}

void PortProxy::setTimeout(unsigned ms)
{
    m_target->setTimeout(ms);
}

unsigned PortProxy::timeout()
{
    return m_target->timeout();
}

bool PortProxy::usesSmallBlocks()
{
    return m_target->usesSmallBlocks();
}

bool PortProxy::isPacketLink()
{
    return m_target->isPacketLink();
}

bool PortProxy::isHidLink()
{
    return m_target->isHidLink();
}

unsigned PortProxy::reportLength()
{
    return m_target->reportLength();
}

unsigned PortProxy::baudRate()
{
    return m_target->baudRate();
}

void PortProxy::setBaudRate(unsigned baud)
{
    m_target->setBaudRate(baud);
}

orvo::String PortProxy::getNamePrefix()
{
    return m_target->getNamePrefix();
}

int PortProxy::portType()
{
    return m_target->portType();
}









unsigned PortProxy::packetSize()
{
    return m_target->packetSize();
}

void PortProxy::setProtocolTag(std::uint16_t tag)
{
    m_target->setProtocolTag(tag);
}

} // namespace orvocom::comms
