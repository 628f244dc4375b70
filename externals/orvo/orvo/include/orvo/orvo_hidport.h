#pragma once
// Byte stream over HID reports: each output report carries report id 0 and up to (report length
// - 1) data bytes, zero-padded; each input report's bytes after the id are data.

#include <cstdint>
#include <vector>

#include "orvo/orvo_hiddevice.h"
#include "orvo/orvo_portbase.h"
#include "orvo/orvo_string.h"

namespace orvo {

class HidPort : public PortBase
{
public:
    HidPort();
    /// Over another HID implementation (which must outlive the port).
    explicit HidPort(platform::HidBackend& backend);
    ~HidPort() override;

    /// Under the port lock; closes first.
    CommsErrors open(const String& devicePath);
    void close();

    /// Plain accessors, no lock; 100 ms at construction.
    unsigned readTimeout() const
    {
        return m_readTimeoutMs;
    }
    void setReadTimeout(unsigned ms)
    {
        m_readTimeoutMs = ms;
    }
    const String& devicePath() const
    {
        return m_path;
    }
    /// Report lengths of the open device, including the report-id byte.
    unsigned inputReportLength() const
    {
        return static_cast<unsigned>(m_input.size());
    }
    unsigned outputReportLength() const
    {
        return static_cast<unsigned>(m_output.size());
    }
    unsigned numInputBuffers() const
    {
        return m_numInputBuffers;
    }

    bool isOpen() const override;
    using PortBase::status;
    CommsErrors status(unsigned& bytesWaiting) override;
    void purge() override;
    CommsErrors read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker) override;
    CommsErrors write(const void* data, unsigned length, unsigned* written) override;
    double byteTimeMs() override;

private:
    void closeDevice();

    HidDevice m_device;
    unsigned m_readTimeoutMs = 100;
    std::vector<std::uint8_t> m_input;
    std::vector<std::uint8_t> m_output;
    String m_path;
    unsigned m_numInputBuffers = 0;
};

} // namespace orvo
