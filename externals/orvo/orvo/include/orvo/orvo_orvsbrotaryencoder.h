#pragma once
// One change of a pot box's rotary encoder or its button.

#include <cstdint>

namespace orvo {

class OrvSBPort;

struct OrvSBRotaryEncoder
{
    OrvSBPort* source = nullptr;
    std::uint32_t channel = 0;
    /// Steps turned, positive clockwise.
    std::int32_t delta = 0;
    std::uint32_t pressed = 0;
    /// Microseconds: the millisecond tick x 1000.
    std::uint64_t time = 0;
};

} // namespace orvo
