#pragma once
// Serial port over a terminal device. All waiting is the device's total time-outs from the
// settings record; a device that goes away ends a waiting transfer at once.

#include <memory>
#include <string>

#include "orvo/orvo_serialportbase.h"

namespace orvo::platform {
class SerialDevice;
}

namespace orvo {

class SerialPort : public SerialPortBase
{
public:
    /// With the default record, whose baud rate 0 makes open fail until one is set.
    SerialPort();
    explicit SerialPort(const Settings& settings);
    ~SerialPort() override;

    /// Opens a device path (for example "/dev/ttyUSB0"), closing first; under the port lock.
    CommsErrors open(const std::string& device);
    void close();

    bool isOpen() const override;
    using PortBase::status;
    CommsErrors status(unsigned& bytesWaiting) override;
    void purge() override;
    CommsErrors read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker) override;
    CommsErrors write(const void* data, unsigned length, unsigned* written) override;
    CommsErrors configure(const Settings& settings) override;
    CommsErrors setTimeouts(unsigned readTimeoutMs) override;
    CommsErrors setControlLines(LineOperation operation) override;
    unsigned modemStatus() override;

private:
    void closeDevice();
    void traceReadFailure(CommsErrors result, const void* data, unsigned arrived);

    std::unique_ptr<platform::SerialDevice> m_device;
    std::uint32_t m_errorMask = ~0u;
};

} // namespace orvo
