#include "orvo/orvo_rawfieldlayout.h"

#include "orvo/orvo_bytes.h"
#include "orvo/orvocom_rawfielddefinition.h"

#include <algorithm>
#include <bit>

namespace orvo {

RawFieldLayout::RawFieldLayout(const orvocom::RawFieldDefinition& definition, std::uint8_t byteCount,
                               ReversedCount reversed)
{
    std::uint64_t slots = definition.swizzle == ByteSwizzle::Empty ? ByteSwizzle::Identity : definition.swizzle;
    const unsigned effectiveCount = byteCount != 0 ? byteCount : definition.byteCount;
    // Definitions come from files: a byte count above 8 must not reach past the 8 slots.
    const unsigned definedCount =
        std::min<unsigned>(reversed == ReversedCount::Effective ? effectiveCount : definition.byteCount, 8);

    if (definition.byteOrder == 2) {
        if (effectiveCount == 8) {
            slots = __builtin_bswap64(slots);
        } else {
            std::uint8_t bytes[8];
            for (unsigned i = 0; i < 8; ++i)
                bytes[i] = std::uint8_t(slots >> (8 * i));
            reverseByteOrder(bytes, definedCount);
            slots = 0;
            for (unsigned i = 0; i < 8; ++i)
                slots |= std::uint64_t(bytes[i]) << (8 * i);
            slots |= ~lowBitMask64(8 * definedCount);
        }
    }

    const std::uint64_t byteMask = lowBitMask64(8 * std::min(effectiveCount, 8u));
    std::uint64_t m;
    if (definition.bitCount != 0) {
        m = lowBitMask64(definition.bitCount);
        if (definition.mask != 0)
            m &= definition.mask;
    } else {
        m = definition.mask != 0 ? definition.mask : byteMask;
    }
    if (m == 0)
        m = byteMask; // all ones for a byte count of 0
    mask = m;

    if (definition.shift > 0)
        shiftLeft = std::uint8_t(std::min<int>(definition.shift, 255));
    else if (definition.shift < 0)
        shiftRight = std::uint8_t(std::min<int>(-int(definition.shift), 255));

    if (definition.signedness == 2)
        signBit = std::uint64_t(1) << (63 - std::countl_zero(mask));

    swizzle.value = slots;
    resetWorkingSwizzle();
}

} // namespace orvo
