#include "orvo/orvocom_var.h"

#include <cmath>

#include <gtest/gtest.h>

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
        {Var(0xFFFB, Var::Int16), "-5"}, // not sign-extended in the payload
        {Var(0xFFFF, Var::UInt16), "65535"},
        {Var(~0ull, Var::UInt64), "18446744073709551615"},
        {Var(1ull << 63, Var::Int64), "-9223372036854775808"},
        {Var(1, Var::Bool), "1"},
        {Var::fromDouble(2.5), "2.5"},
        {Var::fromDouble(3.0), "3"},
        {Var::fromDouble(-0.125), "-0.125"},
        {Var::fromFloat(0.1f), "0.1000000015"},
        {Var(0x3C00, Var::Half), "1"},
        {Var(), ""},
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
