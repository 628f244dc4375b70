#include "orvocom/comms/orvocom_comms_portadapterftdi.h"

#include "orvo/platform/ftdi.h"
#include "orvocom_comms_byteport.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom::comms {

PortAdapterFtdi::PortAdapterFtdi(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings)
    : PortAdapterFtdi(serialNumber, settings, orvo::platform::FtdiLibrary::system())
{
}

PortAdapterFtdi::PortAdapterFtdi(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings,
                                 orvo::platform::FtdiLibrary& library)
    : m_serialNumber(serialNumber), m_settings(settings), m_library(library), m_port(settings, library)
{
    m_port.protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapterFtdi::~PortAdapterFtdi()
{
    m_port.close();
}

std::uint32_t PortAdapterFtdi::open()
{
    std::vector<orvo::FtdiDeviceInfo> devices;
    try
    {
        devices = orvo::listFtdiDevices(m_library);
    }
    catch (const orvo::Exception&)
    {
        // Logged where it was raised; without a list no adapter can be found.
        return EcuErrorInvalidPort;
    }
    const std::string wanted = orvo::ToUtf8(m_serialNumber);
    for (const orvo::FtdiDeviceInfo& device : devices)
    {
        if (device.serialNumber != wanted)
            continue;
        m_port.setSettings(m_settings);
        return translateCommsErrors(m_port.open(device.index), PortDirection::Open);
    }
    return EcuErrorInvalidPort;
}

std::uint32_t PortAdapterFtdi::reopen()
{
    const std::uint32_t result = open();
    if (result == PortOk)
    {
        m_reopenCountdown = 2;
        return result;
    }
    if (m_reopenCountdown == 0)
    {
        m_port.registerVendorProductIds();
        m_reopenCountdown = kReRegistrationPeriod;
    }
    --m_reopenCountdown;
    return result;
}

std::uint32_t PortAdapterFtdi::close()
{
    m_port.close();
    return PortOk;
}

std::uint32_t PortAdapterFtdi::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker)
{
    return byteport::read(m_port, buffer, length, count, checker);
}

std::uint32_t PortAdapterFtdi::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                          orvo::PortCanRunChecker& checker)
{
    return byteport::readAppend(m_port, bytes, count, checker);
}

void PortAdapterFtdi::purgeStaleInput()
{
    if (m_port.bytesAvailable() > 0)
        m_port.purgeLocked();
}

std::uint32_t PortAdapterFtdi::writeAll(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return PortOk;
    purgeStaleInput();
    return byteport::writeAll(m_port, bytes);
}

std::uint32_t PortAdapterFtdi::write(const void* data, unsigned length, unsigned* count)
{
    purgeStaleInput();
    return byteport::write(m_port, data, length, count);
}

void PortAdapterFtdi::purge()
{
    m_port.purgeLocked();
}

void PortAdapterFtdi::purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    byteport::purgeAndDrain(m_port, ms, flag, checker);
}

void PortAdapterFtdi::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_port.setCaptureSink(std::move(sink));
}

bool PortAdapterFtdi::isAvailable()
{
    if (m_port.isDeviceResponding())
        return true;
    m_port.registerVendorProductIds();
    return m_port.isDeviceResponding();
}

void PortAdapterFtdi::setTimeout(unsigned ms)
{
    m_settings.readTimeoutConstantMs = ms;
    m_port.setReadTimeout(ms);
}

unsigned PortAdapterFtdi::timeout()
{
    return m_settings.readTimeoutConstantMs;
}

bool PortAdapterFtdi::usesSmallBlocks()
{
    return false;
}

bool PortAdapterFtdi::isPacketLink()
{
    return false;
}

bool PortAdapterFtdi::isHidLink()
{
    return false;
}

unsigned PortAdapterFtdi::reportLength()
{
    return 0;
}

unsigned PortAdapterFtdi::baudRate()
{
    return m_settings.baudRate;
}

void PortAdapterFtdi::setBaudRate(unsigned baud)
{
    m_settings.baudRate = baud;
    m_port.setSettings(m_settings);
}

orvo::String PortAdapterFtdi::getNamePrefix()
{
    return "FTDI";
}

int PortAdapterFtdi::portType()
{
    return PortTypeFtdi;
}

unsigned PortAdapterFtdi::packetSize()
{
    return 0;
}

void PortAdapterFtdi::setProtocolTag(std::uint16_t tag)
{
    m_port.protocolTag = tag;
}

} // namespace orvocom::comms
