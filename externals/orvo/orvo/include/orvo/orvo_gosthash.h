#pragma once
// GOST R 34.11-94 with the S-boxes of its test parameter set; little-endian words and output.

#include <cstddef>
#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

class GostHash
{
public:
    GostHash();

    void reset();
    void update(const void* bytes, std::size_t length);
    /// Writes the digest; reset() before hashing another message.
    void final(std::uint8_t out[32]);

    /// Eight little-endian words in upper-case hexadecimal without leading zeros, space-separated.
    static String toText(const std::uint8_t digest[32]);

private:
    void processBlock(const std::uint8_t block[32], std::uint32_t bits);

    std::uint32_t m_sum[8];
    std::uint32_t m_hash[8];
    std::uint32_t m_length[8];
    std::uint8_t m_partial[32];
    std::uint32_t m_partialBytes;
};

} // namespace orvo
