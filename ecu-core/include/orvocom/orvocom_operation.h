#pragma once
// The native engine's packet: one exchange plus what the engine and the request that built it
// keep with it while it travels between the packet lists.

#include <cstdint>

#include "orvocom/orvocom_ecuoperation.h"

namespace orvocom {

class Request;

namespace comms {
class PacketList;
}

class Operation : public EcuOperation
{
public:
    /// Read time-out of the exchange; 0 takes the gateway's default.
    std::uint32_t timeoutMs = 0;
    Request* owner = nullptr;
    /// The list the packet goes back to when it is queued again.
    comms::PacketList* list = nullptr;
    int tag = -1;
    /// Times the packet was queued again or kept for another exchange.
    int attempts = 0;
    int generation = -1;
    int reserved = -1;
    /// Waits while the link keep-alive has no established link.
    bool needsLink = true;
    /// Port rate of the exchange; 0 leaves the rate. Set to the port's rate afterwards.
    int baud = 0;

    /// The state of a freshly built packet.
    void reset(Request* newOwner, comms::PacketList* target)
    {
        command = comms::Command();
        frame.clear();
        data.clear();
        error = 1;
        sentAt = 0;
        timeoutMs = 0;
        attempts = 0;
        baud = 0;
        needsLink = true;
        tag = generation = reserved = -1;
        owner = newOwner;
        list = target;
    }
};

} // namespace orvocom
