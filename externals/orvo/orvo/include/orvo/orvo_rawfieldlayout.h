#pragma once
// Where a field's value lies in raw bytes: byte order, mask, sign bit and shift.

#include <cstdint>

#include "orvo/orvo_byteswizzle.h"

namespace orvocom {
struct RawFieldDefinition;
}

namespace orvo {

struct RawFieldLayout
{
    /// Which byte count a reversed byte order reverses when a count overrides the definition's:
    /// the definition's own (the raw field readers), or the overriding one (the codecs of
    /// definition objects, so that a 4-byte most-significant-first layout overridden to 2 bytes
    /// reads the two bytes it is given).
    enum class ReversedCount { Defined, Effective };

    RawFieldLayout() = default;
    /// A byteCount other than 0 overrides the definition's.
    explicit RawFieldLayout(const orvocom::RawFieldDefinition& definition, std::uint8_t byteCount = 0,
                            ReversedCount reversed = ReversedCount::Defined);

    void resetWorkingSwizzle()
    {
        workingSwizzle = swizzle;
    }

    ByteSwizzle swizzle;
    ByteSwizzle workingSwizzle;
    std::uint64_t mask = ~std::uint64_t(0);
    /// 0 for unsigned fields.
    std::uint64_t signBit = 0;
    std::uint8_t shiftLeft = 0;
    std::uint8_t shiftRight = 0;
};

} // namespace orvo
