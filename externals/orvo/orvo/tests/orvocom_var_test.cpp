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

} // namespace
