#include "orvo/orvo_zoomscrollgeometry.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstdint>
#include <limits>

namespace {

using orvo::gui::wx::ZoomScrollRange;
using orvo::gui::wx::ZoomScrollRule;
using orvo::gui::wx::ZoomThumb;

TEST(ZoomScrollRule, ZoomAndScrollStayInRangeAndSizeTheThumb)
{
    ZoomScrollRule rule{217, 17, 0.0001};
    EXPECT_DOUBLE_EQ(0.0001, rule.clampZoom(0.0));
    EXPECT_DOUBLE_EQ(1.0, rule.clampZoom(2.0));
    EXPECT_DOUBLE_EQ(1.0, rule.clampZoom(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(0.0, ZoomScrollRule::clampScroll(-1.0));
    EXPECT_DOUBLE_EQ(1.0, ZoomScrollRule::clampScroll(3.0));
    EXPECT_EQ(217, rule.thumbLength(1.0));
    EXPECT_EQ(17, rule.thumbLength(0.0001));
    EXPECT_EQ(117, rule.thumbLength(0.5 + 0.5 * 0.0001));
    EXPECT_EQ(0, rule.thumbOffset(0.5 + 0.5 * 0.0001, 0.0));
    EXPECT_EQ(100, rule.thumbOffset(0.5 + 0.5 * 0.0001, 1.0));
    EXPECT_EQ(50, rule.thumbOffset(0.5 + 0.5 * 0.0001, 0.5));
    // A thumb as long as the track cannot scroll; otherwise pixels over the free length.
    EXPECT_DOUBLE_EQ(0.25, rule.scrollByPixels(1.0, 0.25, 5));
    EXPECT_DOUBLE_EQ(0.05, rule.scrollByPixels(0.5 + 0.5 * 0.0001, 0.0, 5));
    EXPECT_DOUBLE_EQ(0.0, rule.scrollByPixels(0.5 + 0.5 * 0.0001, 0.02, -5));
}

TEST(ZoomScrollRule, DraggingThePartsOfTheThumb)
{
    const ZoomScrollRule rule{217, 17, 0.0001};
    struct Case
    {
        const char* name;
        int part, start, length, d;
        double zoom, scroll;
    };
    // The thumb at press: 100 pixels long at 50 (free length 117).
    const Case cases[] = {
        {"middle moves", 1, 50, 100, 20, -1.0, 70.0 / 117.0},
        {"middle stops at the end", 1, 50, 100, 500, -1.0, 1.0},
        {"middle stops at the start", 1, 50, 100, -500, -1.0, 0.0},
        {"start grip zooms out", 2, 50, 100, -50, (150.0 - 17) * (1 - 0.0001) / 200 + 0.0001, 0.0},
        {"start grip past the end keeps the minimum with the end fixed", 2, 50, 100, 300, 0.0001, 133.0 / 200.0},
        {"end grip zooms in", 3, 50, 100, -40, (60.0 - 17) * (1 - 0.0001) / 200 + 0.0001, 50.0 / 157.0},
        {"end grip beyond the track is cut to it", 3, 50, 100, 400, (167.0 - 17) * (1 - 0.0001) / 200 + 0.0001, 1.0},
        // Moves at the ends of the integer range clamp instead of wrapping.
        {"middle moved by the largest step", 1, 50, 100, INT_MAX, -1.0, 1.0},
        {"start grip moved by the most negative step", 2, 50, 100, INT_MIN, (150.0 - 17) * (1 - 0.0001) / 200 + 0.0001, 0.0},
        {"end grip moved by the most negative step", 3, 50, 100, INT_MIN, 0.0001, 50.0 / 200.0},
        {"end grip of a negative press length", 3, 50, -32641, INT_MIN, 0.0001, 50.0 / 200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double zoom = -1.0, scroll = -1.0;
        rule.drag(c.part, c.start, c.length, c.d, zoom, scroll);
        EXPECT_NEAR(c.zoom, zoom, 1e-12);
        EXPECT_NEAR(c.scroll, scroll, 1e-12);
    }
}

TEST(ZoomThumb, PartsAndTheirSpans)
{
    const ZoomThumb thumb{40, 60, 6};
    struct Case
    {
        int along;
        int part;
    };
    const Case cases[] = {{39, 0}, {40, 2}, {45, 2}, {46, 1}, {93, 1}, {94, 3}, {99, 3}, {100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.along);
        EXPECT_EQ(c.part, thumb.partAt(c.along));
    }
    EXPECT_EQ(1, thumb.partAt(40, false));
    int from = 0, size = 0;
    thumb.partSpan(3, from, size);
    EXPECT_EQ(94, from);
    EXPECT_EQ(6, size);
    thumb.partSpan(1, from, size);
    EXPECT_EQ(46, from);
    EXPECT_EQ(48, size);
    // A thumb shorter than two grips splits between them.
    ZoomThumb small{0, 8, 6};
    small.partSpan(2, from, size);
    EXPECT_EQ(4, size);
    small.partSpan(1, from, size);
    EXPECT_EQ(0, size);
}

TEST(ZoomScrollRange, LimitsFractionsAndThumb)
{
    ZoomScrollRange r;
    r.total = 0;
    r.length = 0;
    int start = -1, length = -1;
    r.thumb(200, 17, start, length);
    EXPECT_EQ(0, start);
    EXPECT_EQ(200, length);
    EXPECT_DOUBLE_EQ(1.0, r.visibleFraction());
    EXPECT_DOUBLE_EQ(0.0, r.positionFraction());

    r.total = 1000;
    r.length = 250;
    r.position = 375;
    EXPECT_DOUBLE_EQ(0.25, r.visibleFraction());
    EXPECT_DOUBLE_EQ(0.5, r.positionFraction());
    r.thumb(217, 17, start, length);
    EXPECT_EQ(75, start);
    EXPECT_EQ(17 + 50, length);
    // Totals near the 64-bit limit neither overflow nor wrap (the halves of an odd total
    // truncate just below 50 and 100 pixels).
    r.total = std::numeric_limits<std::int64_t>::max();
    r.length = r.total / 2;
    r.position = r.total / 4;
    r.thumb(217, 17, start, length);
    EXPECT_EQ(49, start);
    EXPECT_EQ(17 + 99, length);

    ZoomScrollRange limits;
    limits.minLength = 10;
    limits.maxLength = 100;
    EXPECT_EQ(10, limits.limitLength(3));
    EXPECT_EQ(100, limits.limitLength(500));
    limits.minLength = 200; // the maximum wins
    EXPECT_EQ(100, limits.limitLength(3));
}

TEST(ZoomScrollRange, TrackStepsAndDrags)
{
    ZoomScrollRange r;
    r.total = 1000;
    r.length = 200;
    r.position = 100;
    EXPECT_EQ(100 + 5 * 800 / 200, r.scrolledByPixels(5, 200));
    EXPECT_EQ(800, r.scrolledByPixels(500, 200));
    EXPECT_EQ(0, r.scrolledByPixels(-500, 200));
    EXPECT_EQ(100, r.scrolledByPixels(5, 0));
    // Everything visible: a step does not move the view.
    ZoomScrollRange all;
    all.total = all.length = 1000;
    EXPECT_EQ(0, all.scrolledByPixels(5, 200));
    // Longer than the total: the upper limit comes first.
    ZoomScrollRange longer;
    longer.total = 100;
    longer.length = 150;
    EXPECT_EQ(-50, longer.scrolledByPixels(5, 200));

    struct Case
    {
        const char* name;
        int part;
        int d;
        std::int64_t maxLength;
        std::int64_t position, length;
    };
    // Track 217, minimum thumb 17: 5 items per pixel. At the press the view is 100..300.
    const Case cases[] = {
        {"middle", ZoomScrollRange::DragMiddle, 20, -1, 200, 200},
        {"middle held at the end", ZoomScrollRange::DragMiddle, 500, -1, 800, 200},
        {"middle held at the start", ZoomScrollRange::DragMiddle, -100, -1, 0, 200},
        {"start grip", ZoomScrollRange::DragStartGrip, 10, -1, 150, 150},
        {"start grip to the right end keeps one item", ZoomScrollRange::DragStartGrip, 1000, -1, 299, 1},
        {"end grip", ZoomScrollRange::DragEndGrip, 40, -1, 100, 400},
        {"end grip held at the total", ZoomScrollRange::DragEndGrip, 1000, -1, 100, 900},
        {"end grip capped by the maximum length", ZoomScrollRange::DragEndGrip, 1000, 600, 100, 600},
        {"end grip before the start keeps one item", ZoomScrollRange::DragEndGrip, -1000, -1, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomScrollRange v = r;
        v.maxLength = c.maxLength;
        std::int64_t position = -1, length = -1;
        v.drag(c.part, 100, 300, c.d, 217, 17, position, length);
        EXPECT_EQ(c.position, position);
        EXPECT_EQ(c.length, length);
    }
    // A track no longer than the minimum thumb moves nothing.
    std::int64_t position = -1, length = -1;
    r.drag(ZoomScrollRange::DragMiddle, 100, 300, 50, 17, 17, position, length);
    EXPECT_EQ(100, position);
}

} // namespace
