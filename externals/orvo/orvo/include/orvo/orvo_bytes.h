#pragma once
// Bit and byte helpers shared by the field layouts and the raw-data decoders.

#include <cstddef>
#include <cstdint>

namespace orvo {

/// Little-endian words in stored formats (capture files, compound files, ECU datagrams).
inline std::uint32_t loadLE32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint64_t loadLE64(const std::uint8_t* p)
{
    return std::uint64_t(loadLE32(p)) | std::uint64_t(loadLE32(p + 4)) << 32;
}
inline void storeLE32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}
inline void storeLE64(std::uint8_t* p, std::uint64_t v)
{
    storeLE32(p, std::uint32_t(v));
    storeLE32(p + 4, std::uint32_t(v >> 32));
}

/// The lowest n bits set; n = 0 and n >= 64 give all 64 bits.
std::uint64_t lowBitMask64(unsigned n);

/// Reverses the first n bytes of the buffer in place.
void reverseByteOrder(void* bytes, std::size_t n);

/// Writes byte k of the value to the next destination position for every set bit k of the mask.
void scatterMaskedBytes(std::uint8_t mask, std::uint8_t* destination, std::uint64_t value);

/// Collects one source byte per set mask bit; mask bit 0 lands in the most significant byte.
std::uint64_t gatherMaskedBytes(std::uint8_t mask, const std::uint8_t* source);

/// gatherMaskedBytes with the result's bytes reversed: the inverse of scatterMaskedBytes.
std::uint64_t gatherMaskedBytesSwapped(std::uint8_t mask, const std::uint8_t* source);

/// (value >> shift) & (2^width - 1) on 64 bits.
std::uint64_t extractBits(unsigned shift, unsigned width, std::uint64_t value);

} // namespace orvo
