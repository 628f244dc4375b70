#include "orvo/orvo_units_unitid.h"

#include "orvo/orvo_units_unitconversion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orvo::String;
using orvo::units::UnitConversion;
using orvo::units::UnitID;

TEST(UnitIdTest, ParsesEveryShapeOfText)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* quantity;
        const char* unit;
        const char* variant;
        bool roundTrips;
    };
    const Case cases[] = {
        {"bare unit", "km/h", "", "km/h", "", true},
        {"quantity and unit", "speed:km/h", "speed", "km/h", "", true},
        {"with variant", "speed:km/h:gps", "speed", "km/h", "gps", true},
        {"four parts", "a:b:c:d", "a", "b", "c:d", true},
        {"ends in first colon", "speed:", "speed", "", "", true},
        {"empty quantity with variant", ":km/h:v", "", "km/h", "v", true},
        {"empty text", "", "", "", "", true},
        {"empty unit and variant", "q::", "q", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UnitID id{String(c.text)};
        EXPECT_EQ(String(c.quantity), id.quantity);
        EXPECT_EQ(String(c.unit), id.unit);
        EXPECT_EQ(String(c.variant), id.variant);
        if (c.roundTrips) {
            EXPECT_EQ(String(c.text), id.toString());
        }
    }
}

TEST(UnitIdTest, PrintsQuantityOnlyWhenNeeded)
{
    EXPECT_EQ(String("km/h"), UnitID("km/h", "").toString());
    EXPECT_EQ(String("speed:km/h"), UnitID("km/h", "speed").toString());
    UnitID v("km/h", "");
    v.variant = "x";
    EXPECT_EQ(String(":km/h:x"), v.toString());
}

TEST(UnitIdTest, EqualityIsExactOverAllThreeFields)
{
    EXPECT_NE(UnitID("km/h", "speed"), UnitID("km/h", ""));
    EXPECT_NE(UnitID("KM/H", "speed"), UnitID("km/h", "speed"));
    EXPECT_EQ(UnitID(String("speed:km/h")), UnitID("km/h", "speed"));
    UnitID a(String("speed:km/h:v"));
    EXPECT_NE(a, UnitID("km/h", "speed"));
    EXPECT_EQ(a, a);
}

TEST(UnitConversionTest, InverseComposeAndIdentityShortCuts)
{
    const UnitConversion c{2, 10};
    EXPECT_EQ((UnitConversion{0.5, -5}), c.inverse());
    EXPECT_EQ(UnitConversion{}, UnitConversion{}.inverse());
    // A zero factor is taken as 1 instead of dividing by zero.
    EXPECT_EQ((UnitConversion{1, -3}), (UnitConversion{0, 3}).inverse());

    // Identity short-cuts keep the other operand bit for bit.
    const UnitConversion odd{0.1 + 0.2, -0.0};
    const UnitConversion left = UnitConversion::compose(UnitConversion{}, odd);
    const UnitConversion right = UnitConversion::compose(odd, UnitConversion{});
    EXPECT_EQ(0, std::memcmp(&left, &odd, sizeof odd));
    EXPECT_EQ(0, std::memcmp(&right, &odd, sizeof odd));

    // compose(a, b) applies b first.
    const UnitConversion a{3, 1}, b{2, 10};
    const UnitConversion ab = UnitConversion::compose(a, b);
    EXPECT_DOUBLE_EQ(a.apply(b.apply(7)), ab.apply(7));
    EXPECT_DOUBLE_EQ(7, UnitConversion::composeInverse(b, b).apply(7));
}

} // namespace
