#include "orvo/orvo_axistickpainter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using orvo::String;
using orvo::gui::GridRect;
using orvo::gui::wx::AxisLayoutStyle;
using orvo::gui::wx::AxisTextExtent;
using orvo::gui::wx::AxisTickGen;
using orvo::gui::wx::AxisTickPainter;
using orvo::gui::wx::IndexAxisLabel;
using orvo::gui::wx::IndexAxisLayout;
using orvo::gui::wx::PrimeFactors;

AxisTextExtent sevenPerCharacter(const String& text)
{
    return {int(text.length()) * 7, 13};
}

/// Ticks every 10 pixels over 0..length, as the renderer prepares them.
AxisTickGen everyTenPixels(int length)
{
    AxisTickGen gen;
    gen.minLabelSpacing = 10;
    gen.configure(length, nullptr, false, true, false, 0.0, double(length));
    return gen;
}

TEST(AxisTickPainter, TicksAlongEachEdge)
{
    struct Case
    {
        const char* name;
        bool horizontal, opposite;
        int offsetOfLastDrawn;
        int x1, y1, length; // of the tick at offset 10
    };
    const GridRect rect{20, 30, 100, 50};
    const Case cases[] = {
        {"below", true, false, 90, 30, 80, 4},
        {"above", true, true, 90, 30, 29, -4},
        {"left", false, false, 40, 19, 69, 4},
        {"right", false, true, 40, 120, 69, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisLayoutStyle style;
        style.horizontal = c.horizontal;
        style.oppositeSide = c.opposite;
        AxisTickGen gen = everyTenPixels(c.horizontal ? 100 : 50);
        AxisTickPainter painter(gen, style, rect, true, sevenPerCharacter);
        int lastDrawn = -1;
        bool sawTen = false;
        while (painter.next()) {
            if (painter.skip())
                continue;
            lastDrawn = painter.offset();
            if (painter.offset() == 10) {
                sawTen = true;
                EXPECT_EQ(c.x1, painter.x1());
                EXPECT_EQ(c.y1, painter.y1());
                EXPECT_EQ(c.length, painter.tickLength());
            }
        }
        EXPECT_TRUE(sawTen);
        EXPECT_EQ(c.offsetOfLastDrawn, lastDrawn);
    }
}

TEST(AxisTickPainter, EndsOfTheAxisAndLabelPlacement)
{
    AxisLayoutStyle style;
    // Width 100: offset 100 lies beyond the last column, 99 is drawn on it.
    AxisTickGen gen;
    gen.minLabelSpacing = 10;
    gen.configure(99, nullptr, false, true, false, 0.0, 99.0);
    AxisTickPainter horizontal(gen, style, GridRect{0, 0, 100, 20}, false, sevenPerCharacter);
    std::vector<int> drawn;
    while (horizontal.next())
        if (!horizontal.skip())
            drawn.push_back(horizontal.x1());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(0, drawn.front());
    EXPECT_EQ(90, drawn.back());
    AxisTickGen wide;
    wide.minLabelSpacing = 10;
    wide.configure(100, nullptr, false, true, false, 0.0, 100.0);
    AxisTickPainter beyond(wide, style, GridRect{0, 0, 100, 20}, false, sevenPerCharacter);
    bool skippedHundred = false;
    while (beyond.next())
        if (beyond.offset() == 100)
            skippedHundred = beyond.skip();
    EXPECT_TRUE(skippedHundred);

    // The minor ticks below the first decade of a logarithmic axis lie before its start.
    for (const bool horizontalAxis : {true, false}) {
        SCOPED_TRACE(horizontalAxis ? "logarithmic, horizontal" : "logarithmic, vertical");
        AxisLayoutStyle logStyle;
        logStyle.horizontal = horizontalAxis;
        AxisTickGen decades;
        decades.configure(99, nullptr, false, horizontalAxis, true, 1.0, 1000.0);
        const GridRect rect{10, 10, 100, 100};
        AxisTickPainter log(decades, logStyle, rect, false, sevenPerCharacter);
        int skipped = 0, kept = 0;
        while (log.next()) {
            if (log.skip()) {
                ++skipped;
                continue;
            }
            ++kept;
            EXPECT_TRUE(horizontalAxis ? log.x1() >= rect.x && log.x1() < rect.x + rect.width
                                       : log.y1() >= rect.y && log.y1() < rect.y + rect.height);
        }
        EXPECT_GE(skipped, 10);
        EXPECT_GE(kept, 21);
    }

    // Vertical: offset 0 is the bottom row.
    style.horizontal = false;
    AxisTickGen vertical = everyTenPixels(50);
    AxisTickPainter up(vertical, style, GridRect{10, 5, 30, 50}, true, sevenPerCharacter);
    ASSERT_TRUE(up.next());
    EXPECT_EQ(54, up.y1());
    // "0" is 7 x 13: centred on y 54; the tick covers columns 6..9, the gap 4..5.
    EXPECT_EQ((GridRect{-3, 54 - 6, 7, 13}), up.labelRect());

    // A one-character label on the tick at x 10 starts at x 7, beyond tick and gap.
    style.horizontal = true;
    AxisTickGen labels = everyTenPixels(100);
    AxisTickPainter below(labels, style, GridRect{0, 0, 100, 20}, true, sevenPerCharacter);
    while (below.next())
        if (below.offset() == 10) {
            EXPECT_EQ("10", below.labelText().ToStdString());
            EXPECT_EQ(10 - 14 / 2, below.labelRect().x);
            EXPECT_EQ(20 + 4 + 2, below.labelRect().y);
        }
    AxisTickGen single;
    single.minLabelSpacing = 10;
    single.configure(100, nullptr, false, true, false, 0.0, 9.0);
    AxisTickPainter nine(single, style, GridRect{0, 0, 100, 20}, true, sevenPerCharacter);
    while (nine.next())
        if (nine.offset() > 0 && nine.offset() < 20 && nine.hasLabel())
            EXPECT_EQ(nine.x1() - 3, nine.labelRect().x); // 7 / 2 = 3
}

TEST(AxisTickPainter, LabelsMeasureTowardsTheAxis)
{
    struct Case
    {
        const char* name;
        bool horizontal, opposite;
        GridRect expected;
    };
    const GridRect rect{0, 0, 100, 60};
    // Labels "0".."100" below: y from 66 (20 + 4 + 2) down 13 rows, grown 6 rows up.
    const Case cases[] = {
        {"below", true, false, GridRect{0, 60, 107, 19}},
        {"above", true, true, GridRect{0, -19, 107, 19}},
        {"left", false, false, GridRect{-27, -6, 27, 73}},
        {"right", false, true, GridRect{100, -6, 27, 73}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisLayoutStyle style;
        style.horizontal = c.horizontal;
        style.oppositeSide = c.opposite;
        AxisTickGen gen;
        gen.minLabelSpacing = 40;
        const int length = c.horizontal ? 99 : 59;
        gen.configure(length, nullptr, false, true, false, 0.0, double(length + 1));
        AxisTickPainter painter(gen, style, rect, true, sevenPerCharacter);
        const GridRect measured = painter.measureLabels();
        EXPECT_FALSE(measured.isEmpty());
        // The band reaches the axis edge and covers every label.
        if (c.horizontal)
            EXPECT_EQ(c.opposite ? -1 : 60, c.opposite ? measured.y + measured.height - 1 : measured.y);
        else
            EXPECT_EQ(c.opposite ? 100 : -1, c.opposite ? measured.x : measured.x + measured.width - 1);
    }
    AxisLayoutStyle style;
    AxisTickGen gen = everyTenPixels(100);
    AxisTickPainter none(gen, style, rect, false, sevenPerCharacter);
    EXPECT_TRUE(none.measureLabels().isEmpty());
}

TEST(AxisTickPainter, PrimeFactors)
{
    struct Case
    {
        int n;
        std::vector<int> factors;
    };
    const Case cases[] = {{12, {2, 2, 3}}, {13, {13}}, {1, {}}, {0, {}}, {-6, {}}, {64, {2, 2, 2, 2, 2, 2}},
                          {2147483647, {2147483647}}, {360, {2, 2, 2, 3, 3, 5}}, {49, {7, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(c.factors, PrimeFactors(c.n));
    }
}

bool anyOverlap(const std::vector<IndexAxisLabel>& labels)
{
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j)
            if (!labels[i].rect.intersect(labels[j].rect).isEmpty())
                return true;
    return false;
}

std::vector<int> indexesOf(const std::vector<IndexAxisLabel>& labels)
{
    std::vector<int> out;
    for (const IndexAxisLabel& l : labels)
        out.push_back(l.index);
    return out;
}

TEST(IndexAxisLayout, EndsFirstThenFinerMultiplesThatFit)
{
    AxisLayoutStyle style;
    IndexAxisLayout layout;
    layout.setCount(13);
    EXPECT_EQ((std::vector<int>{2, 2, 3}), layout.factors());
    EXPECT_EQ(4, layout.initialStep());

    std::vector<int> asked;
    const auto narrow = [&](int index) {
        asked.push_back(index);
        return AxisTextExtent{10, 12};
    };
    // 12 intervals over 241 pixels: 20 pixels apart; labels 14 wide fit everywhere.
    const GridRect rect{0, 0, 241, 30};
    const std::vector<IndexAxisLabel> all = layout.place(style, rect, narrow);
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ((std::vector<int>{0, 12, 4}), std::vector<int>(asked.begin(), asked.begin() + 3));
    EXPECT_EQ(13u, all.size());
    EXPECT_FALSE(anyOverlap(all));
    EXPECT_EQ(240, layout.pixelOf(12, style, rect));
    EXPECT_EQ((GridRect{240 - 7, 30 + 4, 14, 16}), all.back().rect);

    // Labels 50 wide over the same axis: the steps halve from 4, so 3 is never tried.
    const auto wide = [](int) { return AxisTextExtent{46, 12}; };
    const std::vector<IndexAxisLabel> some = layout.place(style, rect, wide);
    EXPECT_EQ((std::vector<int>{0, 4, 8, 12}), indexesOf(some));
    EXPECT_FALSE(anyOverlap(some));

    // Ends that would touch leave the last one out.
    const std::vector<IndexAxisLabel> ends = layout.place(style, GridRect{0, 0, 30, 30}, wide);
    EXPECT_EQ((std::vector<int>{0}), indexesOf(ends));
}

TEST(IndexAxisLayout, PrimeIntervalsPlaceTheEndsOrEverything)
{
    AxisLayoutStyle style;
    style.horizontal = false;
    IndexAxisLayout layout;
    layout.setCount(8); // 7 intervals
    EXPECT_EQ((std::vector<int>{7}), layout.factors());
    const GridRect rect{50, 0, 40, 141}; // 20 pixels apart, upward
    EXPECT_EQ(140, layout.pixelOf(0, style, rect));
    EXPECT_EQ(0, layout.pixelOf(7, style, rect));
    const auto low = [](int) { return AxisTextExtent{20, 10}; };
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), indexesOf(layout.place(style, rect, low)));
    const auto tall = [](int) { return AxisTextExtent{20, 30}; };
    EXPECT_EQ((std::vector<int>{0, 7}), indexesOf(layout.place(style, rect, tall)));

    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        layout.setCount(n);
        EXPECT_EQ(std::size_t(n), layout.place(style, rect, low).size());
    }
}

TEST(IndexAxisLayout, MinorTicksStandApartAndSkipLabels)
{
    AxisLayoutStyle style;
    IndexAxisLayout layout;
    layout.setCount(101); // factors 2, 2, 5, 5
    const GridRect rect{0, 0, 101, 20};
    const auto wide = [](int) { return AxisTextExtent{30, 12}; };
    const std::vector<IndexAxisLabel> placed = layout.place(style, rect, wide);
    const auto ticks = layout.ticks(style, rect, placed);
    int majors = 0, minors = 0;
    for (const auto& t : ticks)
        (t.major ? majors : minors) += 1;
    EXPECT_EQ(int(placed.size()), majors);
    // One pixel per position is too dense: every second position (2 pixels apart).
    EXPECT_EQ(51 - int(placed.size()), minors);
    // Two positions over a wide axis: ends only, no minor ticks.
    layout.setCount(2);
    EXPECT_EQ(2u, layout.ticks(style, rect, layout.place(style, rect, wide)).size());
}

} // namespace
