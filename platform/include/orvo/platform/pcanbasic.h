#pragma once
// Stands in for PEAK's PCAN-Basic: the same channel handles, calls, parameters, records and status
// codes, over a CAN backend. On Linux the backend's interfaces take the USB channel handles 0x51
// to 0x58 in the order the backend lists them; the hardware name is the interface's name. The
// receive event is the caller's eventfd; since nothing here runs a thread to set it, the channel's
// own descriptor (receiveFd) is what becomes readable when frames arrive.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "orvo/platform/can.h"

namespace orvo::platform {

using PCanHandle = std::uint16_t;
using PCanStatus = std::uint32_t;

enum PCanStatusCode : PCanStatus
{
    PCanOk = 0,
    PCanXmtFull = 0x1,
    PCanOverrun = 0x2,
    PCanBusLight = 0x4,
    PCanBusHeavy = 0x8,
    PCanBusOff = 0x10,
    PCanQrcvEmpty = 0x20,
    PCanQOverrun = 0x40,
    PCanQxmtFull = 0x80,
    PCanNoDriver = 0x200,
    PCanIllHw = 0x1400,
    PCanResource = 0x2000,
    PCanIllParamType = 0x4000,
    PCanIllParamVal = 0x8000,
    PCanUnknown = 0x10000,
    PCanCaution = 0x2000000,
    PCanInitialize = 0x4000000,
    PCanIllOperation = 0x8000000,
};

enum PCanParameter : std::uint8_t
{
    PCanReceiveEvent = 3,
    PCanMessageFilter = 4,
    PCanApiVersion = 5,
    PCanChannelVersion = 6,
    PCanBusOffAutoReset = 7,
    PCanChannelCondition = 13,
    PCanHardwareName = 14,
};

enum PCanCondition : std::uint32_t
{
    PCanChannelUnavailable = 0,
    PCanChannelAvailable = 1,
    PCanChannelOccupied = 2,
};

enum PCanMessageType : std::uint8_t
{
    PCanMessageStandard = 0,
    PCanMessageRtr = 1,
    PCanMessageExtended = 2,
    PCanMessageStatus = 0x80,
};

struct PCanMessage
{
    std::uint32_t id = 0;
    std::uint8_t msgType = 0;
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
};

struct PCanTimestamp
{
    std::uint32_t millis = 0;
    std::uint16_t millisOverflow = 0;
    std::uint16_t micros = 0;
};

class PCanBasic
{
public:
    static constexpr PCanHandle kFirstUsbHandle = 0x51;
    static constexpr int kUsbHandles = 8;

    explicit PCanBasic(CanBackend& backend);
    ~PCanBasic();
    PCanBasic(const PCanBasic&) = delete;
    PCanBasic& operator=(const PCanBasic&) = delete;

    /// Over SocketCAN, for the whole process.
    static PCanBasic& instance();

    /// The loading of the library: whether the backend can be used here.
    bool load() const;

    PCanStatus initialize(PCanHandle handle, std::uint16_t btr0btr1, std::uint8_t hardwareType = 0,
                          std::uint32_t ioPort = 0, std::uint16_t interrupt = 0);
    PCanStatus uninitialize(PCanHandle handle);
    /// Clears the channel's receive queue.
    PCanStatus reset(PCanHandle handle);
    PCanStatus getStatus(PCanHandle handle);
    PCanStatus read(PCanHandle handle, PCanMessage& message, PCanTimestamp* timestamp);
    PCanStatus write(PCanHandle handle, const PCanMessage& message);
    /// Texts are written zero-terminated and cut to the buffer.
    PCanStatus getValue(PCanHandle handle, std::uint8_t parameter, void* buffer, std::uint32_t size);
    PCanStatus setValue(PCanHandle handle, std::uint8_t parameter, const void* buffer, std::uint32_t size);

    /// Readable while frames wait on the initialised channel; -1 when it is not initialised.
    int receiveFd(PCanHandle handle);

private:
    struct Channel;
    /// The interface behind a handle, or empty.
    std::string interfaceOf(PCanHandle handle) const;
    Channel* channel(PCanHandle handle);

    CanBackend& m_backend;
    std::recursive_mutex m_mutex;
    std::map<PCanHandle, std::unique_ptr<Channel>> m_channels;
};

} // namespace orvo::platform
