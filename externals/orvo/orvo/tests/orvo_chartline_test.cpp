#include "orvo/orvo_chartline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace {

using orvo::gui::GridRect;
using orvo::ColourRgba;
using orvo::gui::wx::ChartBulkValues;
using orvo::gui::wx::ChartColumnReducer;
using orvo::gui::wx::ChartNumberText;
using orvo::gui::wx::ChartPixels;
using orvo::gui::wx::ChartPoint;
using orvo::gui::wx::ChartReadoutRound;
using orvo::gui::wx::ChartTransform;
using orvo::gui::wx::ComputeChartLinePoints;
using orvo::gui::wx::FillChartPixels;
using orvo::gui::wx::RasteriseChartLine;

const GridRect kPlot{10, 20, 1920, 1000};

ChartTransform identityOver(const GridRect& plot)
{
    ChartTransform t;
    EXPECT_TRUE(t.map(plot.x, plot.x + plot.width, 0.0, plot.height, plot));
    return t;
}

TEST(ChartTransform, RangesOntoThePlotUpwards)
{
    ChartTransform t;
    ASSERT_TRUE(t.map(-1.0, 1.0, 0.0, 10.0, GridRect{0, 0, 200, 100}));
    EXPECT_DOUBLE_EQ(0.0, -1.0 * t.xScale + t.xOffset);
    EXPECT_DOUBLE_EQ(200.0, 1.0 * t.xScale + t.xOffset);
    EXPECT_DOUBLE_EQ(100.0, 0.0 * t.yScale + t.yOffset);
    EXPECT_DOUBLE_EQ(0.0, 10.0 * t.yScale + t.yOffset);
    EXPECT_DOUBLE_EQ(0.5, t.xAt(150.0));
    // Reversed ranges mirror; empty and infinite ones are refused.
    ASSERT_TRUE(t.map(1.0, -1.0, 0.0, 10.0, GridRect{0, 0, 200, 100}));
    EXPECT_DOUBLE_EQ(0.0, 1.0 * t.xScale + t.xOffset);
    ChartTransform kept;
    EXPECT_FALSE(kept.map(1.0, 1.0, 0.0, 1.0, GridRect{0, 0, 200, 100}));
    EXPECT_FALSE(kept.map(0.0, std::numeric_limits<double>::infinity(), 0.0, 1.0, GridRect{0, 0, 200, 100}));
    EXPECT_DOUBLE_EQ(1.0, kept.xScale);
}

TEST(ChartLinePoints, SamplesEndExactlyAtTheEnd)
{
    const GridRect plot{0, 0, 1000, 1000};
    const ChartTransform t = identityOver(plot);
    std::vector<double> seen;
    auto x = [&](double s) {
        seen.push_back(s);
        return s * 100.0;
    };
    auto y = [](double s) { return s; };
    struct Case
    {
        const char* name;
        double start, end, step;
        std::vector<double> samples;
    };
    const Case cases[] = {
        {"start equal to end is one point", 2.0, 2.0, 1.0, {2.0}},
        {"a step that does not divide the range", 0.0, 1.0, 0.3, {0.0, 0.3, 0.6, 0.9, 1.0}},
        {"a step that divides it", 0.0, 1.0, 0.5, {0.0, 0.5, 1.0}},
        {"no positive step: start and end", 0.0, 3.0, 0.0, {0.0, 3.0}},
        {"start after end: the end only", 5.0, 3.0, 1.0, {3.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        std::vector<ChartPoint> points;
        ComputeChartLinePoints(c.start, c.end, c.step, x, y, t, true, plot, points);
        ASSERT_EQ(c.samples.size(), seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(c.samples[i], seen[i], 1e-12);
        EXPECT_EQ(c.samples.size(), points.size());
        EXPECT_DOUBLE_EQ(c.end * 100.0, points.back().x);
        EXPECT_DOUBLE_EQ(1000.0 - c.end, points.back().y);
    }
}

TEST(ChartLinePoints, StaircaseStepsBeforeEachRise)
{
    const GridRect plot{0, 0, 1000, 1000};
    const ChartTransform t = identityOver(plot);
    std::vector<ChartPoint> points;
    ComputeChartLinePoints(0.0, 2.0, 1.0, [](double s) { return s * 100.0; }, [](double s) { return s * s * 10.0; }, t,
                           false, plot, points);
    const std::vector<ChartPoint> expected{{0, 1000}, {100, 1000}, {100, 990}, {200, 990}, {200, 960}};
    EXPECT_EQ(expected, points);
}

TEST(ChartLinePoints, AMillionSamplesKeepEveryColumnsExtremes)
{
    const int n = 1000000;
    std::vector<double> data(n);
    for (int i = 0; i < n; ++i)
        data[std::size_t(i)] = std::sin(i * 0.0007) * 400.0 + std::sin(i * 0.31) * 60.0 + double((i * 7919LL) % 97) * 0.5;
    ChartTransform t;
    ASSERT_TRUE(t.map(0.0, n - 1.0, -600.0, 600.0, kPlot));
    auto x = [](double s) { return s; };
    auto y = [&](double s) { return data[std::size_t(s)]; };
    std::vector<ChartPoint> points;
    ComputeChartLinePoints(0.0, n - 1.0, 1.0, x, y, t, true, kPlot, points);
    EXPECT_LE(points.size(), std::size_t(4 * (kPlot.width + 1)));
    EXPECT_GE(points.size(), std::size_t(2 * kPlot.width));

    // Per pixel column, the same lowest and highest pixel as the whole line, and the same
    // first and last point.
    std::map<long long, std::pair<double, double>> full, reduced;
    auto note = [](std::map<long long, std::pair<double, double>>& m, double px, double py) {
        auto [it, inserted] = m.try_emplace((long long)std::floor(px), py, py);
        if (!inserted) {
            it->second.first = std::min(it->second.first, py);
            it->second.second = std::max(it->second.second, py);
        }
    };
    for (int i = 0; i < n; ++i)
        note(full, i * t.xScale + t.xOffset, data[std::size_t(i)] * t.yScale + t.yOffset);
    for (const ChartPoint& p : points)
        note(reduced, p.x, p.y);
    EXPECT_EQ(full, reduced);
    EXPECT_DOUBLE_EQ(data[0] * t.yScale + t.yOffset, points.front().y);
    EXPECT_DOUBLE_EQ(data[n - 1] * t.yScale + t.yOffset, points.back().y);
    // In the order they came: x never runs backwards.
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; }));

    // The values a block at a time give the very same points, for every block size left over.
    for (const double end : {n - 1.0, 4096.0, 1023.5, 0.0}) {
        SCOPED_TRACE(end);
        std::vector<ChartPoint> one, blocks;
        int calls = 0;
        const ChartBulkValues xs = [&](const double* s, std::size_t count, double* out) {
            ++calls;
            std::copy(s, s + count, out);
        };
        const ChartBulkValues ys = [&](const double* s, std::size_t count, double* out) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = y(s[i]);
        };
        ComputeChartLinePoints(0.0, end, 1.0, x, y, t, true, kPlot, one);
        ComputeChartLinePoints(0.0, end, 1.0, x, y, xs, ys, t, true, kPlot, blocks);
        EXPECT_EQ(one, blocks);
        EXPECT_LE(calls, int(end / 1024.0) + 2);
    }
}

/// Blue, green, red, alpha per pixel, all white at first.
struct Pixels
{
    Pixels(int w, int h) : bytes(std::size_t(w * h * 4), 255)
    {
        view = ChartPixels{bytes.data(), w, h, w * 4};
    }
    int red(int x, int y) const
    {
        return bytes[std::size_t((y * view.width + x) * 4 + 2)];
    }
    int blue(int x, int y) const
    {
        return bytes[std::size_t((y * view.width + x) * 4)];
    }
    std::vector<std::uint8_t> bytes;
    ChartPixels view;
};

TEST(ChartPixels, DenseLinesFillTheirColumnsAndStayInTheClip)
{
    const ColourRgba blue{0, 0, 255, 255};
    // A vertical stroke down the middle of column 5, one pixel wide: rows 2..7 in full, and
    // the square ends half a pixel beyond cover half of rows 1 and 8.
    Pixels px(12, 12);
    const ChartPoint down[] = {{5.5, 2.0}, {5.5, 8.0}};
    RasteriseChartLine(down, 2, 1.0, blue, px.view, GridRect{0, 0, 12, 12});
    for (int y = 0; y < 12; ++y) {
        SCOPED_TRACE(y);
        const int expected = y >= 2 && y <= 7 ? 0 : (y == 1 || y == 8 ? 127 : 255);
        EXPECT_NEAR(expected, px.red(5, y), 1);
        EXPECT_EQ(255, px.red(4, y));
        EXPECT_EQ(255, px.red(6, y));
    }
    // Half a pixel off the column: the two columns share it, the ends are part covered.
    Pixels shared(12, 12);
    const ChartPoint between[] = {{5.0, 2.25}, {5.0, 8.0}};
    RasteriseChartLine(between, 2, 1.0, blue, shared.view, GridRect{0, 0, 12, 12});
    EXPECT_NEAR(128, shared.red(4, 5), 2);
    EXPECT_NEAR(128, shared.red(5, 5), 2);
    EXPECT_NEAR(255 - 0.5 * 0.25 * 255, shared.red(5, 1), 2); // row 1 covered from 1.75
    EXPECT_EQ(255, shared.red(6, 5));

    // A zigzag over many columns never writes outside the clip rectangle or the pixels.
    Pixels clipped(40, 30);
    std::vector<ChartPoint> zigzag;
    for (int i = 0; i < 200; ++i)
        zigzag.push_back({-5.0 + i * 0.25, (i % 2) ? -100.0 : 1e9});
    RasteriseChartLine(zigzag.data(), zigzag.size(), 3.0, blue, clipped.view, GridRect{10, 5, 20, 15});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inClip = x >= 10 && x < 30 && y >= 5 && y < 20;
            if (!inClip) {
                EXPECT_EQ(255, clipped.red(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(0, clipped.red(15, 10));
    // Nothing to draw: no points, a transparent colour, an empty clip.
    Pixels untouched(8, 8);
    RasteriseChartLine(down, 0, 1.0, blue, untouched.view, GridRect{0, 0, 8, 8});
    RasteriseChartLine(down, 2, 1.0, ColourRgba{0, 0, 255, 0}, untouched.view, GridRect{0, 0, 8, 8});
    RasteriseChartLine(down, 2, 1.0, blue, untouched.view, GridRect{0, 0, 0, 8});
    EXPECT_EQ(std::vector<std::uint8_t>(8 * 8 * 4, 255), untouched.bytes);

    // Fills: whole pixels, clipped to the pixels, half alpha blends half way.
    Pixels filled(6, 6);
    FillChartPixels(filled.view, GridRect{4, 4, 10, 10}, blue);
    FillChartPixels(filled.view, GridRect{0, 0, 2, 2}, ColourRgba{0, 0, 255, 128});
    EXPECT_EQ(0, filled.red(5, 5));
    EXPECT_EQ(255, filled.red(3, 3));
    EXPECT_NEAR(127, filled.red(1, 1), 1);
    EXPECT_EQ(255, filled.blue(1, 1));
}

TEST(ChartColumnReducer, RunsBesideThePlotAndPointsThatCannotBeDrawn)
{
    std::vector<ChartPoint> out;
    ChartColumnReducer reducer(out, 0.0, 100.0);
    // A run left of the plot: first and last only, however it wanders.
    for (double x : {-500.0, -400.0, -300.0})
        reducer.add(x, x);
    reducer.add(-200.0, 5000.0);
    reducer.add(-100.0, 7.0);
    // Not a number and infinity are dropped; huge values are held.
    reducer.add(std::numeric_limits<double>::quiet_NaN(), 1.0);
    reducer.add(10.0, std::numeric_limits<double>::infinity());
    reducer.add(10.5, 1e300);
    reducer.add(50.0, 3.0);
    reducer.add(1e9, 3.0);
    reducer.add(2e9, 4.0);
    reducer.finish();
    const std::vector<ChartPoint> expected{{-500, -500}, {-100, 7}, {10.5, 4e6}, {50, 3}, {4e6, 3}, {4e6, 4}};
    EXPECT_EQ(expected, out);
    // Nothing added, nothing written.
    std::vector<ChartPoint> none;
    ChartColumnReducer empty(none, 0.0, 1.0);
    empty.finish();
    EXPECT_TRUE(none.empty());
}

TEST(ChartReadout, RoundsToAThousandthOfTheSpan)
{
    struct Case
    {
        double x, span, rounded;
        const char* text;
    };
    const Case cases[] = {
        {0.123456, 1.0, 0.123, "0.123"},     {0.1235, 1.0, 0.124, "0.124"},
        {-0.1235, 1.0, -0.124, "-0.124"},    {12345.678, 1e6, 12346.0, "12346"},
        {2.5, 1e5, 3.0, "3"},                {0.3000000001, 9.0, 0.3, "0.3"},
        {1.23456e-9, 1e-9, 1.235e-9, "1.235e-09"}, {7.0, 0.0, 7.0, "7"},
        {-0.0001, 1.0, 0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double r = ChartReadoutRound(c.x, c.span);
        EXPECT_DOUBLE_EQ(c.rounded, r);
        EXPECT_EQ(c.text, ChartNumberText(r).ToStdString());
    }
    EXPECT_EQ("0.1", ChartNumberText(0.1).ToStdString());
    EXPECT_EQ("1e+300", ChartNumberText(1e300).ToStdString());
}

} // namespace
