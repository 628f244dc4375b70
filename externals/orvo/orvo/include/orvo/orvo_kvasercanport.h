#pragma once
// The CAN port of Kvaser adapters, over the CANlib-shaped API of the platform layer. The library
// counts as available once it loaded and was initialised; without it there are no channels.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "orvo/orvo_canport.h"

namespace orvo::platform {
class CanLib;
class Event;
} // namespace orvo::platform

namespace orvo {

class KvaserCanPort : public CanPort
{
public:
    /// The channel index's low byte is kept; -1 means no channel.
    explicit KvaserCanPort(std::int32_t channel);
    /// Over another instance of the library (which must outlive the port).
    KvaserCanPort(std::int32_t channel, platform::CanLib& library);
    ~KvaserCanPort() override;

    static std::span<const CanBitRate> bitRates();

    bool isOpen() const override;
    std::uint64_t nearestBitRate(std::uint64_t bitsPerSecond) const override;
    std::uint32_t open(std::uint64_t bitsPerSecond) override;
    void close() override;
    std::uint32_t flush() override;
    std::uint32_t status() override;
    std::uint32_t readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs) override;
    std::uint32_t writeFrame(const CanFrame& frame) override;
    void cancelRead() override;
    bool isBusOk() override;

    /// Reset the bus after bus-off and error frames; on by default.
    void setAutoReset(bool on)
    {
        m_autoReset = on;
    }
    bool autoReset() const
    {
        return m_autoReset;
    }

    /// CANlib's status code as a CanPort status word.
    static std::uint32_t translateStatus(int canlibStatus);

    /// Loads and initialises the process-wide library on first use.
    static bool isLibraryAvailable();
    /// 0 without the library, and for a count outside 1 to 300.
    static int channelCount();
    static int channelCount(platform::CanLib& library);
    /// The device description, or "Kvaser CAN Port %0" with index + 1.
    static String channelName(int index);
    static String channelName(platform::CanLib& library, int index);
    static std::vector<CanChannelInfo> listChannels();
    static std::vector<CanChannelInfo> listChannels(platform::CanLib& library);
    static bool isVirtualChannel(int index);
    static bool isVirtualChannel(platform::CanLib& library, int index);

private:
    std::uint32_t openWithConstant(long constant);

    platform::CanLib& m_library;
    std::int32_t m_channel;
    int m_handle = -1;
    bool m_autoReset = true;
    std::unique_ptr<platform::Event> m_cancel;
    int m_receiveEvent = 0;
    bool m_haveReceiveEvent = false;
};

} // namespace orvo
