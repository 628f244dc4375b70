#pragma once
// The communication code of an ECU object or telemetry slot: 8 bytes (24-bit address, size field
// and flag bits), 0 by default. The field layout belongs to the comms engine.

#include <cstdint>

namespace orvocom {

struct EcuComCode
{
    std::uint64_t code = 0;

    bool operator==(const EcuComCode&) const = default;
};

} // namespace orvocom
