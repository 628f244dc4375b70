#include "orvo/orvo_crc16.h"

#include <array>

namespace orvo {

namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = std::uint16_t(i << 8);
        for (int b = 0; b < 8; ++b)
            c = std::uint16_t((c & 0x8000) ? (c << 1) ^ 0x1021 : (c << 1));
        t[i] = c;
    }
    return t;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint16_t Crc16(const void* bytes, std::size_t length, std::uint16_t start)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint16_t crc = start;
    for (std::size_t i = 0; i < length; ++i)
        crc = std::uint16_t((crc << 8) ^ kTable[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

} // namespace orvo
