#include "orvocom/comms/orvocom_comms_portadapterhid.h"

#include "orvo/orvo_hiddevice.h"
#include "orvo/orvo_hiddeviceenumerator.h"
#include "orvo/orvo_usbids.h"
#include "orvo/platform/hid.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

namespace {
constexpr bool kCancelBit = true;
} // namespace

PortAdapterHID::PortAdapterHID(const orvo::String& devicePath)
    : PortAdapterHID(devicePath, orvo::platform::HidBackend::system())
{
}

PortAdapterHID::PortAdapterHID(const orvo::String& devicePath, orvo::platform::HidBackend& backend)
    : m_devicePath(devicePath), m_backend(backend), m_port(backend)
{
    m_port.protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapterHID::~PortAdapterHID()
{
    m_port.close();
}

orvo::String PortAdapterHID::findMarkedDevice(orvo::platform::HidBackend& backend)
{
    orvo::HidDeviceEnumerator devices;
    devices.start(orvo::kOrvoUsbVendorId, -1, backend);
    while (devices.next())
    {
        const orvo::String path(devices.path());
        orvo::HidDevice device(backend);
        if (device.open(path) != orvo::HidDevice::Done)
            continue;
        const bool marked = device.productString().Contains("[Tesk]");
        device.close();
        if (marked)
            return path;
    }
    return orvo::String();
}

std::uint32_t PortAdapterHID::open()
{
    m_port.close();
    const orvo::String path = m_devicePath.empty() ? findMarkedDevice(m_backend) : m_devicePath;
    if (path.empty())
        return EcuErrorInvalidPort;
    return translateCommsErrors(m_port.open(path), PortDirection::Open, kCancelBit);
}

std::uint32_t PortAdapterHID::reopen()
{
    return open();
}

std::uint32_t PortAdapterHID::close()
{
    m_port.close();
    return PortOk;
}

std::uint32_t PortAdapterHID::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker)
{
    return byteport::read(m_port, buffer, length, count, checker, kCancelBit);
}

std::uint32_t PortAdapterHID::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                         orvo::PortCanRunChecker& checker)
{
    return byteport::readAppend(m_port, bytes, count, checker, kCancelBit);
}

std::uint32_t PortAdapterHID::writeAll(const std::vector<std::uint8_t>& bytes)
{
    return byteport::writeAll(m_port, bytes, kCancelBit);
}

std::uint32_t PortAdapterHID::write(const void* data, unsigned length, unsigned* count)
{
    return byteport::write(m_port, data, length, count, kCancelBit);
}

void PortAdapterHID::purge()
{
    m_port.purgeLocked();
}

void PortAdapterHID::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    byteport::purgeAndDrain(m_port, ms, flag, checker);
}

void PortAdapterHID::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_sink = sink;
    m_port.setCaptureSink(std::move(sink));
}

bool PortAdapterHID::isAvailable()
{
    if (!m_port.isOpen())
        return false;
    const std::string path = orvo::ToUtf8(m_port.devicePath());
    for (const orvo::platform::HidDeviceRecord& record : m_backend.enumerate())
        if (record.path == path)
            return true;
    return false;
}

void PortAdapterHID::setTimeout(unsigned ms)
{
    m_port.setReadTimeout(ms);
}

unsigned PortAdapterHID::timeout()
{
    return m_port.readTimeout();
}

bool PortAdapterHID::usesSmallBlocks()
{
    return true;
}

bool PortAdapterHID::isPacketLink()
{
    return true;
}

bool PortAdapterHID::isHidLink()
{
    return true;
}

unsigned PortAdapterHID::reportLength()
{
    return m_port.inputReportLength();
}

unsigned PortAdapterHID::baudRate()
{
    return 0;
}

void PortAdapterHID::setBaudRate(unsigned)
{
}

orvo::String PortAdapterHID::getNamePrefix()
{
    return "HID";
}

int PortAdapterHID::portType()
{
    return PortTypeHid;
}

unsigned PortAdapterHID::packetSize()
{
    return 0;
}

void PortAdapterHID::setProtocolTag(std::uint16_t tag)
{
    m_port.protocolTag = tag;
}

} // namespace orvocom::comms
