#include "orvo/orvo_gridaxis.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "orvo/orvo_gridgeometry.h"

namespace {

using namespace orvo::gui;

/// Every cell's position equals the running sum of the sizes, and every pixel of a cell maps
/// back to it (first, middle and last pixel), before the first and past the last too.
void expectConsistent(const GridAxis& axis, const std::vector<int>& sizes)
{
    ASSERT_EQ(axis.count(), int(sizes.size()));
    long long start = 0;
    for (int i = 0; i < int(sizes.size()); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(axis.position(i), start);
        ASSERT_EQ(int(axis.size(i)), sizes[std::size_t(i)]);
        const int end = int(start) + sizes[std::size_t(i)];
        if (end > start) {
            ASSERT_EQ(axis.indexAt(int(start)), i);
            ASSERT_EQ(axis.indexAt(int(start + end) / 2), i);
            ASSERT_EQ(axis.indexAt(end - 1), i);
        }
        start = end;
    }
    EXPECT_EQ(axis.totalSize(), start);
    EXPECT_EQ(axis.indexAt(-1), -1);
    EXPECT_EQ(axis.indexAt(int(start)), axis.count());
}

TEST(GridAxisFixed, PositionsHitsAndStretch)
{
    GridAxisFixed axis;
    axis.setCount(10);
    EXPECT_EQ(axis.position(3), 48);
    EXPECT_EQ(axis.indexAt(47), 2);
    EXPECT_EQ(axis.indexAt(48), 3);
    expectConsistent(axis, std::vector<int>(10, 16));

    axis.resize(5, 3.0f);
    EXPECT_FLOAT_EQ(axis.defaultSize(), 10.0f) << "every cell, at least the minimum";

    GridAxisFixed stretched;
    stretched.setCount(4);
    stretched.setStretch(true);
    stretched.setMinimumExtent(100);
    stretched.setMaximumExtent(300);
    stretched.setExtent(80);
    EXPECT_FLOAT_EQ(stretched.defaultSize(), 25.0f);
    stretched.setExtent(1000);
    EXPECT_FLOAT_EQ(stretched.defaultSize(), 75.0f);

    // A fractional size: the hit test agrees with the truncated positions at every pixel.
    GridAxisFixed fractional;
    fractional.setCount(7);
    fractional.setDefaultSize(2.5f);
    for (int p = 0; p < fractional.totalSize(); ++p) {
        SCOPED_TRACE(p);
        const int i = fractional.indexAt(p);
        EXPECT_LE(fractional.position(i), p);
        EXPECT_GT(fractional.position(i + 1), p);
    }
}

TEST(GridAxis, ExtentBoundsAndAutoVariableLength)
{
    GridAxisFixed fixed;
    GridAxisFixed bounded;
    bounded.setMinimumLength(5);
    bounded.setMaximumLength(50);
    GridAxisVariable variable;
    variable.setMinimumLength(5); // the base keeps no bounds
    GridAxisAutoVariable automatic;
    struct Case
    {
        const char* name;
        const GridAxis& axis;
        int minimum, maximum;
    };
    const Case cases[] = {
        {"fixed, as constructed", fixed, 0, 2147483647},
        {"fixed, bounds set", bounded, 5, 50},
        {"variable has none", variable, -1, -1},
        {"auto variable has none", automatic, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.axis.minimumLength(), c.minimum);
        EXPECT_EQ(c.axis.maximumLength(), c.maximum);
    }
    EXPECT_EQ(automatic.length(), 20);
    automatic.setCount(3);
    automatic.stretchTo(33);
    EXPECT_EQ(automatic.length(), 33);
}

TEST(GridAxisVariable, ResizeKeepsFollowingSizesAndShrinkingKeepsOldSizes)
{
    GridAxisVariable axis;
    axis.setCount(3);
    expectConsistent(axis, {120, 120, 120});
    EXPECT_TRUE(axis.resize(0, 50.0f));
    EXPECT_EQ(axis.position(1), 50);
    EXPECT_EQ(axis.position(2), 170);
    EXPECT_EQ(axis.totalSize(), 290);
    EXPECT_FALSE(axis.resize(3, 50.0f));

    axis.setCount(5);
    axis.resize(2, 30.0f);
    axis.resize(3, 40.0f);
    axis.resize(4, 50.0f);
    axis.setCount(2);
    EXPECT_EQ(axis.totalSize(), 170);
    axis.setCount(5);
    expectConsistent(axis, {50, 120, 30, 40, 50});

    EXPECT_FALSE(axis.isResizable(1));
    axis.setResizable(1, true);
    EXPECT_TRUE(axis.isResizable(1));
    EXPECT_FALSE(axis.isResizable(7));
    GridAxisVariableResize always;
    always.setCount(2);
    EXPECT_TRUE(always.isResizable(1));
}

TEST(GridAxisVariable, SizesFromListsAndDefaults)
{
    struct Case
    {
        const char* name;
        void (*apply)(GridAxisVariable&);
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"setSizes", [](GridAxisVariable& a) { const int s[] = {10, 20, 30, 99}; a.setSizes(s, 4); }, {10, 20, 30}},
        {"relative to the reference extent",
         [](GridAxisVariable& a) { const float w[] = {0.25f, 0.25f, 0.5f}; a.setRelativeSizes(w, 3); },
         {50, 50, 100}},
        {"new default for every cell", [](GridAxisVariable& a) { a.setDefaultSize(33.0f); }, {33, 33, 33}},
        {"new cell size keeps existing cells", [](GridAxisVariable& a) { a.setNewCellSize(7.0f); }, {120, 120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridAxisVariable axis;
        axis.setCount(3);
        c.apply(axis);
        expectConsistent(axis, c.sizes);
    }
}

TEST(GridAxisAutoVariable, SharesTheExtentByWeight)
{
    GridAxisAutoVariable axis;
    axis.setCount(3);
    axis.setExtent(300);
    EXPECT_EQ(axis.position(1), 100);
    EXPECT_FLOAT_EQ(axis.size(2), 100.0f);
    expectConsistent(axis, {100, 100, 100});

    EXPECT_TRUE(axis.resize(0, 250.0f));
    EXPECT_NEAR(axis.weight(0), 1.9, 1e-9);
    EXPECT_NEAR(axis.weight(1), 0.1, 1e-9);
    EXPECT_NEAR(axis.position(2) - axis.position(1), 10, 1) << "positions are truncated";
    EXPECT_FALSE(axis.resize(2, 10.0f)) << "the last cell cannot be resized";
    EXPECT_EQ(axis.totalSize(), 300);

    axis.setExtent(600);
    EXPECT_EQ(axis.position(3), 600);
    EXPECT_NEAR(axis.position(1), 380, 1);

    GridAxisAutoVariable empty;
    empty.setCount(2);
    empty.setExtent(0);
    EXPECT_EQ(empty.offsetToCellEnd(17), 17);
    EXPECT_FALSE(empty.resize(0, 5.0f));
}

TEST(GridAxis, SnapAndDistanceFindBoundaries)
{
    GridAxisVariable columns;
    columns.setCount(3); // ends 120, 240, 360
    struct Case
    {
        int pixel;
        int snapped;
    };
    for (const Case& c : {Case{0, 120}, Case{118, 120}, Case{121, 240}, Case{359, 360}, Case{-4, 0}}) {
        SCOPED_TRACE(c.pixel);
        EXPECT_EQ(columns.snapToBoundary(c.pixel), c.snapped);
    }
    EXPECT_EQ(columns.distanceToBoundary(118), 2);

    GridAxisFixed rows;
    rows.setCount(4);
    EXPECT_EQ(rows.snapToBoundary(14), 16) << "last half of a cell: its end";
    EXPECT_EQ(rows.snapToBoundary(17), 32) << "first half: the end as well";
    EXPECT_EQ(rows.indexAt(rows.snapToBoundary(14)) - 1, 0) << "the grip belongs to the row it ends";
    EXPECT_EQ(rows.distanceToBoundary(30), 2);
}

// Ten million rows: positions and hits stay exact and a hit costs no walk over the rows.
TEST(GridAxis, TenMillionRows)
{
    constexpr int n = 10'000'000;
    GridAxisFixed fixed;
    fixed.setCount(n);
    fixed.setDefaultSize(17.0f);
    EXPECT_EQ(fixed.totalSize(), 170'000'000);
    for (int i : {0, 1, 4'999'999, n - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixed.position(i), i * 17);
        EXPECT_EQ(fixed.indexAt(i * 17 + 16), i);
    }
    EXPECT_EQ(fixed.indexAt(fixed.totalSize()), n);

    GridAxisVariable variable;
    variable.setNewCellSize(3.0f);
    variable.setCount(n);
    variable.resize(n / 2, 10.0f);
    EXPECT_EQ(variable.totalSize(), 3 * n + 7);
    EXPECT_EQ(variable.indexAt(3 * (n / 2) + 9), n / 2);
    EXPECT_EQ(variable.indexAt(3 * (n / 2) + 10), n / 2 + 1);
    EXPECT_EQ(variable.position(n - 1), 3 * (n - 1) + 7);
}

struct TestSpans : GridSpans
{
    int columnSpan(int row, int column) const override
    {
        if (row == 1 && column == 1)
            return 2;
        if (row == 1 && column == 2)
            return 0;
        return 1;
    }
    int rowSpan(int row, int column) const override
    {
        if (row == 2 && column == 0)
            return 2;
        if (row == 3 && column == 0)
            return 0;
        return 1;
    }
};

TEST(GridGeometry, CellRectanglesSpansAndCoveringCells)
{
    GridAxisVariable columns;
    columns.setCount(3);
    columns.setLineWidth(1);
    GridAxisFixed rows;
    rows.setCount(5);
    rows.setLineWidth(1);
    const TestSpans spans;

    EXPECT_EQ(gridCellRect(columns, rows, spans, 0, 0), (GridRect{0, 0, 119, 15}));
    EXPECT_EQ(gridCellRect(columns, rows, spans, 1, 1), (GridRect{120, 16, 239, 15})) << "two columns";
    EXPECT_EQ(gridCellRect(columns, rows, spans, 2, 0), (GridRect{0, 32, 119, 31})) << "two rows";
    EXPECT_EQ(gridRowRect(columns, rows, spans, 4), (GridRect{0, 64, 360, 15}));
    EXPECT_TRUE(gridRowRect(columns, rows, spans, -1).isEmpty());

    struct Case
    {
        int x, y, row, column;
    };
    for (const Case& c : {Case{250, 20, 1, 1}, Case{10, 50, 2, 0}, Case{130, 50, 3, 1}, Case{5, 5, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int row = -9, column = -9;
        gridFindCoveringCell(columns, rows, spans, c.x, c.y, row, column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

TEST(GridGeometry, StretchedWidthAndScrollIntoView)
{
    GridAxisVariable columns;
    columns.setNewCellSize(100.0f);
    columns.setCount(3);
    columns.setLineWidth(1);
    EXPECT_EQ(gridStretchedWidth(columns, 2, 500), 500 - 1 - (100 + 1) * 2);
    EXPECT_EQ(gridStretchedWidth(columns, 2, 150), 5);

    struct Case
    {
        const char* name;
        int start, length, line, scroll, client, unit, current, expected;
    };
    const Case cases[] = {
        {"already visible", 32, 16, 1, 0, 100, 16, 0, 0},
        {"below: bottom edge and line reach the bottom", 160, 16, 1, 0, 100, 16, 0, 5},
        {"above: its start", 40, 16, 1, 64, 100, 16, 4, 2},
        {"taller than the view: its start shows", 0, 500, 0, 16, 100, 16, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridScrollUnitToShow(c.start, c.length, c.line, c.scroll, c.client, c.unit, c.current), c.expected);
    }
}

TEST(GridGeometry, AutoScrollBandsAndIntervals)
{
    struct Case
    {
        const char* name;
        int pointer, start, length;
        int direction, distance;
    };
    const Case cases[] = {
        {"at the upper threshold", 120, 100, 300, -1, 0},
        {"above the view", 90, 100, 300, -1, 30},
        {"inside", 200, 100, 300, 0, 0},
        {"at the lower threshold", 379, 100, 300, 1, 0},
        {"low view, upper half", 110, 100, 30, -1, 4},
        {"low view, lower half", 120, 100, 30, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int distance = -1;
        EXPECT_EQ(autoScrollDirection(c.pointer, c.start, c.length, 20, distance), c.direction);
        EXPECT_EQ(distance, c.distance);
    }
    EXPECT_DOUBLE_EQ(autoScrollInterval(0), 0.5);
    EXPECT_NEAR(autoScrollInterval(10), 0.053, 0.001);
}

} // namespace
