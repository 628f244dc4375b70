#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_limitscan.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using orvocom::Axes;
using orvocom::Var;

// Converts raw * factor(position); the element extremes are the converted raw range 0..100.
class Subject : public orvocom::LimitScanSubject
{
public:
    std::vector<std::int32_t> points;
    std::function<double(const Axes&)> factor;
    mutable int conversions = 0;
    mutable std::vector<Axes> visited;

    std::int32_t axisPointCount(std::int32_t axis, orvocom::ICalibration*) const override
    {
        return points.at(std::size_t(axis));
    }
    Var rawToReal(const Var& raw, const Axes& p, orvocom::ICalibration*) const override
    {
        ++conversions;
        visited.push_back(p);
        return Var::fromDouble(orvocom::toDouble(raw) * factor(p));
    }
    Var elementMaximumReal(const Axes& p, orvocom::ICalibration* c) const override
    {
        return rawToReal(Var(100, Var::UInt32), p, c);
    }
    Var elementMinimumReal(const Axes& p, orvocom::ICalibration* c) const override
    {
        return rawToReal(Var(1, Var::UInt32), p, c);
    }
};

TEST(LimitScan, RealLimitsOverEveryPosition)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> points;
        std::function<double(const Axes&)> factor;
        double smallest, largest;
        int conversions;
    };
    const Case cases[] = {
        {"table peak at 3", {8}, [](const Axes& p) { return p.index(0) == 3 ? 5.0 : 1.0; }, 1.0, 500.0, 16},
        {"map peak in first row", {4, 3}, [](const Axes& p) { return p.index(0) == 0 && p.index(1) == 2 ? 9.0 : 1.0; },
         1.0, 900.0, 24},
        {"map minimum in last row", {4, 3}, [](const Axes& p) { return p.index(0) == 3 ? 0.5 : 1.0; }, 0.5, 100.0, 24},
        {"negative factor", {3}, [](const Axes&) { return -2.0; }, -200.0, -2.0, 6},
        {"axis without points", {0}, [](const Axes&) { return 1.0; }, 1.0, 100.0, 2},
        {"16 x 16", {16, 16}, [](const Axes&) { return 1.0; }, 1.0, 100.0, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subject s;
        s.points = c.points;
        s.factor = c.factor;
        Axes position = Axes::ofCount(c.points.size());
        Var smallest, largest;
        orvocom::scanRealLimits(s, Var(1, Var::UInt32), Var(100, Var::UInt32), smallest, largest, 0, position,
                                std::int32_t(c.points.size()), nullptr);
        EXPECT_DOUBLE_EQ(orvocom::toDouble(smallest), c.smallest);
        EXPECT_DOUBLE_EQ(orvocom::toDouble(largest), c.largest);
        EXPECT_LE(orvocom::toDouble(smallest), orvocom::toDouble(largest));
        EXPECT_EQ(s.conversions, c.conversions);
    }
}

TEST(LimitScan, VisitsFirstAxisOutermost)
{
    Subject s;
    s.points = {2, 3};
    s.factor = [](const Axes&) { return 1.0; };
    Axes position = Axes::ofCount(2);
    orvocom::scanMaximumReal(s, 0, position, 2, nullptr);
    ASSERT_EQ(s.visited.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s.visited[k].index(0), std::int32_t(k / 3));
        EXPECT_EQ(s.visited[k].index(1), std::int32_t(k % 3));
    }
}

TEST(LimitScan, ElementExtremes)
{
    Subject s;
    s.points = {3, 2};
    s.factor = [](const Axes& p) { return 1.0 + p.index(0) - 2.0 * p.index(1); };
    Axes position = Axes::ofCount(2);
    // factor ranges from -1 (0,1) to 3 (2,0)
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::scanMaximumReal(s, 0, position, 2, nullptr)), 300.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::scanMinimumReal(s, 0, position, 2, nullptr)), -1.0);
}

TEST(LimitScan, PositionSmallerThanAxisCountIsNeverOverrun)
{
    Subject s;
    s.points = {2, 2, 2, 2};
    s.factor = [](const Axes& p) { return 1.0 + p.index(0); };
    Axes position = Axes::ofCount(3);
    Var smallest, largest;
    orvocom::scanRealLimits(s, Var(1, Var::UInt32), Var(100, Var::UInt32), smallest, largest, 0, position, 4, nullptr);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(largest), 200.0);
    EXPECT_EQ(position.count(), 3u);
}

TEST(LimitScan, UniformLimitsConvertOnceWithoutExchange)
{
    Subject s;
    s.points = {8};
    s.factor = [](const Axes& p) { return p.count() == 0 ? -1.0 : (p.index(0) == 3 ? 5.0 : 1.0); };
    Var smallest, largest;
    orvocom::realLimits(s, Var(1, Var::UInt32), Var(100, Var::UInt32), smallest, largest, true, 1, nullptr);
    EXPECT_EQ(s.conversions, 2);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(smallest), -1.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(largest), -100.0);
    orvocom::realLimits(s, Var(1, Var::UInt32), Var(100, Var::UInt32), smallest, largest, false, 1, nullptr);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(largest), 500.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::maximumReal(s, false, 1, nullptr)), 500.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::maximumReal(s, false, 0, nullptr)), -100.0);
    EXPECT_DOUBLE_EQ(orvocom::toDouble(orvocom::minimumReal(s, true, 1, nullptr)), -1.0);
}

} // namespace
