#pragma once
// The published 32-bit xxHash of a byte sequence.

#include <cstddef>
#include <cstdint>

namespace orvo {

std::uint32_t xxHash32(const void* bytes, std::size_t length, std::uint32_t seed = 0);

} // namespace orvo
