#pragma once
// Bit and byte helpers shared by the field layouts and the raw-data decoders.

#include <cstddef>
#include <cstdint>

namespace orvo {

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
