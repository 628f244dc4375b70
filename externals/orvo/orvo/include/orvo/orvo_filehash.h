#pragma once
// Whole-file digests through mapped views of at most 64 MiB, one at a time.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

struct FileHash
{
    /// Throws what opening the file throws, or EReadError when a view cannot be mapped.
    static void sha256(const String& path, std::uint8_t out[32]);
    static void sha1(const String& path, std::uint8_t out[20]);
};

} // namespace orvo
