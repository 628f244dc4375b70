#include "orvocom/comms/orvocom_comms_portadapterlibusb.h"

#include <atomic>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

namespace {
// The first listing of the process only wakes the driver up; its result is not trusted.
std::atomic<bool> s_listedOnce{false};
} // namespace

PortAdapterLibUsb::PortAdapterLibUsb(const orvo::String& name)
    : PortAdapterLibUsb(name, &PortAdapterLibUsb::systemDevices, orvo::LibUsbPort::systemDriver())
{
}

PortAdapterLibUsb::PortAdapterLibUsb(const orvo::String& name, DeviceLister lister,
                                     std::shared_ptr<orvo::LibUsbPort::Driver> driver)
    : m_name(name), m_lister(std::move(lister)), m_port(std::move(driver))
{
    m_port.protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapterLibUsb::~PortAdapterLibUsb()
{
    m_port.close();
}

std::vector<orvo::LibUsbDeviceInfo> PortAdapterLibUsb::systemDevices()
{
    return orvo::LibUsbPort::listDevices();
}

std::vector<orvo::LibUsbDeviceInfo> PortAdapterLibUsb::listDevices()
{
    if (!m_lister)
        return {};
    try
    {
        return m_lister();
    }
    catch (const orvo::Exception&)
    {
        return {}; // logged where it was raised
    }
}

std::uint32_t PortAdapterLibUsb::open()
{
    if (!s_listedOnce.exchange(true))
        listDevices();
    for (const orvo::LibUsbDeviceInfo& device : listDevices())
        if (device.product == m_name)
            return translateCommsErrors(m_port.open(device), PortDirection::Open);
    return EcuErrorInvalidPort;
}

std::uint32_t PortAdapterLibUsb::reopen()
{
    return open();
}

std::uint32_t PortAdapterLibUsb::close()
{
    m_port.close();
    return PortOk;
}

std::uint32_t PortAdapterLibUsb::read(void* buffer, unsigned length, unsigned* count,
                                      orvo::PortCanRunChecker& checker)
{
    return byteport::read(m_port, buffer, length, count, checker);
}

std::uint32_t PortAdapterLibUsb::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                            orvo::PortCanRunChecker& checker)
{
    return byteport::readAppend(m_port, bytes, count, checker);
}

std::uint32_t PortAdapterLibUsb::writeAll(const std::vector<std::uint8_t>& bytes)
{
    return byteport::writeAll(m_port, bytes);
}

std::uint32_t PortAdapterLibUsb::write(const void* data, unsigned length, unsigned* count)
{
    return byteport::write(m_port, data, length, count);
}

void PortAdapterLibUsb::purge()
{
    m_port.purgeLocked();
}

void PortAdapterLibUsb::purgeAndDrain(unsigned, bool flag, orvo::PortCanRunChecker& checker)
{
    m_port.purgeLocked();
    if (flag)
        m_port.drainIfPending(1, 10, checker);
    else
        m_port.drainLocked(10, checker);
}

void PortAdapterLibUsb::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_port.setCaptureSink(std::move(sink));
}

bool PortAdapterLibUsb::isAvailable()
{
    return m_port.isDeviceAlive();
}

void PortAdapterLibUsb::setTimeout(unsigned ms)
{
    m_port.setReadTimeout(ms);
}

unsigned PortAdapterLibUsb::timeout()
{
    return m_port.readTimeout();
}

bool PortAdapterLibUsb::usesSmallBlocks()
{
    return true;
}

bool PortAdapterLibUsb::isPacketLink()
{
    return true;
}

bool PortAdapterLibUsb::isHidLink()
{
    return false;
}

unsigned PortAdapterLibUsb::reportLength()
{
    return 0;
}

unsigned PortAdapterLibUsb::baudRate()
{
    return 0;
}

void PortAdapterLibUsb::setBaudRate(unsigned)
{
}

orvo::String PortAdapterLibUsb::getNamePrefix()
{
    return "LIBUSB";
}

int PortAdapterLibUsb::portType()
{
    return PortTypeLibUsb;
}

unsigned PortAdapterLibUsb::packetSize()
{
    return 0;
}

void PortAdapterLibUsb::setProtocolTag(std::uint16_t tag)
{
    m_port.protocolTag = tag;
}

} // namespace orvocom::comms
