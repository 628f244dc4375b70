#pragma once
// The OrvSB link's device over an HID device handle, and the source that finds pot boxes among
// the HID devices by serial number. The handle offers no descriptor to wait on, so the link
// reads it with short time-outs; an unplugged box shows as failing I/O.

#include <memory>

#include "orvo/orvo_orvsbdevice.h"
#include "orvo/orvo_orvsbport.h"

namespace orvo::platform {
class HidBackend;
}

namespace orvo {

class HidDevice;

class OrvSBHidDevice : public OrvSBDevice
{
public:
    class Source : public OrvSBPort::DeviceSource
    {
    public:
        /// The system's HID devices.
        Source();
        /// The backend must outlive the source and its devices.
        explicit Source(platform::HidBackend& backend);
        bool find(const String& serialNumber, std::string& path) override;
        std::unique_ptr<OrvSBDevice> createDevice() override;

    private:
        platform::HidBackend& m_backend;
    };

    explicit OrvSBHidDevice(std::unique_ptr<HidDevice> device);
    ~OrvSBHidDevice() override;

    int openPath(const std::string& path) override;
    int close() override;
    bool isOpen() const override;
    unsigned inputReportLength() const override;
    unsigned outputReportLength() const override;
    bool flush() override;
    int write(const std::uint8_t* report) override;
    int read(std::uint8_t* report, int timeoutMs) override;
    int waitFd() const override
    {
        return -1;
    }
    int handle() const override
    {
        return -1;
    }

private:
    std::unique_ptr<HidDevice> m_device;
};

} // namespace orvo
