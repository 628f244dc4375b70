#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_linearscale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using orvocom::LinearScale;
using orvocom::Var;

Var d(double v)
{
    return Var::fromDouble(v);
}

TEST(LinearScale, IdentityIsExact)
{
    struct Case {
        const char* name;
        LinearScale scale;
        bool identity;
    };
    const Case cases[] = {
        {"uint32 one and zero", {Var(1, Var::UInt32), Var(0, Var::UInt32)}, true},
        {"double one and zero", {d(1.0), d(0.0)}, true},
        {"float one", {Var::fromFloat(1.0f), d(0.0)}, true},
        {"negative zero offset", {d(1.0), d(-0.0)}, false},
        {"int32 two", {Var(2, Var::Int32), Var(0, Var::UInt32)}, false},
        {"NaN factor", {d(std::numeric_limits<double>::quiet_NaN()), d(0.0)}, false},
        {"one in the high word", {Var(0x100000001ull, Var::UInt64), Var(0, Var::UInt32)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.scale.isIdentity(), c.identity);
    }
}

TEST(LinearScale, InverseUndoesTheScale)
{
    const LinearScale s(d(2.0), d(10.0));
    const LinearScale i = s.inverse();
    EXPECT_DOUBLE_EQ(orvocom::toDouble(i.multiplier), 0.5);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(i.offset), -5.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(s.applyInverse(d(30.0))), 10.0);
}

TEST(LinearScale, ZeroMultiplierInverseNeverDivides)
{
    const LinearScale i = LinearScale(Var(0, Var::UInt32), d(3.0)).inverse();
    EXPECT_EQ(i.multiplier.type, Var::Double);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(i.multiplier), 1.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(i.offset), -3.0);

    const LinearScale j = LinearScale(Var(0, Var::UInt32), Var(7, Var::UInt16)).inverse();
    EXPECT_EQ(j.multiplier.payload, 1u);
    EXPECT_EQ(j.multiplier.type, Var::UInt16);
    EXPECT_EQ(j.offset.type, Var::Int16);
    EXPECT_EQ(std::int64_t(j.offset.payload), -7);
}

TEST(LinearScale, ComposeAppliesOtherFirst)
{
    const LinearScale a(Var(2, Var::Int32), Var(1, Var::Int32));
    const LinearScale b(Var(3, Var::Int32), Var(4, Var::Int32));
    const LinearScale c = a.compose(b);
    EXPECT_EQ(std::int64_t(c.multiplier.payload), 6);
    EXPECT_EQ(std::int64_t(c.offset.payload), 9);
    const Var x(5, Var::Int32);
    EXPECT_EQ(c.apply(x).payload, a.apply(b.apply(x)).payload);
}

TEST(VarNegate, FlipsSignByType)
{
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::negate(d(2.5))), -2.5);
    EXPECT_TRUE(std::signbit(orvocom::toDouble(orvocom::negate(d(0.0)))));
    EXPECT_FLOAT_EQ(float(orvocom::toDouble(orvocom::negate(Var::fromFloat(1.5f)))), -1.5f);
    const Var n = orvocom::negate(Var(5, Var::UInt8));
    EXPECT_EQ(n.type, Var::Int8);
    EXPECT_EQ(std::int64_t(n.payload), -5);
}

} // namespace
