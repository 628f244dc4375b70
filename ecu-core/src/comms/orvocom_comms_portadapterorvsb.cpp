#include "orvocom/comms/orvocom_comms_portadapterorvsb.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_hiddeviceenumerator.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom::comms {

namespace {
constexpr bool kOrvsbCancelBit = true;
constexpr std::uint32_t kNoPort = EcuErrorInvalidPort;
} // namespace

PortAdapterOrvSB::PortAdapterOrvSB(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings)
    : PortAdapterOrvSB(serialNumber, settings, orvo::OrvSBPortRegistry::instance(),
                       &PortAdapterOrvSB::systemSerialNumbers)
{
}

PortAdapterOrvSB::PortAdapterOrvSB(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings,
                                   orvo::OrvSBPortRegistry& registry, SerialLister lister)
    : m_serialNumber(serialNumber), m_settings(settings), m_registry(registry), m_lister(std::move(lister))
{
}

PortAdapterOrvSB::~PortAdapterOrvSB() = default;

std::vector<orvo::String> PortAdapterOrvSB::systemSerialNumbers()
{
    return orvo::listOrvSBSerialNumbers();
}

std::uint32_t PortAdapterOrvSB::open()
{
    orvo::CommsErrors status;
    m_port = m_registry.acquire(m_serialNumber, m_settings, status);
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
        return status ? translateCommsErrors(status, PortDirection::Open, kOrvsbCancelBit) : kNoPort;
    p->protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
    if (m_sink)
        p->setCaptureSink(m_sink);
    return translateCommsErrors(status, PortDirection::Open, kOrvsbCancelBit);
}

std::uint32_t PortAdapterOrvSB::reopen()
{
    return open();
}

std::uint32_t PortAdapterOrvSB::close()
{
    m_port.reset();
    m_registry.purgeUnused();
    return PortOk;
}

std::uint32_t PortAdapterOrvSB::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker&)
{
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return kNoPort;
    }
    return translateCommsErrors(p->read(buffer, length, count), PortDirection::Read, kOrvsbCancelBit);
}

std::uint32_t PortAdapterOrvSB::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                           orvo::PortCanRunChecker& checker)
{
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
        return kNoPort;
    return translateCommsErrors(p->readAppend(bytes, count, checker), PortDirection::Read, kOrvsbCancelBit);
}

std::uint32_t PortAdapterOrvSB::writeAll(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return PortOk;
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
        return kNoPort;
    return translateCommsErrors(p->writeAll(bytes), PortDirection::Write, kOrvsbCancelBit);
}

std::uint32_t PortAdapterOrvSB::write(const void* data, unsigned length, unsigned* count)
{
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return kNoPort;
    }
    return translateCommsErrors(p->write(data, length, count), PortDirection::Write, kOrvsbCancelBit);
}

void PortAdapterOrvSB::purge()
{
    if (orvo::OrvSBPort* p = m_port.get())
        p->purge();
}

void PortAdapterOrvSB::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    orvo::OrvSBPort* p = m_port.get();
    if (p == nullptr)
        return;
    p->purge();
    if (flag)
    {
        p->drainIfPending(10, ms, checker);
        return;
    }
    orvo::PortCanRunCheckerAlways always;
    p->drainLocked(ms, always);
}

void PortAdapterOrvSB::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_sink = sink;
    if (orvo::OrvSBPort* p = m_port.get())
        p->setCaptureSink(std::move(sink));
}

bool PortAdapterOrvSB::isAvailable()
{
    if (!m_lister)
        return false;
    try
    {
        for (const orvo::String& serial : m_lister())
            if (serial == m_serialNumber)
                return true;
    }
    catch (const orvo::Exception&)
    {
        // Logged where it was raised; a list that cannot be read shows no box.
    }
    return false;
}

void PortAdapterOrvSB::setTimeout(unsigned ms)
{
    m_settings.readTimeoutConstantMs = ms;
    if (orvo::OrvSBPort* p = m_port.get())
        p->setReadTimeout(ms);
}

unsigned PortAdapterOrvSB::timeout()
{
    return m_settings.readTimeoutConstantMs;
}

bool PortAdapterOrvSB::usesSmallBlocks()
{
    return false;
}

bool PortAdapterOrvSB::isPacketLink()
{
    return false;
}

bool PortAdapterOrvSB::isHidLink()
{
    return false;
}

unsigned PortAdapterOrvSB::reportLength()
{
    return 0;
}

unsigned PortAdapterOrvSB::baudRate()
{
    return m_settings.baudRate;
}

void PortAdapterOrvSB::setBaudRate(unsigned baud)
{
    m_settings.baudRate = baud;
    if (orvo::OrvSBPort* p = m_port.get())
        p->setSettings(m_settings);
}

orvo::String PortAdapterOrvSB::getNamePrefix()
{
    return "COM";
}

int PortAdapterOrvSB::portType()
{
    return PortTypeOrvSB;
}

unsigned PortAdapterOrvSB::packetSize()
{
    return 0;
}

void PortAdapterOrvSB::setProtocolTag(std::uint16_t tag)
{
    if (orvo::OrvSBPort* p = m_port.get())
        p->protocolTag = tag;
}

} // namespace orvocom::comms
