#include "orvo/orvo_bytes.h"

#include <algorithm>
#include <cstring>

namespace orvo {

std::uint64_t lowBitMask64(unsigned n)
{
    if (n == 0 || n >= 64)
        return ~std::uint64_t(0);
    return (std::uint64_t(1) << n) - 1;
}

void reverseByteOrder(void* bytes, std::size_t n)
{
    auto* p = static_cast<std::uint8_t*>(bytes);
    switch (n) {
    case 0:
    case 1:
        return;
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        v = __builtin_bswap16(v);
        std::memcpy(p, &v, 2);
        return;
    }
    case 4: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p, &v, 4);
        return;
    }
    case 8: {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        v = __builtin_bswap64(v);
        std::memcpy(p, &v, 8);
        return;
    }
    default:
        std::reverse(p, p + n);
    }
}

void scatterMaskedBytes(std::uint8_t mask, std::uint8_t* destination, std::uint64_t value)
{
    for (unsigned k = 0; k < 8; ++k)
        if (mask & (1u << k))
            *destination++ = std::uint8_t(value >> (8 * k));
}

std::uint64_t gatherMaskedBytes(std::uint8_t mask, const std::uint8_t* source)
{
    std::uint64_t value = 0;
    for (unsigned k = 0; k < 8; ++k) {
        value <<= 8;
        if (mask & (1u << k))
            value += *source++;
    }
    return value;
}

std::uint64_t gatherMaskedBytesSwapped(std::uint8_t mask, const std::uint8_t* source)
{
    return __builtin_bswap64(gatherMaskedBytes(mask, source));
}

std::uint64_t extractBits(unsigned shift, unsigned width, std::uint64_t value)
{
    const std::uint64_t shifted = shift >= 64 ? 0 : value >> shift;
    // A width of 64 or more keeps every bit instead of shifting by the word size.
    const std::uint64_t mask = width >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
    return shifted & mask;
}

} // namespace orvo
