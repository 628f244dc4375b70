#pragma once
// The engine's port over an FTDI adapter found by its serial number. The adapter library can
// forget the maker's vendor and product ids after a hot-plug; reopening and the presence test
// hand them to it again.

#include "orvo/orvo_ftdiport.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvo::platform {
class FtdiLibrary;
}

namespace orvocom::comms {

class PortAdapterFtdi : public Port
{
public:
    /// Failed reopens between two hand-overs of the ids, after the first on the third failure.
    static constexpr int kReRegistrationPeriod = 20;

    /// Over the system's adapter library.
    PortAdapterFtdi(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings);
    /// Over another library, which must outlive the adapter.
    PortAdapterFtdi(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings,
                    orvo::platform::FtdiLibrary& library);
    ~PortAdapterFtdi() override;

    /// 2 without touching the port when no adapter has the serial number.
    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    /// Stale received bytes are discarded before the request goes out.
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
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

    const orvo::SerialPortBase::Settings& settings() const noexcept
    {
        return m_settings;
    }
    orvo::FtdiPort& ftdiPort() noexcept
    {
        return m_port;
    }

private:
    void purgeStaleInput();

    orvo::String m_serialNumber;
    orvo::SerialPortBase::Settings m_settings;
    orvo::platform::FtdiLibrary& m_library;
    orvo::FtdiPort m_port;
    int m_reopenCountdown = 2;
};

} // namespace orvocom::comms
