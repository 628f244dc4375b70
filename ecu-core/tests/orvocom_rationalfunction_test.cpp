#include "orvocom/orvocom_rationalfunction.h"

#include <gtest/gtest.h>

namespace {

using orvocom::RationalFunction;
using orvocom::Var;

Var i32(std::int32_t v)
{
    return Var(std::uint64_t(std::int64_t(v)), Var::Int32);
}

TEST(RationalFunction, ScalingTexts)
{
    struct Line
    {
        Var m;
        Var b;
        const char* text;
    };
    const Line lines[] = {
        {i32(2), i32(0), "2 * x"},
        {i32(2), i32(-3), "2 * x - 3"},
        {i32(2), i32(3), "2 * x + 3"},
        {i32(0), i32(5), "5"},
        {i32(1), i32(0), "1 * x"},
        {Var::fromDouble(0.5), Var::fromDouble(-1.25), "0.5 * x - 1.25"},
        {Var::fromDouble(0.0), Var::fromDouble(2.0), "2"}, // a double zero is zero
        {Var(4, Var::UInt8), Var(0xFF, Var::UInt8), "4 * x + 255"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(RationalFunction::fromLinear(l.m, l.b).toText(), orvo::String(l.text));
    }

    RationalFunction f;
    EXPECT_TRUE(f.isIdentity());
    EXPECT_EQ(f.toText(), orvo::String("1 * x"));
    f.a = i32(2);
    f.b = i32(1);
    f.c = i32(3);
    f.d = i32(-4);
    EXPECT_FALSE(f.isIdentity());
    EXPECT_EQ(f.toText(), orvo::String("(2 * x + 1) / (3 * x - 4)"));
    f.a = i32(0);
    f.b = i32(5);
    f.c = i32(1);
    f.d = i32(2);
    EXPECT_EQ(f.toText(), orvo::String("5 / (1 * x + 2)"));
    f.c = i32(0);
    f.d = i32(4);
    EXPECT_EQ(f.toText(), orvo::String("5 / 4"));
    RationalFunction typed;
    typed.a = Var::fromDouble(1.0);
    EXPECT_TRUE(typed.isIdentity()) << "typed equality: 1.0 equals 1";
}

} // namespace
