#include "orvo/orvo_orvsbhiddevice.h"

#include "orvo/orvo_hiddevice.h"
#include "orvo/orvo_hiddeviceenumerator.h"
#include "orvo/platform/hid.h"

namespace orvo {

OrvSBHidDevice::Source::Source() : m_backend(platform::HidBackend::system()) {}

OrvSBHidDevice::Source::Source(platform::HidBackend& backend) : m_backend(backend) {}

bool OrvSBHidDevice::Source::find(const String& serialNumber, std::string& path)
{
    HidDeviceEnumerator found = findOrvSBDevice(serialNumber, m_backend);
    if (found.atEnd() || !found.path())
        return false;
    path = ToUtf8(String(found.path()));
    return true;
}

std::unique_ptr<OrvSBDevice> OrvSBHidDevice::Source::createDevice()
{
    return std::make_unique<OrvSBHidDevice>(std::make_unique<HidDevice>(m_backend));
}

OrvSBHidDevice::OrvSBHidDevice(std::unique_ptr<HidDevice> device) : m_device(std::move(device)) {}

OrvSBHidDevice::~OrvSBHidDevice() = default;

int OrvSBHidDevice::openPath(const std::string& path)
{
    return m_device->openPath(FromUtf8(path));
}

int OrvSBHidDevice::close()
{
    return m_device->close();
}

bool OrvSBHidDevice::isOpen() const
{
    return m_device->isOpen();
}

unsigned OrvSBHidDevice::inputReportLength() const
{
    return m_device->inputReportLength();
}

unsigned OrvSBHidDevice::outputReportLength() const
{
    return m_device->outputReportLength();
}

bool OrvSBHidDevice::flush()
{
    return m_device->flush();
}

int OrvSBHidDevice::write(const std::uint8_t* report)
{
    return m_device->write(report);
}

int OrvSBHidDevice::read(std::uint8_t* report, int timeoutMs)
{
    return m_device->read(report, timeoutMs > 0 ? static_cast<unsigned>(timeoutMs) : 0);
}

} // namespace orvo
