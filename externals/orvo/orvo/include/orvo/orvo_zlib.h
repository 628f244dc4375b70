#pragma once
// Whole-buffer zlib (RFC 1950) compression at level 9 and decompression; failures are false.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

bool ZlibCompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output);
/// False for empty input, corrupt data and streams that end early.
bool ZlibDecompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output);
/// The same, and false (output empty) as soon as the output would pass `maxOutput` bytes: for
/// streams from outside, whose output is not bounded by their length.
bool ZlibDecompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output, std::size_t maxOutput);

} // namespace orvo
