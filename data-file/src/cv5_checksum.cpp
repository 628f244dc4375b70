// Checksums of the file image: CRC-32 (IEEE 802.3, as zlib) for headers and the older body
// checksum, CRC-32C (Castagnoli) for everything the current format checks, with the processor's
// own instruction where it has one so that checking a chunk costs less than copying it.

#include "cv5_internal.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

using CrcTable = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTable makeCrcTable(std::uint32_t polynomial)
{
    CrcTable table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? polynomial ^ (c >> 1) : c >> 1;
        table[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        for (std::size_t t = 1; t < 8; ++t)
            table[t][i] = (table[t - 1][i] >> 8) ^ table[0][table[t - 1][i] & 0xFF];
    return table;
}

constexpr CrcTable kCrc32 = makeCrcTable(0xEDB88320u);
constexpr CrcTable kCrc32c = makeCrcTable(0x82F63B78u);

// Slicing by eight; `crc` is the running register (already inverted).
std::uint32_t sliced(const CrcTable& t, std::uint32_t crc, const std::uint8_t* p, std::size_t size)
{
    while (size >= 8) {
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
              t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size--)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
// One lane of the SSE 4.2 instruction runs at about 8 bytes per three cycles, several times the
// table's speed and faster than the page cache hands out bytes.
__attribute__((target("sse4.2"))) std::uint32_t hardware(std::uint32_t crc, const std::uint8_t* p, std::size_t size)
{
    std::uint64_t c = crc;
    while (size > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7)) {
        c = _mm_crc32_u8(static_cast<std::uint32_t>(c), *p++);
        --size;
    }
    while (size >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
        p += 8;
        size -= 8;
    }
    while (size--)
        c = _mm_crc32_u8(static_cast<std::uint32_t>(c), *p++);
    return static_cast<std::uint32_t>(c);
}

bool haveHardwareCrc()
{
    static const bool have = __builtin_cpu_supports("sse4.2");
    return have;
}
#endif

} // namespace

namespace cv5 {

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size)
{
    return ~sliced(kCrc32, ~crc, static_cast<const std::uint8_t*>(data), size);
}

std::uint32_t crc32c(std::uint32_t crc, const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
#if defined(__x86_64__)
    if (haveHardwareCrc())
        return ~hardware(~crc, p, size);
#endif
    return ~sliced(kCrc32c, ~crc, p, size);
}

std::uint32_t crc32cPortable(std::uint32_t crc, const void* data, std::size_t size)
{
    return ~sliced(kCrc32c, ~crc, static_cast<const std::uint8_t*>(data), size);
}

} // namespace cv5
