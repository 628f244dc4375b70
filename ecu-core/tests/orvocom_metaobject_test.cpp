#include "orvocom/orvocom_metaobject.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_definition.h"

#include <gtest/gtest.h>

namespace {

using orvocom::Axes;
using orvocom::EcuDataRef;
using orvocom::Var;
using orvocom::test::Calibrated;
using orvocom::test::FixedAxis;
using orvocom::test::GridMap;

TEST(MetaObject, AxisPositionOfTheLiveInput)
{
    Calibrated c;
    c.calibration->writeBytes(EcuDataRef{0x20, 1, 1}, std::vector<std::uint8_t>{0}.data(), 0);
    orvocom::Parameter* live = c.add(std::make_unique<orvocom::Parameter>(nullptr, L"in", EcuDataRef{0x20, 1, 1}));
    live->setSigned(true);
    c.bind();
    auto setInput = [&](std::int8_t v) {
        c.calibration->writeBytes(EcuDataRef{0x20, 1, 1}, reinterpret_cast<const std::uint8_t*>(&v), 0);
    };
    struct Case
    {
        std::vector<double> points;
        std::int8_t input;
        double position;
    } cases[] = {
        {{0, 10, 20}, 15, 1.5}, {{0, 10, 20}, 25, 2.0}, {{0, 10, 20}, -5, 0.0}, {{0, 10, 20}, 0, 0.0},
        {{20, 10, 0}, 15, 0.5}, {{20, 10, 0}, 25, 0.0}, {{20, 10, 0}, -1, 2.0}, {{5, 5, 10}, 7, 0.0},
        {{0, 10, 10, 20}, 15, 2.5}, {{7}, 7, 0.0},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.input);
        GridMap map(c.kiv.get(), L"m");
        map.axes = {std::make_shared<FixedAxis>(cs.points, live)};
        setInput(cs.input);
        EXPECT_DOUBLE_EQ(map.getAxisPosition(0), cs.position);
    }
    GridMap noInput(c.kiv.get(), L"m");
    noInput.axes = {std::make_shared<FixedAxis>(std::vector<double>{0, 1})};
    EXPECT_EQ(noInput.getAxisPosition(0), 0.0);
    EXPECT_EQ(noInput.getAxisPosition(5), 0.0);
}

TEST(MetaObject, InterpolationBetweenElements)
{
    Calibrated c;
    auto table = std::make_unique<GridMap>(nullptr, L"t", EcuDataRef{0x1000, 1, 0});
    table->setShape({3});
    GridMap* t = c.add(std::move(table));
    c.poke(0x1000, {10, 20, 40});
    EXPECT_DOUBLE_EQ(t->interpolateAt(1.0), 20.0);
    EXPECT_DOUBLE_EQ(t->interpolateAt(1.5), 30.0);
    EXPECT_DOUBLE_EQ(t->interpolateAt(2.0), 40.0);
    EXPECT_DOUBLE_EQ(t->interpolateAt(-3.0), 10.0 + (20.0 - 10.0) * -3.0); // kept on the first segment

    auto grid = std::make_unique<GridMap>(nullptr, L"g", EcuDataRef{0x1100, 1, 0});
    grid->setShape({2, 2});
    GridMap* g = c.add(std::move(grid));
    c.poke(0x1100, {0, 10, 20, 40});
    EXPECT_DOUBLE_EQ(g->interpolateAt(0.5, 0.5), (0 + 10 + 20 + 40) / 4.0);
    EXPECT_DOUBLE_EQ(g->interpolateAt(1.0, 1.0), 40.0);
    EXPECT_DOUBLE_EQ(g->interpolateAt(0.0, 1.0), 10.0);
}

TEST(MetaObject, RootDefaultsAndTheWholeByteRange)
{
    FixedAxis axis({1, 2});
    EXPECT_EQ(axis.getName(), axis.getDisplayName());
    EXPECT_EQ(axis.getByteSize(), 2u); // two elements of the default one-byte code, no padding
    EXPECT_FALSE(axis.getComCode().hasAddress());
    EXPECT_EQ(axis.getMultiplier().toDouble(), 1.0);
    EXPECT_EQ(axis.getResolution(Var(), Axes::empty()).payload, 1u);
    EXPECT_EQ(axis.stepReal(Var::fromDouble(50), 10, Axes::empty()).toDouble(), 55.0);
    EXPECT_TRUE(axis.isMonotonic());
    Var lo, hi;
    axis.getDefaultViewRange(&lo, &hi);
    EXPECT_TRUE(lo.isUndefined());

    Calibrated c;
    auto map = std::make_unique<GridMap>(nullptr, L"m", EcuDataRef{0x1000, 2, 0});
    map->setShape({4, 5});
    map->setElementPadding(2);
    GridMap* m = c.add(std::move(map));
    EXPECT_EQ(m->getByteSize(), 78u);
    EXPECT_EQ(m->getAddressRange(), (EcuDataRef{0x1000, 78, 0}));
    EXPECT_TRUE(m->isInCalibrationRegion());
    EXPECT_FALSE(m->hasVariableSize());
}

} // namespace
