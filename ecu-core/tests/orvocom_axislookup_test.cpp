// Breakpoints from each source, and the site of a live value on 1-D and 2-D objects checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_axislookup.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom_test_calibrated.h"

namespace {

using orvocom::Axes;
using orvocom::Axis;
using orvocom::EcuDataRef;
using orvocom::Var;
using orvocom::test::Calibrated;

Var dbl(double v) { return Var::fromDouble(v); }

std::vector<double> breakpoints(const Axis& axis)
{
    std::vector<double> out;
    for (std::int32_t i = 0; i < axis.getElementCount(); ++i)
        out.push_back(axis.readReal(Axes{i}, nullptr).toDouble());
    return out;
}

// One-byte table at the address with these values, its axis a fixed list of as many points;
// fractional, so that its values are doubles, unless whole values are asked for.
orvocom::Table* addTable(Calibrated& c, const wchar_t* name, std::uint32_t address, std::vector<std::uint8_t> values,
                         bool fractional = true)
{
    auto owned = std::make_unique<orvocom::Table>(nullptr, name, EcuDataRef{address, 1, 0});
    owned->setFractional(fractional);
    std::vector<Var> list;
    for (std::size_t i = 0; i < values.size(); ++i)
        list.push_back(dbl(double(i)));
    owned->axis().setFixedValues(list);
    orvocom::Table* t = c.add(std::move(owned));
    c.poke(address, values);
    return t;
}

orvocom::Option* addAxisOption(Calibrated& c, const wchar_t* name, std::uint32_t address, std::uint8_t value)
{
    orvocom::Option* o = c.add(std::make_unique<orvocom::Option>(nullptr, name, EcuDataRef{address, 1, 0}));
    c.poke(address, {value});
    return o;
}

TEST(Axis, BreakpointsComeFromTablesOptionsFixedStepsAndLists)
{
    Calibrated c;
    addTable(c, L"rpm axis", 0x1000, {8, 16, 32, 64, 128});
    addAxisOption(c, L"start", 0x1100, 100); // option 0
    addAxisOption(c, L"step", 0x1101, 25);   // option 1
    addAxisOption(c, L"count", 0x1102, 3);   // option 2

    Axis fixedStep(c.kiv.get());
    fixedStep.setPointCount(4);
    fixedStep.setFixedStart(dbl(-10));
    fixedStep.setFixedStep(dbl(2.5));

    Axis zeroStep(c.kiv.get()); // a step of all zero bits counts as 1.0
    zeroStep.setPointCount(3);
    zeroStep.setFixedStep(dbl(0.0));

    Axis list(c.kiv.get());
    list.setFixedValues({dbl(1), dbl(4), dbl(9)});

    Axis fromTable(c.kiv.get());
    fromTable.setSourceMode(Axis::TableMode);
    fromTable.setSourceIndex(0);
    fromTable.setPointCount(4); // at most the stored count, though the table has five

    Axis missingTable(c.kiv.get()); // falls back to computed breakpoints
    missingTable.setSourceMode(Axis::TableMode);
    missingTable.setSourceIndex(7);
    missingTable.setPointCount(2);

    Axis fromOptions(c.kiv.get());
    fromOptions.setSourceFlags(Axis::FlagEncoding | Axis::CountFromOptionFlag | Axis::StartFromOptionFlag |
                               Axis::StepFromOptionFlag);
    fromOptions.setPointCount(2); // the count option's index
    fromOptions.setStartValue(Var::fromInt32(0));
    fromOptions.setStepValue(Var::fromInt32(1));

    struct Case
    {
        const char* name;
        const Axis* axis;
        std::vector<double> expected;
    } cases[] = {
        {"fixed start and step", &fixedStep, {-10, -7.5, -5, -2.5}},
        {"zero step", &zeroStep, {0, 1, 2}},
        {"fixed list", &list, {1, 4, 9}},
        {"table", &fromTable, {8, 16, 32, 64}},
        {"missing table", &missingTable, {0, 1}},
        {"options", &fromOptions, {100, 125, 150}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(breakpoints(*k.axis), k.expected);
    }
    EXPECT_TRUE(list.readRaw(Axes{3}, nullptr).isUndefined());

    // Writing breakpoint 2 of the option axis writes the step option with (value - start) / 2.
    EXPECT_TRUE(fromOptions.writeReal(dbl(160), Axes{2}, 0));
    EXPECT_EQ(c.peek(0x1101, 1)[0], 30);
    EXPECT_EQ(breakpoints(fromOptions), (std::vector<double>{100, 130, 160}));
}

struct Site
{
    double input;
    std::int32_t index;
    double fraction;
};

void expectSites(const char* what, const std::vector<Site>& sites, auto find)
{
    for (const Site& s : sites) {
        SCOPED_TRACE(testing::Message() << what << " at " << s.input);
        std::int32_t index = -7;
        double fraction = 9.0;
        EXPECT_TRUE(find(dbl(s.input), index, fraction));
        EXPECT_EQ(index, s.index);
        EXPECT_NEAR(fraction, s.fraction, 1e-12);
    }
}

TEST(AxisLookup, SiteAmongTheValuesOfATable)
{
    Calibrated c;
    orvocom::Table* rising = addTable(c, L"rising", 0x1000, {0, 10, 20});
    orvocom::Table* repeated = addTable(c, L"repeated", 0x1010, {0, 10, 10, 20});
    orvocom::Table* flatEnd = addTable(c, L"flat end", 0x1020, {0, 10, 10});
    orvocom::Table* falling = addTable(c, L"falling", 0x1030, {20, 10, 0});
    orvocom::Table* single = addTable(c, L"single", 0x1040, {5});
    orvocom::Table* whole = addTable(c, L"whole", 0x1060, {0, 10, 20}, false);

    auto in = [](const orvocom::Table* t) {
        return [t](const Var& x, std::int32_t& i, double& f) { return orvocom::findSiteInValues(*t, x, i, f); };
    };
    expectSites("rising",
                {{15, 2, -0.5}, {14, 1, 0.4}, {16, 2, -0.4}, {10, 1, 0.0}, {0, 0, 0.0}, {20, 2, 0.0},
                 // beyond the last value: up to +0.5 over half an interval, then held
                 {25, 2, 0.5}, {24, 2, 0.4}, {1000, 2, 0.5},
                 // below the first: down to -0.5 over half an interval, then held
                 {-3, 0, -0.3}, {-5, 0, -0.5}, {-30, 0, -0.5}},
                in(rising));
    // A repeated value is found at its first place; the empty interval is stepped over.
    expectSites("repeated", {{10, 1, 0.0}, {12, 2, 0.2}, {17, 3, -0.3}, {9, 1, -0.1}}, in(repeated));
    // Equal last values make an empty interval beyond the end: the last point, a half step off.
    expectSites("flat end", {{11, 2, 0.5}, {10, 1, 0.0}}, in(flatEnd));
    // Falling values mean nothing to the search, but it ends: below the first value a bound,
    // above it the far end with the fraction of the reversed last interval (25 from 0 over -10).
    expectSites("falling", {{5, 0, -0.5}, {25, 2, -2.5}}, in(falling));
    // Exactly the first value (same type and bits) is that point, not the virtual interval.
    std::int32_t at = -1;
    double off = 1.0;
    EXPECT_TRUE(orvocom::findSiteInValues(*falling, falling->readReal(Axes{0}, nullptr), at, off));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(off, 0.0);
    expectSites("single", {{5, 0, 0.0}, {6, 0, 0.5}, {4, 0, -0.5}}, in(single));
    // Unsigned values: the virtual value below the first is negative and must not wrap.
    expectSites("whole", {{-3, 0, -0.3}, {-30, 0, -0.5}, {14, 1, 0.4}, {25, 2, 0.5}}, in(whole));

    orvocom::Table empty(c.kiv.get(), L"empty", EcuDataRef{0x1050, 1, 0});
    std::int32_t index = 3;
    double fraction = 1.0;
    EXPECT_FALSE(orvocom::findSiteInValues(empty, dbl(1), index, fraction));
    EXPECT_EQ(index, -1);
}

TEST(AxisLookup, SiteOnAComputedAxis)
{
    Calibrated c;
    Axis axis(c.kiv.get());
    axis.setPointCount(16);
    axis.setFixedStart(dbl(500));
    axis.setFixedStep(dbl(500));
    auto on = [&axis](const Var& x, std::int32_t& i, double& f) { return orvocom::findSiteOnAxis(axis, x, i, f); };
    expectSites("computed",
                {{1000, 1, 0.0}, {1200, 1, 0.4}, {1250, 2, -0.5}, {1300, 2, -0.4}, {8000, 15, 0.0},
                 {8125, 15, 0.25}, {8400, 15, 0.25}, {300, 0, -0.25}, {400, 0, -0.2}, {-5000, 0, -0.25}},
                on);

    // A step option of zero: no site.
    addAxisOption(c, L"zero", 0x1100, 0);
    Axis zero(c.kiv.get());
    zero.setSourceFlags(Axis::FlagEncoding | Axis::StepFromOptionFlag);
    zero.setPointCount(4);
    zero.setStepValue(Var::fromInt32(0));
    expectSites("zero step", {{3, -1, 0.0}},
                [&zero](const Var& x, std::int32_t& i, double& f) { return orvocom::findSiteOnAxis(zero, x, i, f); });

    // A table-sourced axis searches the table's values; without the table there is no site.
    addTable(c, L"load", 0x1000, {0, 10, 20});
    Axis fromTable(c.kiv.get());
    fromTable.setSourceMode(Axis::TableMode);
    fromTable.setSourceIndex(0);
    fromTable.setPointCount(3);
    expectSites("table", {{14, 1, 0.4}}, [&fromTable](const Var& x, std::int32_t& i, double& f) {
        return orvocom::findSiteOnAxis(fromTable, x, i, f);
    });
    fromTable.setSourceIndex(5);
    std::int32_t index = 4;
    double fraction = 0.125;
    EXPECT_FALSE(orvocom::findSiteOnAxis(fromTable, dbl(14), index, fraction));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(fraction, 0.125);
}

// A 3 x 2 map of bytes (the last axis fastest): row y = 0 holds 0, 10, 20 along x.
struct MapFixture
{
    MapFixture()
    {
        auto owned = std::make_unique<orvocom::Map>(nullptr, L"ign", EcuDataRef{0x1000, 1, 0});
        owned->xAxis().setFixedValues({dbl(1000), dbl(2000), dbl(3000)});
        owned->yAxis().setFixedValues({dbl(0), dbl(50)});
        map = c.add(std::move(owned));
        c.poke(0x1000, {0, 40, 10, 50, 20, 60});
    }
    Calibrated c;
    orvocom::Map* map = nullptr;
};

TEST(AxisLookup, SiteAlongAnAxisOfAMapReadsItsFirstRowAndColumn)
{
    MapFixture f;
    auto along = [&f](std::int32_t a) {
        return [&f, a](const Var& x, std::int32_t& i, double& fr) {
            return orvocom::findSiteAlongAxis(a, *f.map, x, i, fr);
        };
    };
    // Below the virtual value under the first point the fraction is 0, not -0.5 as in a table.
    expectSites("x", {{14, 1, 0.4}, {15, 2, -0.5}, {25, 2, 0.5}, {-3, 0, -0.3}, {-30, 0, 0.0}, {20, 2, 0.0}},
                along(0));
    expectSites("y", {{10, 0, 0.25}, {30, 1, -0.25}}, along(1));

    std::int32_t index = 5;
    double fraction = 0.5;
    EXPECT_FALSE(orvocom::findSiteAlongAxis(2, *f.map, dbl(1), index, fraction));
    EXPECT_EQ(index, 5);
}

TEST(AxisLookup, SitesGiveTheBilinearWeightsOfAMap)
{
    MapFixture f;
    // A list axis is searched by its stored start and step, not its values: computed axes with
    // the map's breakpoints place the live point 2300 rpm, load 10.
    Axis rpm(f.c.kiv.get());
    rpm.setPointCount(3);
    rpm.setFixedStart(dbl(1000));
    rpm.setFixedStep(dbl(1000));
    Axis load(f.c.kiv.get());
    load.setPointCount(2);
    load.setFixedStep(dbl(50));
    std::int32_t xi = 0, yi = 0;
    double xf = 0, yf = 0;
    ASSERT_TRUE(orvocom::findSiteOnAxis(rpm, dbl(2300), xi, xf));
    ASSERT_TRUE(orvocom::findSiteOnAxis(load, dbl(10), yi, yf));
    EXPECT_EQ(xi, 1);
    EXPECT_NEAR(xf, 0.3, 1e-12);
    EXPECT_EQ(yi, 0);
    EXPECT_NEAR(yf, 0.2, 1e-12);
    // Cells (x, y): (1,0) = 10, (2,0) = 20, (1,1) = 50, (2,1) = 60.
    // 0.7 x 0.8 x 10 + 0.3 x 0.8 x 20 + 0.7 x 0.2 x 50 + 0.3 x 0.2 x 60 = 5.6 + 4.8 + 7 + 3.6
    EXPECT_NEAR(f.map->interpolateAt(xi + xf, yi + yf), 21.0, 1e-9);
    // Outside the axis the site is held at its bound, and so is the interpolated value.
    ASSERT_TRUE(orvocom::findSiteOnAxis(rpm, dbl(9000), xi, xf));
    EXPECT_EQ(xi, 2);
    EXPECT_EQ(xf, 0.25);
}

TEST(AxisLookup, RawTwinsConvertThroughTheChannelAndNeedOne)
{
    MapFixture f;
    auto* channel = f.c.add(std::make_unique<orvocom::Parameter>(nullptr, L"rpm", EcuDataRef{0x1200, 2, 0}));
    channel->setMultiplier(dbl(10));
    Axis axis(f.c.kiv.get());
    axis.setPointCount(16);
    axis.setFixedStart(dbl(500));
    axis.setFixedStep(dbl(500));

    std::int32_t index = 3;
    double fraction = 0.5;
    EXPECT_FALSE(orvocom::findSiteOnAxisRaw(axis, Var(120, Var::UInt16), index, fraction));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(fraction, 0.0);
    index = 3;
    EXPECT_FALSE(orvocom::findSiteAlongAxisRaw(*f.map, 0, Var(1, Var::UInt8), index, fraction));
    EXPECT_EQ(index, -1);
    index = 3;
    EXPECT_FALSE(orvocom::findSiteInValuesRaw(*f.map, Var(1, Var::UInt8), index, fraction));
    EXPECT_EQ(index, -1);

    axis.setSourceIndex(channel->getIndex()); // the channel of a computed axis
    ASSERT_EQ(axis.getChannel(), channel);
    EXPECT_TRUE(orvocom::findSiteOnAxisRaw(axis, Var(120, Var::UInt16), index, fraction)); // 1200 rpm
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(fraction, 0.4, 1e-12);
}

} // namespace
