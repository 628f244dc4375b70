#pragma once
// Interface to one channel of a CAN adapter. The channel is fixed at construction; open takes
// only the bit rate. Operations that can fail return a status word in the PCAN-Basic code space
// (0 success, several bits may be set), which every implementation translates its errors into.

#include <cstddef>
#include <cstdint>
#include <span>

#include "orvo/orvo_monitoredport.h"
#include "orvo/orvo_string.h"

namespace orvo {

enum CanMsgType : std::uint32_t
{
    CanMsgStandard = 0,
    CanMsgRemote = 1,
    CanMsgExtended = 2,
    CanMsgStatus = 0x80,
};

struct CanFrame
{
    /// Without the flag bits of CanId: 11 bits standard, 29 bits extended.
    std::uint32_t id = 0;
    CanMsgType type = CanMsgStandard;
    /// CAN FD flags as carried by the UDP link; 0 elsewhere.
    std::uint8_t flags = 0;
    std::uint8_t length = 0;
    std::uint8_t data[64] = {};
};

/// Status words of CAN operations.
enum CanStatus : std::uint32_t
{
    CanOk = 0,
    CanXmtFull = 0x1,
    CanOverrun = 0x2,
    CanBusLight = 0x4,
    CanBusHeavy = 0x8,
    CanBusOff = 0x10,
    CanQrcvEmpty = 0x20,
    CanQOverrun = 0x40,
    CanQxmtFull = 0x80,
    CanNoDriver = 0x200,
    CanBindFailed = 0x800,
    CanIllHandle = 0x1400,
    CanResolveFailed = 0x1800,
    CanResource = 0x2000,
    CanIllParam = 0x8000,
    CanUnknown = 0x10000,
    CanCaution = 0x2000000,
    CanInitialize = 0x4000000,

    /// The frame must be sent again after 1 ms.
    CanMaskSendAgain = 0x81,
    CanMaskOverrun = 0x42,
    /// Any bit set: the channel handle is bad.
    CanMaskBadHandle = 0x1C00,
};

/// One entry of an adapter's channel list.
struct CanChannelInfo
{
    /// PEAK: the channel handle; Kvaser: the channel index.
    std::uint32_t channel = 0;
    String name;
};

/// One row of an adapter's bit-rate table; tables run from the highest rate to the lowest.
struct CanBitRate
{
    std::uint32_t code = 0;
    std::uint64_t bitsPerSecond = 0;
};

/// The row nearest to the request; on equal distance the lower rate. Null for an empty table.
const CanBitRate* nearestCanBitRate(std::span<const CanBitRate> table, std::uint64_t bitsPerSecond);

class CanPort : public MonitoredPort
{
public:
    CanPort();
    /// Implementations close their channel in their own destructor.
    ~CanPort() override;

    virtual bool isOpen() const = 0;
    virtual std::uint64_t nearestBitRate(std::uint64_t bitsPerSecond) const = 0;
    /// An open channel is closed first.
    virtual std::uint32_t open(std::uint64_t bitsPerSecond) = 0;
    /// Harmless when closed.
    virtual void close() = 0;
    /// Discards frames queued in the adapter.
    virtual std::uint32_t flush() = 0;
    /// The adapter's bus status bits.
    virtual std::uint32_t status() = 0;
    /// Both pointers may be null; CanQrcvEmpty when nothing arrived within the time-out. A port
    /// without time stamps leaves the stamp (microseconds of the adapter's clock) unchanged.
    virtual std::uint32_t readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs) = 0;
    virtual std::uint32_t writeFrame(const CanFrame& frame) = 0;
    virtual std::uint32_t restartBus();
    /// Wakes a waiting readFrame; may be called from another thread.
    virtual void cancelRead() = 0;
    virtual bool isBusOk();
};

} // namespace orvo
