#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"
#include "orvo/orvocom_var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(VarToInt, Cases)
{
    using orvocom::Var;
    struct Case
    {
        const char* name;
        Var value;
        std::int32_t expected;
    } cases[] = {
        {"double truncates down", Var::fromDouble(2.9), 2},
        {"double truncates toward zero", Var::fromDouble(-2.9), -2},
        {"float", Var::fromFloat(7.5f), 7},
        {"negative float", Var::fromFloat(-7.5f), -7},
        {"double above 32 bits keeps low half", Var::fromDouble(3000000000.0), -1294967296},
        {"double 2^32 + 5", Var::fromDouble(4294967301.0), 5},
        {"signed 64-bit -1", Var(~0ull, Var::Int64), -1},
        {"unsigned 64-bit 2^32 + 5", Var((1ull << 32) + 5, Var::UInt64), 5},
        {"unsigned 32-bit max", Var(0xFFFFFFFFull, Var::UInt32), -1},
        {"half is raw bits", Var(0x3C00, Var::Half), 0x3C00},
        {"communication code raw", Var(0x1234, Var::Comm16), 0x1234},
        {"float ignores upper payload", Var(0xDEADBEEF'00000000ull | 0x40F00000u, Var::Float), 7},
        {"undefined", Var(), 0},
        {"NaN does not trap", Var::fromDouble(std::nan("")), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.value.toInt());
    }
}

TEST(VarToInt24, SignDecidesTheTopByte)
{
    using orvocom::Var;
    struct Case
    {
        Var value;
        std::uint64_t payload;
    } cases[] = {
        {Var(8388608, Var::Int32), 8388608},             // above the 24-bit range: kept
        {Var(~0ull, Var::Int32), ~0ull},                 // -1
        {Var::fromDouble(-2.9), std::uint64_t(-2ll)},    // truncated first
        {Var::fromFloat(70000.5f), 70000},
        {Var(0x7F000005, Var::UInt32), 0x00000005},      // non-negative: top byte cleared
        {Var(0x80000005, Var::UInt32), 0xFFFFFFFFFF000005ull}, // negative: top byte set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const Var v = c.value.toInt24();
        EXPECT_EQ(v.type, Var::Int24);
        EXPECT_EQ(v.payload, c.payload);
    }
}

TEST(VarToString, FloatsFixedIntegersByWidth)
{
    using orvocom::Var;
    struct Case
    {
        Var value;
        const char* text;
    } cases[] = {
        {Var(1, Var::Int32), "1"},
        {Var(std::uint64_t(-3ll), Var::Int32), "-3"},
        {Var(std::uint64_t(-5ll), Var::Int16), "-5"},
        {Var(0xFFFF, Var::UInt16), "65535"},
        {Var(~0ull, Var::UInt64), "18446744073709551615"},
        {Var(1ull << 63, Var::Int64), "-9223372036854775808"},
        {Var(1, Var::Bool), "1"},
        {Var::fromDouble(2.5), "2.5"},
        {Var::fromDouble(3.0), "3"},
        {Var::fromDouble(-0.125), "-0.125"},
        {Var::fromFloat(0.1f), "0.1000000015"},
        {Var(0x3C00, Var::Half), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toString(), orvo::String(c.text));
    }
}

TEST(VarFromString, TypesFollowTheText)
{
    using orvocom::Var;
    struct Case
    {
        const char* text;
        std::uint32_t type;
        std::uint64_t payload;
    } cases[] = {
        {"0x1F", Var::UInt32, 31},
        {"$ff", Var::UInt32, 255},
        {"1Fh", Var::UInt32, 31},
        {"0b101", Var::UInt32, 5},
        {"b11", Var::UInt32, 3},
        {"0x100000000", Var::UInt64, 0x100000000ull},
        {"300000000000000", Var::UInt64, 300000000000000ull}, // above 2^48
        {"-300000000000000", Var::Int64, std::uint64_t(-300000000000000ll)},
        {"@1u:200", Var::UInt8, 200},
        {"@2i:-5", Var::Int16, std::uint64_t(-5ll)},
        {"@8u:0x10", Var::UInt64, 16},
        {"@1x:5", Var::Undefined, 0},
        {"@12u", Var::Undefined, 0},
        {"", Var::Undefined, 0},
        {"abc", Var::Undefined, 0},
        {"12abc", Var::Undefined, 0},
        {"0xZZ", Var::Undefined, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Var v = Var::fromString(orvo::String(c.text));
        EXPECT_EQ(v.type, c.type);
        if (c.type != Var::Undefined) {
            EXPECT_EQ(v.payload, c.payload);
        }
    }
    struct Real
    {
        const char* text;
        double value;
    } reals[] = {{"5", 5.0}, {"12.5", 12.5}, {"-0.25", -0.25}, {" 3 ", 3.0}, {"1e3", 1000.0}};
    for (const auto& r : reals) {
        SCOPED_TRACE(r.text);
        const Var v = Var::fromString(orvo::String(r.text));
        ASSERT_EQ(v.type, Var::Double) << "plain numbers are doubles";
        double d;
        std::memcpy(&d, &v.payload, 8);
        EXPECT_EQ(d, r.value);
    }
    EXPECT_EQ(Var::fromString(Var::fromDouble(-12.75).toString()).toString(), orvo::String("-12.75"));
}

} // namespace

namespace {

using orvocom::Var;

Var u8(std::uint64_t v) { return Var(v, Var::UInt8); }
Var i16(std::int64_t v) { return Var(std::uint64_t(v), Var::Int16); }
Var i32(std::int64_t v) { return Var(std::uint64_t(v), Var::Int32); }
Var i64(std::int64_t v) { return Var(std::uint64_t(v), Var::Int64); }
Var u32(std::uint64_t v) { return Var(v, Var::UInt32); }
Var u64(std::uint64_t v) { return Var(v, Var::UInt64); }
Var dbl(double v) { return Var::fromDouble(v); }

void expectVar(const Var& expected, const Var& actual)
{
    EXPECT_EQ(Var::typeName(expected.type), std::string(Var::typeName(actual.type)));
    if (expected.isFloating())
        EXPECT_DOUBLE_EQ(expected.toDouble(), actual.toDouble());
    else
        EXPECT_EQ(expected.payload, actual.payload);
}

TEST(Var, ConversionWrapsAndSignExtends)
{
    struct Case
    {
        const char* name;
        Var from;
        std::uint32_t target;
        Var expected;
    } cases[] = {
        {"same type brings a payload back into it", Var(300, Var::UInt8), Var::UInt8, u8(44)},
        {"uint16 70000 to uint8", Var(70000, Var::UInt16), Var::UInt8, u8(0x70)},
        {"int32 -1 to uint16", i32(-1), Var::UInt16, Var(0xFFFF, Var::UInt16)},
        {"uint16 0xFFFF to int16", Var(0xFFFF, Var::UInt16), Var::Int16, i16(-1)},
        {"uint32 to int24 sign-extends bit 23", u32(0x800000), Var::Int24, Var(std::uint64_t(-8388608), Var::Int24)},
        {"double -1.9 to uint8 truncates then wraps", dbl(-1.9), Var::UInt8, u8(255)},
        {"double 1e30 to int64 saturates", dbl(1e30), Var::Int64, i64(std::numeric_limits<std::int64_t>::max())},
        {"NaN to int32 gives 0", dbl(std::nan("")), Var::Int32, i32(0)},
        {"double to uint64", dbl(1e19), Var::UInt64, u64(10000000000000000000ull)},
        {"int8 -3 to double", Var(std::uint64_t(-3), Var::Int8), Var::Double, dbl(-3.0)},
        {"uint64 top bit to double stays unsigned", u64(1ull << 63), Var::Double, dbl(9223372036854775808.0)},
        {"float to double widens", Var::fromFloat(0.5f), Var::Double, dbl(0.5)},
        {"int32 to float", i32(-7), Var::Float, Var::fromFloat(-7.0f)},
        {"bool from payload", u32(0x100), Var::Bool, Var(1, Var::Bool)},
        {"double to cc16 keeps the low 32 bits", dbl(70000.7), Var::Comm16, Var(70000, Var::Comm16)},
        {"to half does nothing", i32(5), Var::Half, i32(5)},
        {"undefined stays undefined", Var(), Var::Int32, Var()},
        {"to undefined keeps the payload", i32(9), Var::Undefined, Var(9, Var::Undefined)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectVar(c.expected, c.from.converted(c.target));
    }
}

TEST(Var, ArithmeticKeepsTheLeftTypeOrGoesFloating)
{
    // No wrap in arithmetic: the payload may exceed the type until it is converted.
    const Var sum = u8(200) + u8(100);
    EXPECT_EQ(sum.type, Var::UInt8);
    EXPECT_EQ(sum.payload, 300u);
    EXPECT_EQ(sum.converted(Var::UInt8).payload, 44u);

    expectVar(dbl(2.5), i32(5) / dbl(2.0));
    expectVar(Var::fromFloat(1.5f), i32(3) * Var::fromFloat(0.5f));
    expectVar(dbl(1.5), dbl(3.0) * Var::fromFloat(0.5f));
    expectVar(Var::fromFloat(7.0f), Var::fromFloat(3.5f) * i32(2));
    expectVar(u32(0xFFFFFFFF / 2), u32(0xFFFFFFFF) / i32(2));          // unsigned unless both signed
    expectVar(i32(-3), i32(-7) / i32(2));                              // truncation toward zero
    expectVar(Var(std::uint64_t(-7) / 2, Var::Int32), i32(-7) / u32(2)); // mixed: unsigned
    expectVar(Var(0x10, Var::UInt16), Var(0x0F, Var::Comm16) + u8(1)); // cc reads as its unsigned type
    expectVar(i32(0), i32(5) / i32(0));                                // no trap on a zero divisor
    expectVar(i64(std::numeric_limits<std::int64_t>::min()), i64(std::numeric_limits<std::int64_t>::min()) / i64(-1));
}

TEST(Var, ComparisonRules)
{
    struct Case
    {
        const char* name;
        Var a;
        Var b;
        bool equal;
        bool less;
        bool greater;
    } cases[] = {
        {"int16 -1 below uint32 1", i16(-1), u32(1), false, true, false},
        {"uint64 2^63 above int64 1", u64(1ull << 63), i64(1), false, false, true},
        {"int8 -1 equals int64 -1", Var(std::uint64_t(-1), Var::Int8), i64(-1), true, false, false},
        {"uint32 max is not int32 -1", u32(0xFFFFFFFF), i32(-1), false, false, true},
        {"int32 2 equals double 2", i32(2), dbl(2.0), true, false, false},
        {"NaN is nothing", dbl(std::nan("")), dbl(std::nan("")), false, false, false},
        {"cc16 equals uint16 of the same address", Var(0x123, Var::Comm16), Var(0x123, Var::UInt16), true, false, false},
        {"cc16 differs from a 32-bit value", Var(0x123, Var::Comm16), u32(0x123), false, false, false},
        {"both unsigned compare unsigned", u64(~0ull), u32(1), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a == c.b);
        EXPECT_EQ(c.less, c.a < c.b);
        EXPECT_EQ(c.greater, c.a > c.b);
        EXPECT_EQ(c.equal || c.less, c.a <= c.b);
        EXPECT_EQ(c.equal || c.greater, c.a >= c.b);
    }
    EXPECT_TRUE(dbl(3.0) == 3);
}

TEST(Var, OffsetsSaturateAndNegationSignsUnsignedTypes)
{
    expectVar(Var::fromFloat(55.0f), [] { Var v = Var::fromFloat(50.0f); v.offsetBy(10); return v; }());
    expectVar(u8(255), [] { Var v = u8(250); v.offsetBy(10); return v; }());
    expectVar(u8(0), [] { Var v = u8(5); v.offsetBy(-10); return v; }());
    expectVar(i16(32767), [] { Var v = i16(32000); v.offsetBy(1000); return v; }());
    expectVar(Var(0x10, Var::Comm16), [] { Var v(0x10, Var::Comm16); v.offsetBy(3); return v; }());

    Var n = u8(5);
    n.negate();
    expectVar(Var(std::uint64_t(-5), Var::Int8), n);
    Var d = dbl(0.0);
    d.negate();
    EXPECT_TRUE(std::signbit(d.toDouble()));
    Var a = i32(-9);
    a.abs();
    expectVar(i32(9), a);

    Var s = i16(-16);
    s.shiftRight(2);
    expectVar(i16(-4), s);
    Var u = Var(0x8000, Var::UInt16);
    u.shiftBy(-15);
    expectVar(Var(1, Var::UInt16), u);
    u.shiftBy(70);
    EXPECT_EQ(u.payload, 0u);
}

TEST(Var, AbsDiffAndNarrowing)
{
    expectVar(dbl(1.5), i32(3).absDiff(dbl(1.5)));
    expectVar(u8(3), u8(5).absDiff(u8(8)));
    expectVar(i64(300), u8(5).absDiff(i16(-295)).converted(Var::Int64));
    EXPECT_EQ(Var::typeName(u8(5).absDiff(i16(-295)).type), std::string("uint64"));
    EXPECT_EQ(Var::typeName(i32(-1).absDiff(u64(5)).type), std::string("uint64"));
    EXPECT_EQ(u32(5).absDiff(i32(-3)).payload, 8u);

    Var whole = dbl(5.0);
    EXPECT_TRUE(whole.narrowToInteger());
    expectVar(i32(5), whole);
    Var big = dbl(5e9);
    EXPECT_TRUE(big.narrowToInteger());
    expectVar(i64(5000000000ll), big);
    Var half = dbl(0.5);
    EXPECT_FALSE(half.narrowToInteger());
    expectVar(dbl(0.5), half);
}

TEST(Var, InterpolationAndFraction)
{
    expectVar(i64(7), Var::interpolate(i64(10), i64(0), 0.25));
    expectVar(u64(0x7FFFFFFFFFFFFFFFull), Var::interpolate(u64(0), u64(~0ull), 0.5));
    expectVar(dbl(3.0), Var::interpolate(i32(0), dbl(10.0), 0.3));
    expectVar(i64(std::numeric_limits<std::int64_t>::max()),
              Var::interpolate(i64(0), i64(std::numeric_limits<std::int64_t>::max()), 4.0));
    EXPECT_EQ(Var::interpolate(i64(0), i64(8), std::nan("")).type, Var::Undefined);

    EXPECT_EQ(Var::fraction(i32(5), i32(0), i32(10)), 0.5);
    EXPECT_EQ(Var::fraction(i32(5), i32(3), i32(3)), 0.0);
    EXPECT_EQ(Var::fraction(u64(15), u64(10), u64(20)), 0.5);
    EXPECT_NEAR(Var::fraction(i64(0), i64(std::numeric_limits<std::int64_t>::min()),
                              i64(std::numeric_limits<std::int64_t>::max())),
                0.5, 1e-12);
}

TEST(Var, TextForms)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        Var expected;
    } parsed[] = {
        {"hex prefix", L"0x1F", u32(31)},
        {"dollar hex", L"$ff", u32(255)},
        {"h suffix", L"1Fh", u32(31)},
        {"binary", L"0b101", u32(5)},
        {"letter b binary", L"b11", u32(3)},
        {"hex beyond 32 bits", L"0x100000000", u64(0x100000000ull)},
        {"above 2^48", L"300000000000000", u64(300000000000000ull)},
        {"below -(2^48 - 1)", L"-300000000000000", i64(-300000000000000ll)},
        {"small whole number is a double", L"5", dbl(5.0)},
        {"fraction", L"12.5", dbl(12.5)},
        {"tagged uint8", L"@1u:200", u8(200)},
        {"tagged int16", L"@2i:-5", i16(-5)},
        {"tagged double", L"@8f:2.25", dbl(2.25)},
        {"tagged letter x gives type 0", L"@4x:3", Var(3, Var::Undefined)},
        {"tagged bad size", L"@5u:3", Var()},
        {"tagged header too short", L"@1u", Var()},
        {"empty", L"", Var()},
        {"not a number", L"abc", Var()},
        {"bad hex digits", L"0xZZ", Var()},
    };
    for (const auto& c : parsed) {
        SCOPED_TRACE(c.name);
        expectVar(c.expected, Var::fromString(c.text));
    }

    EXPECT_EQ(i16(-5).toTaggedText(), L"@2i:-5");
    EXPECT_EQ(Var(1, Var::Bool).toTaggedText(), L"@1u:1");
    EXPECT_EQ(Var().toTaggedText(), L"@0u:undefined");
    EXPECT_EQ(dbl(12.5).toString(), L"12.5");
    EXPECT_EQ(u64(~0ull).toString(), L"18446744073709551615");
    EXPECT_EQ(i32(-2).toString(), L"-2");
    EXPECT_EQ(Var(0xAB, Var::UInt16).toText(16), L"00AB");
    EXPECT_EQ(Var(5, Var::UInt8).toText(2), L"00000101");
    EXPECT_EQ(i16(-1).toText(16), L"FFFF");
    EXPECT_EQ(u8(5).toText(8), L"");
    EXPECT_EQ(dbl(2.0).format('f', 2), L"2.00");

    // Round trip of every tagged form.
    for (const Var& v : {u8(200), i16(-5), i32(-100000), u64(~0ull), dbl(-0.125), Var::fromFloat(3.5f)}) {
        SCOPED_TRACE(v.toTaggedText().ToStdString());
        expectVar(v, Var::fromString(v.toTaggedText()));
    }

    bool ok = false;
    expectVar(Var(0xFF, Var::Int8), Var::parseValueText(L"0xFF", Var::Int8, &ok)); // radix texts stay unsigned
    EXPECT_TRUE(ok);
    expectVar(i32(-12), Var::parseValueText(L"-12", Var::Int32, &ok));
    EXPECT_TRUE(ok);
    Var::parseValueText(L"-12", Var::UInt32, &ok);
    EXPECT_FALSE(ok);
    Var::parseValueText(L"x", Var::Double, &ok);
    EXPECT_FALSE(ok);
}

TEST(Var, LimitsCodecIndexesAndVariants)
{
    expectVar(Var(0xFFFFFF, Var::UInt24), Var::maximumOf(Var::UInt24));
    expectVar(Var(std::uint64_t(-8388608), Var::Int24), Var::minimumOf(Var::Int24));
    expectVar(Var(1, Var::Bool), Var::maximumOf(Var::Bool));
    expectVar(Var(0xFFFFFFFF, Var::Comm32), Var::maximumOf(Var::Comm32));
    EXPECT_EQ(Var::maximumOf(Var::Float).toFloat(), std::numeric_limits<float>::max());
    EXPECT_EQ(Var::minimumOf(Var::Double).toDouble(), -std::numeric_limits<double>::max());
    expectVar(Var(0, 0x77), Var::maximumOf(0x77));
    EXPECT_EQ(Var::typeName(0x77), std::string("error"));

    for (std::uint32_t t : {Var::Double, Var::Float, Var::UInt32, Var::Int32, Var::UInt16, Var::Int16, Var::UInt64,
                            Var::Int64, Var::UInt24, Var::Int24, Var::Comm16, Var::Comm24, Var::Comm32}) {
        for (bool flag : {false, true}) {
            std::uint32_t back = 0;
            bool backFlag = !flag;
            Var::codecType(Var::codecIndex(t, flag), back, backFlag);
            EXPECT_EQ(t, back);
            EXPECT_EQ(flag, backFlag);
        }
    }
    EXPECT_EQ(Var::codecIndex(Var::Double, true), 33);
    EXPECT_EQ(Var::codecIndex(Var::Comm16, false), 27);
    EXPECT_EQ(Var::codecIndex(Var::Half, false), 255);
    std::uint32_t t = 1;
    bool f = true;
    Var::codecType(14, t, f);
    EXPECT_EQ(t, 0u);
    EXPECT_FALSE(f);

    EXPECT_EQ(Var(std::uint64_t(-3), Var::Int24).toVariant().toInt(), -3);
    expectVar(u32(0xFFFFFFFD), Var::fromVariant(orvo::Variant(std::int32_t(-3))));
    expectVar(Var(1, Var::Bool), Var::fromVariant(orvo::Variant(true)));
    EXPECT_EQ(Var::fromVariant(orvo::Variant(orvo::String(L"x"))).type, Var::Undefined);

    EXPECT_TRUE(Var().isNaN());
    EXPECT_FALSE(i32(0).isNaN());
    EXPECT_FALSE(dbl(INFINITY).isFinite());
    EXPECT_TRUE(i64(-0xFFFFFFFFFFFEll).fitsIn48Bits());
    EXPECT_FALSE(u64(0xFFFFFFFFFFFFull).fitsIn48Bits());
}

} // namespace
