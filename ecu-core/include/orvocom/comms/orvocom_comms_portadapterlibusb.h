#pragma once
// The engine's port over one of the maker's libusb devices, found by its product name. Transfers
// are whole USB packets, so the engine uses small file blocks on it.

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_libusbport.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortAdapterLibUsb : public Port
{
public:
    /// The maker's devices as the system lists them now; may throw the library's exceptions.
    using DeviceLister = std::function<std::vector<orvo::LibUsbDeviceInfo>()>;

    /// Over the system's device list and libusb itself.
    explicit PortAdapterLibUsb(const orvo::String& name);
    PortAdapterLibUsb(const orvo::String& name, DeviceLister lister,
                      std::shared_ptr<orvo::LibUsbPort::Driver> driver);
    ~PortAdapterLibUsb() override;

    /// The system's device list.
    static std::vector<orvo::LibUsbDeviceInfo> systemDevices();

    /// 2 without touching the port when no device has the name.
    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    /// The time is not used: with the flag a short drain of what is pending, without it 10 ms.
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    bool isAvailable() override;
    void setTimeout(unsigned ms) override;
    unsigned timeout() override;
    bool usesSmallBlocks() override;
    bool isPacketLink() override;
    bool isHidLink() override;
    unsigned reportLength() override;
    unsigned baudRate() override;
    void setBaudRate(unsigned baud) override;
    orvo::String getNamePrefix() override;
    int portType() override;
    unsigned packetSize() override;
    void setProtocolTag(std::uint16_t tag) override;

    orvo::LibUsbPort& libUsbPort() noexcept
    {
        return m_port;
    }

private:
    std::vector<orvo::LibUsbDeviceInfo> listDevices();

    orvo::String m_name;
    DeviceLister m_lister;
    orvo::LibUsbPort m_port;
};

} // namespace orvocom::comms
