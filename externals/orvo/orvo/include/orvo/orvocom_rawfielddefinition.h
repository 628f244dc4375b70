#pragma once
// The raw field description of an ECU definition item, as the field layouts read it.

#include <cstdint>

namespace orvocom {

struct RawFieldDefinition
{
    std::uint8_t byteCount = 8;
    std::uint64_t swizzle = 0x0706050403020100ull;
    std::uint64_t mask = 0;
    /// Positive shifts to the left, negative to the right.
    std::int16_t shift = 0;
    /// 0 = no bit count.
    std::uint8_t bitCount = 0;
    /// 2 = reversed byte order.
    std::int32_t byteOrder = 0;
    /// 2 = signed.
    std::int32_t signedness = 0;
};

} // namespace orvocom
