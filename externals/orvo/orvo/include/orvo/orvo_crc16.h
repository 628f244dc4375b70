#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

/// Polynomial 0x1021, most significant bit first, no reflection or final XOR; from 0xFFFF it is
/// CRC-16/CCITT-FALSE.
std::uint16_t Crc16(const void* bytes, std::size_t length, std::uint16_t start);

} // namespace orvo
