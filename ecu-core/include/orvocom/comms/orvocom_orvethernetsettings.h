#pragma once
// Settings of one Ethernet ECU link ("port/orvethernet/host", "port/orvethernet/port",
// "port/orvethernet/timeout_adjust", "port/orvethernet/serial").

#include <cstdint>
#include <string>

namespace orvocom {

struct OrvEthernetSettings
{
    std::string host = "127.0.0.1";
    std::uint16_t port = 37373;
    /// Added to every read time-out, in ms.
    std::int32_t timeoutAdjust = 0;
    /// The ECU this link is meant for.
    std::uint32_t serial = 0;

    /// The process-wide defaults the port chooser starts from.
    static const OrvEthernetSettings& defaults();
};

} // namespace orvocom
