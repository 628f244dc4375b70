#include "orvocom/comms/orvocom_comms_portadapterserial.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_monitoredport.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

PortAdapterSerial::PortAdapterSerial(const orvo::String& name, const orvo::SerialPortBase::Settings& settings,
                                     PortLister lister)
    : m_name(name), m_settings(settings), m_port(settings), m_lister(std::move(lister))
{
    m_port.protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapterSerial::~PortAdapterSerial()
{
    m_port.close();
}

std::vector<orvo::SerialEnum::PortEntry> PortAdapterSerial::systemPorts()
{
    return orvo::SerialEnum::listPorts();
}

std::uint32_t PortAdapterSerial::open()
{
    m_port.setSettings(m_settings);
    m_writeFailed = false;
    return translateCommsErrors(m_port.open(orvo::ToUtf8(m_name)), PortDirection::Open);
}

std::uint32_t PortAdapterSerial::reopen()
{
    return open();
}

std::uint32_t PortAdapterSerial::close()
{
    m_port.close();
    return PortOk;
}

std::uint32_t PortAdapterSerial::read(void* buffer, unsigned length, unsigned* count,
                                      orvo::PortCanRunChecker& checker)
{
    return byteport::read(m_port, buffer, length, count, checker);
}

std::uint32_t PortAdapterSerial::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                            orvo::PortCanRunChecker& checker)
{
    return byteport::readAppend(m_port, bytes, count, checker);
}

std::uint32_t PortAdapterSerial::writeAll(const std::vector<std::uint8_t>& bytes)
{
    const std::uint32_t r = byteport::writeAll(m_port, bytes);
    if (r & PortWriting)
        m_writeFailed = true;
    return r;
}

std::uint32_t PortAdapterSerial::write(const void* data, unsigned length, unsigned* count)
{
    const std::uint32_t r = byteport::write(m_port, data, length, count);
    if (r & PortWriting)
        m_writeFailed = true;
    return r;
}

void PortAdapterSerial::purge()
{
    m_port.purgeLocked();
}

void PortAdapterSerial::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    byteport::purgeAndDrain(m_port, ms, flag, checker);
}

void PortAdapterSerial::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_port.setCaptureSink(std::move(sink));
}

bool PortAdapterSerial::isAvailable()
{
    if (!m_lister || m_writeFailed)
        return false;
    try
    {
        for (const orvo::SerialEnum::PortEntry& entry : m_lister())
            if (entry.path == m_name)
                return true;
    }
    catch (const orvo::Exception&)
    {
        // Logged where it was raised; a list that cannot be read shows no port.
    }
    return false;
}

void PortAdapterSerial::setTimeout(unsigned ms)
{
    m_settings.readTimeoutConstantMs = ms;
    m_port.setReadTimeout(ms);
}

unsigned PortAdapterSerial::timeout()
{
    return m_settings.readTimeoutConstantMs;
}

bool PortAdapterSerial::usesSmallBlocks()
{
    return false;
}

bool PortAdapterSerial::isPacketLink()
{
    return false;
}

bool PortAdapterSerial::isHidLink()
{
    return false;
}

unsigned PortAdapterSerial::reportLength()
{
    return 0;
}

unsigned PortAdapterSerial::baudRate()
{
    return m_settings.baudRate;
}

void PortAdapterSerial::setBaudRate(unsigned baud)
{
    m_settings.baudRate = baud;
    m_port.setSettings(m_settings);
}

orvo::String PortAdapterSerial::getNamePrefix()
{
    return "COM";
}

int PortAdapterSerial::portType()
{
    return PortTypeSerial;
}

unsigned PortAdapterSerial::packetSize()
{
    return 0;
}

void PortAdapterSerial::setProtocolTag(std::uint16_t tag)
{
    m_port.protocolTag = tag;
}

} // namespace orvocom::comms
