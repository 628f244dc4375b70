#pragma once
// The CAN port of a CAN interface reached as an FTDI USB-serial device at 2,000,000 baud: frames,
// configuration and bus status travel as small fixed-size packets with 8-bit sums over the byte
// stream. Reads and writes keep the interface alive with a configuration packet at most once a
// second; one lock serialises every operation, so a long read holds writes back.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "orvo/orvo_canport.h"
#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_ftdiport.h"
#include "orvo/orvo_stopwatch.h"

namespace orvo {

class TandrixCanPort : public CanPort
{
public:
    static constexpr std::uint32_t kLinkBaudRate = 2000000;
    static constexpr std::uint32_t kKeepAliveMs = 1000;
    static constexpr std::size_t kHostPacketSize = 19;
    static constexpr std::size_t kInterfacePacketSize = 15;

    explicit TandrixCanPort(int deviceIndex);
    /// Over another adapter library (which must outlive the port) and clock.
    TandrixCanPort(int deviceIndex, platform::FtdiLibrary& library,
                   const ClockSource& clock = ClockSource::system());
    ~TandrixCanPort() override;

    static std::span<const CanBitRate> bitRates();

    bool isOpen() const override;
    std::uint64_t nearestBitRate(std::uint64_t bitsPerSecond) const override;
    std::uint32_t open(std::uint64_t bitsPerSecond) override;
    void close() override;
    std::uint32_t flush() override;
    std::uint32_t status() override;
    std::uint32_t readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs) override;
    std::uint32_t writeFrame(const CanFrame& frame) override;
    std::uint32_t restartBus() override;
    void cancelRead() override;
    bool isBusOk() override;

    /// Discard received bytes when a status packet reports bus off; off by default.
    void setDrainOnBusOff(bool on);

    /// The 8-bit sum of the bytes, carries dropped.
    static std::uint8_t checksum(const std::uint8_t* bytes, std::size_t count);

    /// The plugged-in interfaces: FTDI devices whose description holds "Tandrix" and "CAN".
    static std::vector<FtdiDeviceInfo> listDevices();
    static std::vector<FtdiDeviceInfo> listDevices(platform::FtdiLibrary& library);

private:
    using HostPacket = std::uint8_t[kHostPacketSize];

    bool linkAlive() const;
    CommsErrors sendPacket(HostPacket& packet, std::size_t checksumByte);
    void keepAlive();
    /// An unplugged interface closes the link, so later calls report it as not open.
    void dropLinkIfGone();
    void discardInput();
    void takeStatusPacket(const std::uint8_t* packet);

    platform::FtdiLibrary* m_library;
    const ClockSource& m_clock;
    int m_deviceIndex;
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<FtdiPort> m_link;
    HostPacket m_config = {0xCE};
    std::uint32_t m_status = 0x200;
    std::uint8_t m_lastStatus[kInterfacePacketSize] = {0xC2};
    Stopwatch m_keepAlive;
    bool m_drainOnBusOff = false;
};

} // namespace orvo
