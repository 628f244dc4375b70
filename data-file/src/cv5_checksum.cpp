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

// Appending zero bytes to a register is linear: a 32 x 32 matrix over GF(2), squared to double the count.
constexpr std::uint32_t kPolynomial = 0x82F63B78u;
std::uint32_t matrixTimes(const std::uint32_t* matrix, std::uint32_t vector)
{
    std::uint32_t sum = 0;
    for (; vector; vector >>= 1, ++matrix)
        if (vector & 1)
            sum ^= *matrix;
    return sum;
}

void matrixSquare(std::uint32_t* square, const std::uint32_t* matrix)
{
    for (int n = 0; n < 32; ++n)
        square[n] = matrixTimes(matrix, matrix[n]);
}

#if defined(__x86_64__)
constexpr std::size_t kLong = 8192;
constexpr std::size_t kShort = 256;

using ZeroTables = std::array<std::array<std::uint32_t, 256>, 4>;

// The SSE 4.2 instruction has a latency of three cycles and a throughput of one, so three lanes over
// consecutive stretches run at once and are joined afterwards: the register of the first is moved
// past the bytes of the next by a linear operator (appending that many zero bytes), applied through
// four tables, and the next lane's register is added. Lengths of the stretches are powers of two.

// Tables of the operator that appends `length` (a power of two) zero bytes to a register.
ZeroTables zeroTables(std::size_t length)
{
    std::uint32_t odd[32];
    std::uint32_t even[32];
    odd[0] = kPolynomial; // one zero bit
    for (int n = 1; n < 32; ++n)
        odd[n] = 1u << (n - 1);
    matrixSquare(even, odd); // two bits
    matrixSquare(odd, even); // four bits
    const std::uint32_t* op = nullptr;
    for (;;) {
        matrixSquare(even, odd); // a byte, then 4, 16 ... bytes
        length >>= 1;
        if (length == 0) {
            op = even;
            break;
        }
        matrixSquare(odd, even);
        length >>= 1;
        if (length == 0) {
            op = odd;
            break;
        }
    }
    ZeroTables tables{};
    for (std::uint32_t n = 0; n < 256; ++n)
        for (int k = 0; k < 4; ++k)
            tables[k][n] = matrixTimes(op, n << (8 * k));
    return tables;
}

std::uint32_t shift(const ZeroTables& t, std::uint32_t crc)
{
    return t[0][crc & 0xFF] ^ t[1][(crc >> 8) & 0xFF] ^ t[2][(crc >> 16) & 0xFF] ^ t[3][crc >> 24];
}

template <std::size_t kLength>
__attribute__((target("sse4.2"))) void threeLanes(std::uint64_t& crc, const std::uint8_t*& p, std::size_t& size,
                                                  const ZeroTables& tables)
{
    while (size >= 3 * kLength) {
        std::uint64_t a = crc;
        std::uint64_t b = 0;
        std::uint64_t c = 0;
        for (std::size_t i = 0; i < kLength; i += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::uint64_t z = 0;
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, p + kLength + i, 8);
            std::memcpy(&z, p + 2 * kLength + i, 8);
            a = _mm_crc32_u64(a, x);
            b = _mm_crc32_u64(b, y);
            c = _mm_crc32_u64(c, z);
        }
        crc = shift(tables, static_cast<std::uint32_t>(a)) ^ static_cast<std::uint32_t>(b);
        crc = shift(tables, static_cast<std::uint32_t>(crc)) ^ static_cast<std::uint32_t>(c);
        p += 3 * kLength;
        size -= 3 * kLength;
    }
}

__attribute__((target("sse4.2"))) std::uint32_t hardware(std::uint32_t crc, const std::uint8_t* p, std::size_t size)
{
    static const ZeroTables longTables = zeroTables(kLong);
    static const ZeroTables shortTables = zeroTables(kShort);
    std::uint64_t c = crc;
    while (size > 0 && (reinterpret_cast<std::uintptr_t>(p) & 7)) {
        c = _mm_crc32_u8(static_cast<std::uint32_t>(c), *p++);
        --size;
    }
    threeLanes<kLong>(c, p, size, longTables);
    threeLanes<kShort>(c, p, size, shortTables);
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

std::uint32_t crc32cCombine(std::uint32_t first, std::uint32_t second, std::uint64_t length)
{
    if (length == 0)
        return first ^ second;
    std::uint32_t odd[32];
    std::uint32_t even[32];
    odd[0] = kPolynomial; // one zero bit
    for (int n = 1; n < 32; ++n)
        odd[n] = 1u << (n - 1);
    matrixSquare(even, odd); // two bits
    matrixSquare(odd, even); // four bits
    for (;;) {
        matrixSquare(even, odd); // a byte, then 4, 16 ... bytes
        if (length & 1)
            first = matrixTimes(even, first);
        length >>= 1;
        if (length == 0)
            break;
        matrixSquare(odd, even);
        if (length & 1)
            first = matrixTimes(odd, first);
        length >>= 1;
        if (length == 0)
            break;
    }
    return first ^ second;
}

std::uint32_t crc32cPortable(std::uint32_t crc, const void* data, std::size_t size)
{
    return ~sliced(kCrc32c, ~crc, static_cast<const std::uint8_t*>(data), size);
}

} // namespace cv5
