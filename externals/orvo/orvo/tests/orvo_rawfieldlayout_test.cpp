#include "orvo/orvo_bytes.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_rawfieldlayout.h"
#include "orvo/orvocom_rawfielddefinition.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteSwizzle, ParsesMostSignificantFirstAndPrintsBack)
{
    const auto s = orvo::ByteSwizzle::parse("01");
    EXPECT_EQ(0xFFFFFFFFFFFF0001ull, s.value);
    EXPECT_EQ("01", s.toText());
    EXPECT_EQ(orvo::ByteSwizzle::Empty, orvo::ByteSwizzle::parse("").value);
    EXPECT_EQ("", orvo::ByteSwizzle::parse("").toText());
    EXPECT_EQ(orvo::ByteSwizzle::Identity, orvo::ByteSwizzle::parse("76543210").value);
    const auto gap = orvo::ByteSwizzle::parse("1#0");
    EXPECT_EQ(0xFFFFFFFFFF01FF00ull, gap.value);
    EXPECT_EQ("1#0", gap.toText());
    EXPECT_EQ("1 # 0", gap.toSpacedText());
}

TEST(ByteSwizzle, InvalidCharacterThrows)
{
    for (const char* text : {"8", "01x", "-"}) {
        SCOPED_TRACE(text);
        try {
            orvo::ByteSwizzle::parse(text);
            FAIL() << "no exception";
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(orvo::String(L"Invalid swizzle string"), e.message());
        }
    }
}

TEST(ByteSwizzle, FromByteMask)
{
    EXPECT_EQ(orvo::ByteSwizzle::Identity, orvo::ByteSwizzle::fromByteMask(0xFF).value);
    EXPECT_EQ("3210", orvo::ByteSwizzle::fromByteMask(0x0F).toText());
    EXPECT_EQ("1#0#", orvo::ByteSwizzle::fromByteMask(0x0A).toText());
    EXPECT_EQ("", orvo::ByteSwizzle::fromByteMask(0x00).toText());
}

TEST(RawFieldLayout, DefaultsAndPlainDefinition)
{
    const orvo::RawFieldLayout def;
    EXPECT_EQ(orvo::ByteSwizzle::Identity, def.swizzle.value);
    EXPECT_EQ(orvo::ByteSwizzle::Identity, def.workingSwizzle.value);
    EXPECT_EQ(~0ull, def.mask);
    EXPECT_EQ(0u, def.signBit);

    orvocom::RawFieldDefinition d;
    d.byteCount = 2;
    d.swizzle = orvo::ByteSwizzle::Empty; // all ones means identity
    const orvo::RawFieldLayout l(d);
    EXPECT_EQ(orvo::ByteSwizzle::Identity, l.swizzle.value);
    EXPECT_EQ(0xFFFFull, l.mask);
    EXPECT_EQ(0, l.shiftLeft);
    EXPECT_EQ(0, l.shiftRight);
}

TEST(RawFieldLayout, ReversedByteOrder)
{
    orvocom::RawFieldDefinition d;
    d.byteOrder = 2;
    d.byteCount = 2;
    // Only the two low slots swap; the rest become "no byte".
    EXPECT_EQ(0xFFFFFFFFFFFF0001ull, orvo::RawFieldLayout(d).swizzle.value);
    EXPECT_EQ("01", orvo::RawFieldLayout(d).swizzle.toText());
    // An effective count of 8 reverses all slots whatever the definition says.
    EXPECT_EQ(0x0001020304050607ull, orvo::RawFieldLayout(d, 8).swizzle.value);
    EXPECT_EQ(~0ull, orvo::RawFieldLayout(d, 8).mask);
    d.byteCount = 3;
    EXPECT_EQ(0xFFFFFFFFFF000102ull, orvo::RawFieldLayout(d).swizzle.value);
    d.byteCount = 0;
    EXPECT_EQ(orvo::ByteSwizzle::Identity, orvo::RawFieldLayout(d).swizzle.value);
    EXPECT_EQ(~0ull, orvo::RawFieldLayout(d).mask);
    // A malformed count must not reach outside the eight slots.
    d.byteCount = 200;
    EXPECT_EQ(0x0001020304050607ull, orvo::RawFieldLayout(d).swizzle.value);
}

TEST(RawFieldLayout, MaskShiftAndSign)
{
    struct Case
    {
        const char* name;
        std::uint8_t byteCount;
        std::uint64_t mask;
        std::uint8_t bitCount;
        std::int16_t shift;
        std::int32_t signedness;
        std::uint64_t wantMask;
        std::uint64_t wantSign;
        std::uint8_t wantLeft;
        std::uint8_t wantRight;
    } cases[] = {
        {"bit count", 4, 0, 12, 0, 2, 0xFFF, 0x800, 0, 0},
        {"bit count within mask", 4, 0xF0F0, 12, 0, 0, 0x0F0, 0, 0, 0},
        {"disjoint mask falls back to bytes", 2, 0xF000, 8, 0, 2, 0xFFFF, 0x8000, 0, 0},
        {"mask across word halves", 8, 0x0000'0001'8000'0000ull, 0, 0, 2, 0x0000'0001'8000'0000ull,
         0x0000'0001'0000'0000ull, 0, 0},
        {"left shift", 1, 0, 0, 3, 0, 0xFF, 0, 3, 0},
        {"right shift", 1, 0, 0, -5, 0, 0xFF, 0, 0, 5},
        {"signed full word", 8, 0, 0, 0, 2, ~0ull, 0x8000'0000'0000'0000ull, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::RawFieldDefinition d;
        d.byteCount = c.byteCount;
        d.mask = c.mask;
        d.bitCount = c.bitCount;
        d.shift = c.shift;
        d.signedness = c.signedness;
        const orvo::RawFieldLayout l(d);
        EXPECT_EQ(c.wantMask, l.mask);
        EXPECT_EQ(c.wantSign, l.signBit);
        EXPECT_EQ(c.wantLeft, l.shiftLeft);
        EXPECT_EQ(c.wantRight, l.shiftRight);
    }
}

TEST(RawFieldLayout, ResetWorkingSwizzle)
{
    orvo::RawFieldLayout l;
    l.swizzle = orvo::ByteSwizzle::parse("10");
    EXPECT_EQ(orvo::ByteSwizzle::Identity, l.workingSwizzle.value);
    l.resetWorkingSwizzle();
    EXPECT_EQ(l.swizzle, l.workingSwizzle);
}

} // namespace

namespace {

// The two readings of a byte-count override on a reversed layout.
TEST(RawFieldLayout, OverriddenCountOfAReversedLayout)
{
    orvocom::RawFieldDefinition d;
    d.byteCount = 4;
    d.byteOrder = 2;
    // The definition's four bytes reversed: two given bytes land in the upper half.
    EXPECT_EQ(0xFFFFFFFF00010203ull, orvo::RawFieldLayout(d, 2).swizzle.value);
    // The overriding two bytes reversed.
    EXPECT_EQ(0xFFFFFFFFFFFF0001ull,
              orvo::RawFieldLayout(d, 2, orvo::RawFieldLayout::ReversedCount::Effective).swizzle.value);
}

} // namespace
