#pragma once
// One open HID device for report I/O with time-outs: each write sends one output report, each
// read takes one input report, both at the device's fixed report lengths.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo::platform {
class HidBackend;
class HidHandle;
} // namespace orvo::platform

namespace orvo {

class HidDevice
{
public:
    enum Result : int
    {
        Done = 0,
        NotOpen = 1,
        CannotOpen = 2,
        IoFailure = 3,
        TimedOut = 4,
        NoEvents = 6, ///< kept for callers that test it; never returned here
    };

    HidDevice();
    /// Over another HID implementation (which must outlive the device).
    explicit HidDevice(platform::HidBackend& backend);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    /// Opens the handle and reads the capabilities.
    Result openPath(const String& path);
    /// Closes first.
    Result open(const String& path);
    Result close();
    bool isOpen() const;

    /// Sends one output report (outputReportLength bytes); waits up to 100 ms.
    Result write(const std::uint8_t* report);
    /// Takes one input report (inputReportLength bytes) into `report`.
    Result read(std::uint8_t* report, unsigned timeoutMs);
    void cancel();
    /// Discards the driver's queued input reports.
    bool flush();

    /// Empty when not open or unreadable.
    String serialNumberString();
    String productString();

    /// Including the report-id byte.
    unsigned inputReportLength() const
    {
        return m_inputReportLength;
    }
    unsigned outputReportLength() const
    {
        return m_outputReportLength;
    }
    unsigned numInputBuffers() const
    {
        return m_numInputBuffers;
    }

private:
    platform::HidBackend& m_backend;
    std::unique_ptr<platform::HidHandle> m_handle;
    unsigned m_inputReportLength = 0;
    unsigned m_outputReportLength = 0;
    unsigned m_numInputBuffers = 0;
    std::vector<std::uint8_t> m_readBuffer;
};

} // namespace orvo
