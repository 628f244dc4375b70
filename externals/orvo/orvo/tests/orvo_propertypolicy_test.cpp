#include "orvo/orvo_propertypolicy.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvo_propertypolicy_test {

TEST(PropertyPolicy, RoundingIsHalfAwayFromZero)
{
    EXPECT_EQ(2.0, orvo::roundToDecimals(1.5, 0));
    EXPECT_EQ(-2.0, orvo::roundToDecimals(-1.5, 0));
    EXPECT_DOUBLE_EQ(1.24, orvo::roundToDecimals(1.235, 2));
    EXPECT_EQ(1.2345, orvo::roundToDecimals(1.2345, -1));
}

TEST(PropertyPolicy, SignificantDecimals)
{
    EXPECT_EQ(2, orvo::significantDecimals(0.25));
    EXPECT_EQ(0, orvo::significantDecimals(3.0000000001));
    EXPECT_EQ(0, orvo::significantDecimals(0.0));
    EXPECT_EQ(1, orvo::significantDecimals(-7.5));
}

TEST(PropertyPolicy, RealText)
{
    struct Case
    {
        const char* name;
        double value;
        int decimals;
        int minDecimals;
        bool emptyNaN;
        const wchar_t* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"automatic", 1.0 / 3.0, -1, -1, false, L"0.333333"},
        {"automatic integer", 42.0, -1, -1, false, L"42"},
        {"fixed trims zeros", 1.5, 3, -1, false, L"1.5"},
        {"fixed trims point", 2.0, 2, -1, false, L"2"},
        {"fixed rounds", 2.346, 2, -1, false, L"2.35"},
        {"minimum decimals", 2.5, -1, 2, false, L"2.50"},
        {"minimum met", 2.125, 1, 2, false, L"2.1"},
        {"empty nan", nan, -1, -1, true, L""},
        {"shown nan", nan, -1, -1, false, L"nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::RealPropertyPolicy p(2, 0.0, c.decimals);
        p.minDecimals = c.minDecimals;
        p.emptyNaN = c.emptyNaN;
        EXPECT_EQ(orvo::String(c.text), p.toText(c.value));
    }
}

TEST(PropertyPolicy, RealInput)
{
    orvo::RealPropertyPolicy p(2, 0.0, 1);
    double v = 9.0;
    EXPECT_TRUE(p.fromText(L" 2.25 ", v));
    EXPECT_EQ(2.3, v);
    EXPECT_FALSE(p.fromText(L"abc", v));
    EXPECT_EQ(2.3, v);
    EXPECT_FALSE(p.fromText(L"", v));
    p.emptyNaN = true;
    EXPECT_TRUE(p.fromText(L"", v));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(p.fromVariant(orvo::Variant(std::int32_t(-3)), v));
    EXPECT_EQ(-3.0, v);
    EXPECT_FALSE(p.isDefaultValue(std::numeric_limits<double>::quiet_NaN()));
}

TEST(PropertyPolicy, IntegerAndBoolInput)
{
    orvo::UnsignedIntPolicy u;
    std::uint32_t n = 5;
    EXPECT_FALSE(u.fromText(L"-1", n));
    EXPECT_FALSE(u.fromText(L"4294967296", n));
    EXPECT_TRUE(u.fromText(L"4294967295", n));
    EXPECT_EQ(4294967295u, n);
    orvo::IntPolicy i;
    std::int32_t s = 0;
    EXPECT_TRUE(i.fromText(L"-12", s));
    EXPECT_EQ(-12, s);
    EXPECT_FALSE(i.fromText(L"12x", s));

    orvo::BoolPropertyPolicy b;
    bool v = false;
    EXPECT_TRUE(b.fromText(L"yes", v));
    EXPECT_TRUE(v);
    EXPECT_FALSE(b.fromText(L"perhaps", v));
    EXPECT_TRUE(v);
    EXPECT_EQ(orvo::String(L"No"), b.toText(false));
}

} // namespace orvo_propertypolicy_test
