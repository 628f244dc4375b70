#include "orvo/orvo_bytes.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(Bytes, LowBitMask)
{
    EXPECT_EQ(0xFFFull, orvo::lowBitMask64(12));
    EXPECT_EQ(1ull, orvo::lowBitMask64(1));
    EXPECT_EQ(0x7FFF'FFFF'FFFF'FFFFull, orvo::lowBitMask64(63));
    EXPECT_EQ(~0ull, orvo::lowBitMask64(64));
    EXPECT_EQ(~0ull, orvo::lowBitMask64(0));
    EXPECT_EQ(~0ull, orvo::lowBitMask64(1000));
}

TEST(Bytes, ReverseByteOrder)
{
    struct Case
    {
        const char* name;
        std::size_t n;
        std::uint8_t want[9];
    } cases[] = {
        {"none", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"one", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"two", 2, {2, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"three", 3, {3, 2, 1, 4, 5, 6, 7, 8, 9}},
        {"four", 4, {4, 3, 2, 1, 5, 6, 7, 8, 9}},
        {"five", 5, {5, 4, 3, 2, 1, 6, 7, 8, 9}},
        {"eight", 8, {8, 7, 6, 5, 4, 3, 2, 1, 9}},
        {"nine", 9, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Odd offset: the word-sized swaps must not assume alignment.
        std::uint8_t buffer[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        orvo::reverseByteOrder(buffer + 1, c.n);
        EXPECT_EQ(0, std::memcmp(buffer + 1, c.want, 9));
        EXPECT_EQ(0, buffer[0]);
    }
}

TEST(Bytes, GatherPutsMaskBitZeroMostSignificant)
{
    const std::uint8_t ab[] = {0xAB};
    EXPECT_EQ(0xAB00'0000'0000'0000ull, orvo::gatherMaskedBytes(0x01, ab));
    EXPECT_EQ(0xABull, orvo::gatherMaskedBytes(0x80, ab));
    EXPECT_EQ(0xABull, orvo::gatherMaskedBytesSwapped(0x01, ab));
    const std::uint8_t two[] = {0x12, 0x34};
    EXPECT_EQ(0x0000'1200'0034'0000ull, orvo::gatherMaskedBytes(0x24, two));
}

TEST(Bytes, ScatterThenGatherSwappedKeepsSelectedBytes)
{
    const std::uint64_t value = 0x8877'6655'4433'2211ull;
    for (unsigned mask : {0x01u, 0x81u, 0x3Cu, 0xFFu, 0xA5u}) {
        SCOPED_TRACE(mask);
        std::uint8_t packed[8] = {};
        orvo::scatterMaskedBytes(std::uint8_t(mask), packed, value);
        std::uint64_t keep = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (mask & (1u << k))
                keep |= 0xFFull << (8 * k);
        EXPECT_EQ(value & keep, orvo::gatherMaskedBytesSwapped(std::uint8_t(mask), packed));
    }
    std::uint8_t packed[3] = {};
    orvo::scatterMaskedBytes(0x91, packed, value);
    EXPECT_EQ(0x11, packed[0]);
    EXPECT_EQ(0x55, packed[1]);
    EXPECT_EQ(0x88, packed[2]);
}

TEST(Bytes, ExtractBitsAcrossWordBoundary)
{
    const std::uint64_t value = 0x0000'0003'C000'0000ull; // bits 30..33
    EXPECT_EQ(0xFull, orvo::extractBits(30, 4, value));
    EXPECT_EQ(0x3ull, orvo::extractBits(32, 2, value));
    EXPECT_EQ(0x8000'0000'0000'0000ull >> 63, orvo::extractBits(63, 1, 0x8000'0000'0000'0000ull));
    EXPECT_EQ(value, orvo::extractBits(0, 64, value));
    EXPECT_EQ(0ull, orvo::extractBits(0, 0, value));
}

} // namespace
