#pragma once
// The engine's port over a HID device: the configured path, or with none the first of the
// maker's HID devices whose product string carries the "[Tesk]" mark.

#include <memory>

#include "orvo/orvo_hidport.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvo::platform {
class HidBackend;
}

namespace orvocom::comms {

class PortAdapterHID : public Port
{
public:
    /// Over the system's HID devices.
    explicit PortAdapterHID(const orvo::String& devicePath);
    /// Over another HID implementation, which must outlive the adapter.
    PortAdapterHID(const orvo::String& devicePath, orvo::platform::HidBackend& backend);
    ~PortAdapterHID() override;

    /// The path of the first openable device of the maker whose product string is marked;
    /// empty when there is none.
    static orvo::String findMarkedDevice(orvo::platform::HidBackend& backend);

    /// 2 when no path is configured and no marked device is found.
    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    /// While open: whether the system still lists the device; false when closed.
    bool isAvailable() override;
    void setTimeout(unsigned ms) override;
    unsigned timeout() override;
    bool usesSmallBlocks() override;
    bool isPacketLink() override;
    bool isHidLink() override;
    /// The input report length recorded when the device was opened.
    unsigned reportLength() override;
    unsigned baudRate() override;
    void setBaudRate(unsigned baud) override;
    orvo::String getNamePrefix() override;
    int portType() override;
    unsigned packetSize() override;
    void setProtocolTag(std::uint16_t tag) override;

    orvo::HidPort& hidPort() noexcept
    {
        return m_port;
    }

private:
    orvo::String m_devicePath;
    orvo::platform::HidBackend& m_backend;
    orvo::HidPort m_port;
    std::shared_ptr<orvo::orvcap::Sink> m_sink;
};

} // namespace orvocom::comms
