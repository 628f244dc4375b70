#include "orvo/orvocom_ecuraw.h"
#include "orvocom/orvocom_addressrangeset.h"
#include "orvocom/orvocom_fieldcodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

orvo::FieldLayout layout(std::uint8_t bytes, std::int16_t shift = 0, std::uint8_t width = 0, std::uint64_t mask = 0,
                         std::int32_t order = 0, std::int32_t sign = 0)
{
    orvo::FieldLayout l;
    l.byteCount = bytes;
    l.shift = shift;
    l.bitCount = width;
    l.mask = mask;
    l.byteOrder = order;
    l.signedness = sign;
    return l;
}

TEST(FieldCodec, DecodeAndEncodeTable)
{
    struct Case {
        const char* name;
        orvo::FieldLayout layout;
        std::uint64_t payload;
        std::uint64_t decoded;
        std::uint64_t encoded; // encode(decoded)
    };
    const Case cases[] = {
        {"msb-first 2 bytes", layout(2, 0, 0, 0, 2), 0x3412, 0x1234, 0x3412},
        {"signed nibble high -1", layout(1, -4, 4, 0, 0, 2), 0xF0, ~0ull, 0xF0},
        {"signed nibble high 7", layout(1, -4, 4, 0, 0, 2), 0x70, 7, 0x70},
        {"lsb-first masked", layout(2, 0, 0, 0x0F00), 0x1234, 0x0200, 0x0200},
        {"byte size 0 is all bits", layout(0), 0x8877665544332211ull, 0x8877665544332211ull, 0x8877665544332211ull},
        // 12-bit field at bits 4..15 straddles the byte boundary.
        {"across byte boundary", layout(2, -4, 12), 0xABCD, 0xABC, 0xABC0},
        // 16-bit field at bits 24..39 straddles the 32-bit word boundary.
        {"across word boundary", layout(8, -24, 16), 0x000000BEEF000000ull, 0xBEEF, 0x000000BEEF000000ull},
        {"signed across word boundary", layout(8, -28, 8, 0, 0, 2), 0x0000000F80000000ull, ~0ull ^ 0x07,
         0x0000000F80000000ull},
        {"msb-first 4 bytes, field across bytes 1..2", layout(4, -8, 12, 0, 2), 0x00563412, 0x456, 0x00560400},
        {"left shift", layout(1, 4), 0x0F, 0xF0, 0x0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::FieldCodec codec(c.layout);
        EXPECT_EQ(codec.decode(c.payload), c.decoded);
        EXPECT_EQ(codec.encode(c.decoded), c.encoded);
        EXPECT_EQ(codec.decode(codec.encode(c.decoded)), c.decoded);
    }
}

TEST(FieldCodec, AnOverriddenByteSizeIsTheOneReversed)
{
    // Four bytes most significant first, overridden to two: the bytes 12 34 read as 0x1234.
    const orvo::FieldCodec codec(layout(4, 0, 0, 0, 2), 2);
    EXPECT_EQ(codec.decode(0x3412), 0x1234u);
    EXPECT_EQ(codec.encode(0x1234), 0x3412u);
}

TEST(EcuRaw, BuildsFromNumberAndBytesAndRejectsLongLengths)
{
    const orvocom::EcuRaw a(0x0102030405060708ull, 3);
    EXPECT_EQ(a.payload(), 0x060708u);
    EXPECT_EQ(a.length(), 3);
    const std::uint8_t bytes[9] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF};
    EXPECT_EQ(orvocom::EcuRaw(bytes, 8).payload(), 0x0102030405060708ull);
    EXPECT_EQ(orvocom::EcuRaw(bytes, 3), a);
    EXPECT_THROW(orvocom::EcuRaw(bytes, 9), std::domain_error);
    EXPECT_THROW(orvocom::EcuRaw(1, 9), std::domain_error);
    // A received buffer keeps its bytes in place.
    const std::vector<std::uint8_t> received = {0x34, 0x12};
    EXPECT_EQ(orvocom::EcuRaw::fromBuffer(received), orvocom::EcuRaw(0x1234, 2));
    EXPECT_THROW(orvocom::EcuRaw::fromBuffer(std::vector<std::uint8_t>(9)), std::domain_error);
}

TEST(AddressRangeSet, MakeEntryOrdersKeysAndSplitsTag)
{
    const std::uint64_t lo = (std::uint64_t(3) << 48) + 0x1000;
    const std::uint64_t hi = (std::uint64_t(3) << 48) + 0x1040;
    const auto e = orvocom::AddressRangeSet::makeEntry(hi, lo);
    EXPECT_EQ(e.address, 0x1000u);
    EXPECT_EQ(e.size, 0x40u);
    EXPECT_EQ(e.addressExtension, 3);
    EXPECT_EQ(orvocom::AddressRangeSet::key(e), lo);
    const orvocom::EcuDataRef lowTagHighAddress{0xFFFF0000u, 4, 2};
    EXPECT_TRUE(orvocom::AddressRangeSet::less(lowTagHighAddress, e));
}

} // namespace
