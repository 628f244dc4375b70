#pragma once
// Makes the class-library CAN port that a stored CAN port identity names: a PEAK channel, a
// Kvaser channel, the CAN interface on an FTDI link, or CAN over UDP to a bridge.

#include <cstdint>
#include <string>

#include "orvo/orvo_canport.h"
#include "orvo/orvo_canportid.h"
#include "orvo/orvo_guardedobject.h"

namespace orvocom::comms {

/// Where CAN over UDP goes ("port/orvcanudp/..." in the settings).
struct CanUdpEndpoint
{
    std::string remoteHost = "localhost";
    std::uint16_t remotePort = 26384;
    std::uint16_t localPort = 0;
};

/// A new, closed port; empty for a kind no driver serves.
orvo::RefCountedGuardedPtr<orvo::CanPort> makeCanPort(const orvo::CanPortID& id, const CanUdpEndpoint& udp);

} // namespace orvocom::comms
