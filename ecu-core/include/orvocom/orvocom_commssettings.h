#pragma once
// The engine settings record a comms factory is made with and hands to the engine it creates.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

struct CommsSettings
{
    /// The name under which the port was chosen.
    orvo::String selectedName;
    /// A port-type code; -1 when none is chosen.
    int portType = -1;
    /// 0 leaves the engine's read time-outs unscaled.
    double timeoutMultiplier = 0;
    /// The ECU serial number an Ethernet link is meant for; 0 elsewhere.
    std::int32_t serialNumber = 0;
    /// Bits per second of a serial line; 0 when the link has none.
    std::uint32_t baudRate = 0;
};

} // namespace orvocom
