#pragma once
// One unit of work of the native engine: what to do (a command kind, which is also the number of
// a block transfer type), where (address, size, address space) and with which bytes.

#include <any>
#include <cstdint>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

enum CommandKind : std::uint16_t
{
    CommandNone = 0,
    CommandErrorReply = 1,
    CommandRead = 2,
    CommandWrite = 3,
    CommandRegisterRead = 4,
    CommandBlockData = 12,
    CommandBlockReceive = 18,
    CommandQuietWait = 19,
    CommandQuietWait2 = 20,
    CommandExtendedRead = 21,
    CommandExtendedWrite = 22,
    CommandExtendedErase = 23,
    CommandExchange = 24,
    CommandPortExchange = 26,
    CommandNothing = 30,
    CommandBlockReplyRead = 33,
    CommandBlockReplyWrite = 34,
    CommandFileTransfer1 = 35,
    CommandFileTransfer2 = 36,
    CommandFileTransfer3 = 37,
    CommandGpsBeacon = 38,
    CommandRaw = 40,
};

struct Command
{
    enum Flag : std::uint8_t
    {
        ForceExtended = 0x01,
        Batchable = 0x02,
        Force13Bit = 0x04,
    };
    /// A write with this parameter expects no reply.
    static constexpr std::uint8_t NoReply = 0xFF;

    /// A batchable read of one byte at address 0.
    Command() = default;
    Command(const EcuDataRef& code, std::uint16_t kind, std::uint8_t param = 1, bool batchable = true)
        : code(code), kind(kind), param(param), flags(batchable ? Batchable : 0)
    {
    }

    /// Address 0x1F00, one byte, 13-bit form.
    static Command identity();

    bool isBatchable() const { return (flags & Batchable) != 0; }
    void setBatchable(bool on) { flags = on ? (flags | Batchable) : (flags & ~Batchable); }
    bool forcesExtended() const { return (flags & ForceExtended) != 0; }
    bool forces13Bit() const { return (flags & Force13Bit) != 0; }

    EcuDataRef code{0, 1, 0};
    std::uint16_t kind = CommandNone;
    /// Checksum kind of the block kinds; NoReply for a write without answer.
    std::uint8_t param = 1;
    std::uint8_t flags = Batchable;
    std::any extra;
    SmallBuffer data;
};

} // namespace orvocom::comms
