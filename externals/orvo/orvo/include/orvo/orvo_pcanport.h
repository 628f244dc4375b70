#pragma once
// The CAN port of PEAK adapters, over the PCAN-Basic-shaped API of the platform layer. A channel
// is a PCAN channel handle (0x51 the first USB channel); ports are made for channels that
// listChannels returned.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "orvo/orvo_canport.h"

namespace orvo::platform {
class Event;
class PCanBasic;
} // namespace orvo::platform

namespace orvo {

class PCanPort : public CanPort
{
public:
    /// The handles the listing probes, in order.
    static const std::array<std::uint16_t, 27> kProbedHandles;

    /// The handle's low byte is kept; -1 means no channel.
    explicit PCanPort(std::int32_t channel);
    /// Over another instance of the library (which must outlive the port).
    PCanPort(std::int32_t channel, platform::PCanBasic& library);
    ~PCanPort() override;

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

    /// Opens the construction channel with a raw bit-timing word (BTR0BTR1).
    std::uint32_t openWithCode(std::uint16_t btr0btr1);
    std::uint32_t openMessageFilter();
    std::uint32_t setBusOffAutoReset();

    std::int32_t channel() const
    {
        return m_channel;
    }

    /// The channels present; empty when the library cannot be used.
    static std::vector<CanChannelInfo> listChannels();
    static std::vector<CanChannelInfo> listChannels(platform::PCanBasic& library);
    /// The built-in name of a handle; empty outside the known handles.
    static String builtInChannelName(std::uint32_t handle);
    static bool isIsaChannel(std::uint32_t handle);
    static bool isDongleChannel(std::uint32_t handle);

private:
    std::uint32_t setValueOne(std::uint8_t parameter);

    platform::PCanBasic& m_library;
    std::int32_t m_channel;
    std::uint16_t m_handle = 0;
    std::unique_ptr<platform::Event> m_receiveEvent;
};

} // namespace orvo
