#pragma once
// Digests of stream ranges, read through one 8,192-byte buffer.

#include <cstdint>

#include "orvo/orvo_tstream.h"

namespace orvo {

struct StreamHash
{
    /// The next `length` bytes of the stream; its read throws EReadError when they are not there.
    static void sha256(TStream& stream, std::uint32_t length, std::uint8_t out[32]);
    static void sha1(TStream& stream, std::uint32_t length, std::uint8_t out[20]);
    /// From the current position to the end.
    static void sha256(TStream& stream, std::uint8_t out[32]);
    static void sha1(TStream& stream, std::uint8_t out[20]);
};

} // namespace orvo
