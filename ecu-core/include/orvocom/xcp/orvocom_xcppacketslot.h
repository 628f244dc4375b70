#pragma once
// A command the XCP session sends and tracks, and a packet a transport received.

#include <cstdint>
#include <optional>

#include "orvo/orvo_canid.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/xcp/orvocom_xcppacket.h"

namespace orvocom {

class XcpRequest;

struct XcpPacketSlot
{
    enum Flag : std::uint8_t
    {
        Resend = 0x01,
        NoResponse = 0x02,
    };

    std::uint8_t flags = 0;
    /// MIN_ST in units of 100 us.
    std::uint8_t minSeparation = 0;
    /// Raw XCP code of an error answer; 0x31 is ERR_GENERIC.
    std::uint8_t errorByte = 0x31;
    std::uint16_t resendCount = 0;
    std::uint32_t sendTime = 0;
    std::uint64_t receiveTimestamp = 0;
    /// Null: the session completes the slot itself.
    XcpRequest* owner = nullptr;
    std::uint32_t timeoutMs = 2000;
    /// The owner's bookkeeping (the byte offset of a transfer chunk).
    std::uint32_t userWord = 0;
    EcuError completion = EcuErrorRunning;
    XcpPacket command;
    XcpPacket response;
    std::uint16_t expectedResponses = 1;
    std::uint16_t remainingResponses = 1;
    std::uint16_t canIdOffset = 0;
    std::optional<orvo::CanId> canId;

    bool expectsNoResponse() const { return (flags & NoResponse) != 0; }
    void reset() { *this = XcpPacketSlot(); }
};

struct XcpReceivedPacket
{
    XcpPacket bytes;
    /// CTR of the TCP or UDP header.
    std::uint16_t counter = 0;
    std::uint64_t timestamp = 0;
    std::optional<orvo::CanId> canId;
    EcuError readResult = EcuErrorRunning;
    std::uint8_t errorByte = 0x31;
    bool acceptAnyIdentifier = false;
    bool doNotWait = false;
    /// How long a transport that can poll cheaply checks for the packet before it sleeps: a
    /// wake-up from sleep costs more than a reply on a fast link takes.
    std::uint32_t spinMicros = 0;
};

} // namespace orvocom
