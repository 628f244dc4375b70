#include "orvo/orvo_windowgeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvo::PlacementEnvironment;
using orvo::PlanWindowPlacement;
using orvo::String;
using orvo::WindowGeometry;
using orvo::WindowRect;

TEST(WindowGeometry, TextRoundTripAndMalformedItemsKeepDefaults)
{
    const WindowGeometry g{10, -20, 800, 600, 1, 0, 1, 1, 150};
    EXPECT_EQ(String(L"10,-20,800,600,1,0,1,1,150"), g.toText());
    EXPECT_EQ(g, WindowGeometry::fromText(g.toText()));

    struct Case
    {
        const wchar_t* name;
        const wchar_t* text;
        WindowGeometry expected;
    };
    const Case cases[] = {
        {L"empty", L"", WindowGeometry{}},
        {L"short", L"5,6,7", WindowGeometry{5, 6, 7, -1, 0, 0, 0, -1, 0}},
        {L"garbage items", L"x,6,,8y,2, 3 ,1,-1,abc", WindowGeometry{0, 6, -1, -1, 2, 3, 1, -1, 0}},
        {L"overflow", L"99999999999,1", WindowGeometry{0, 1, -1, -1, 0, 0, 0, -1, 0}},
        {L"extra items", L"1,2,3,4,5,6,7,8,9,10,11", WindowGeometry{1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {L"only commas", L",,,,,,,,,,", WindowGeometry{}},
        {L"lone sign", L"-,+", WindowGeometry{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(String(c.name).ToStdString());
        EXPECT_EQ(c.expected, WindowGeometry::fromText(c.text));
    }
}

// Two displays side by side: 0 at 100 %, 1 at 150 %; each work area leaves a 40 px task bar.
PlacementEnvironment twoDisplays()
{
    PlacementEnvironment env;
    env.displayCount = 2;
    env.windowDisplay = 0;
    env.windowRect = {100, 100, 300, 200};
    env.workArea = [](int display) {
        return display == 1 ? WindowRect{1920, 0, 2560, 1400} : WindowRect{0, 0, 1920, 1040};
    };
    env.dpiPercent = [](int display) { return display == 1 ? 150 : 100; };
    return env;
}

TEST(WindowGeometry, PlacementOnDisplaysDpiAndWorkArea)
{
    struct Case
    {
        const char* name;
        WindowGeometry stored;
        int displayCount;
        bool place;
        int targetDisplay;
        WindowRect rect;
        bool maximize;
    };
    const Case cases[] = {
        {"maximized on display 1 at 150 % comes back there maximized", {2000, 50, 800, 600, 1, 0, 1, -1, 150}, 2, true, 1,
         {2000, 50, 800, 600}, true},
        {"taken at 100 %, shown at 150 %", {2000, 50, 1000, 600, 1, 0, 0, -1, 100}, 2, true, 1, {2000, 50, 1500, 900}, false},
        {"taken at 150 %, shown at 100 %", {10, 10, 900, 600, 0, 0, 0, -1, 150}, 2, true, 0, {10, 10, 600, 400}, false},
        {"partly outside the work area goes to its corner", {1800, 900, 400, 300, 0, 0, 0, -1, 100}, 2, true, 0,
         {0, 0, 400, 300}, false},
        {"a display that is gone sends it to the window's display", {2000, 50, 400, 300, 1, 0, 0, -1, 100}, 1, true, 0,
         {0, 0, 400, 300}, false},
        {"iconized never minimizes", {10, 10, 400, 300, 0, 1, 0, -1, 100}, 2, true, 0, {10, 10, 400, 300}, false},
        {"no stored size leaves the window", {10, 10, -1, 300, 0, 0, 1, -1, 100}, 2, false, 0, {}, false},
        {"absurd sizes are cut to what the window system makes", {0, 0, 2000000000, 5, 0, 0, 0, -1, 50}, 2, true, 0,
         {0, 0, orvo::kMaxWindowExtent, 10}, false},
        {"a negative percentage is no measurement", {10, 10, 400, 300, 1, 0, 0, -1, -150}, 2, true, 1, {1920, 0, 400, 300},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlacementEnvironment env = twoDisplays();
        env.displayCount = c.displayCount;
        const auto plan = PlanWindowPlacement(c.stored, env);
        EXPECT_EQ(c.place, plan.place);
        EXPECT_EQ(c.targetDisplay, plan.targetDisplay);
        if (c.place)
        {
            EXPECT_EQ(c.rect, plan.rect);
            EXPECT_EQ(c.maximize, plan.maximize);
        }
    }
}

// A dialog stored with its parent on display 0 whose parent now stands on display 1.
TEST(WindowGeometry, DialogFollowsItsParentToAnotherDisplay)
{
    const WindowGeometry stored{50, 60, 400, 300, 0, 0, 0, 0, 100};
    PlacementEnvironment env = twoDisplays();
    env.hasParent = true;
    env.parentDisplay = 1;
    env.parentRect = {2000, 100, 1200, 900};
    const WindowRect current{0, 0, 200, 100};

    env.windowRect = current.centredOn(env.parentRect);
    auto plan = PlanWindowPlacement(stored, env);
    EXPECT_EQ(1, plan.targetDisplay);
    // 400 x 300 at 100 % is 600 x 450 at 150 %, centred on the parent again.
    EXPECT_EQ((WindowRect{2000 + (1200 - 600) / 2, 100 + (900 - 450) / 2, 600, 450}), plan.rect);

    env.windowRect = {2100, 200, 200, 100}; // not centred: the window keeps where it stands
    plan = PlanWindowPlacement(stored, env);
    EXPECT_EQ((WindowRect{2100, 200, 600, 450}), plan.rect);

    env.parentDisplay = 0; // the parent stayed: the stored place counts
    plan = PlanWindowPlacement(stored, env);
    EXPECT_EQ(0, plan.targetDisplay);
    EXPECT_EQ((WindowRect{50, 60, 400, 300}), plan.rect);
}

TEST(WindowGeometry, FitRectangleInAreaMovesOnlyLeftAndUpThenOntoTheTopLeft)
{
    const WindowRect area{100, 50, 800, 600}; // right edge 899, bottom edge 649
    const struct
    {
        const char* name;
        WindowRect in;
        WindowRect out;
    } cases[] = {
        {"inside stays", {200, 100, 300, 200}, {200, 100, 300, 200}},
        {"overhanging right and bottom", {700, 500, 300, 200}, {600, 450, 300, 200}},
        {"exactly on the far edges", {600, 450, 300, 200}, {600, 450, 300, 200}},
        {"left of the area is not pushed back by the first move", {-500, 100, 300, 200}, {100, 100, 300, 200}},
        {"above the area", {200, -400, 300, 200}, {200, 50, 300, 200}},
        {"larger than the area", {300, 300, 1000, 900}, {100, 50, 1000, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.out, orvo::FitRectangleInArea(area, c.in.x, c.in.y, c.in.width, c.in.height));
    }
}

} // namespace
