#include "orvo/orvo_splitterrule.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo::gui::wx;

TEST(SplitterRule, ThePairPicksHowThePanesShareAChangeOfSize)
{
    struct Case
    {
        const char* name;
        int total, first, second, min1, min2;
        int available, l, other;
    };
    const Case cases[] = {
        {"halves", 405, -1, -1, 24, 24, 400, 200, 200},
        {"halves grown", 1005, -1, -1, 24, 24, 1000, 500, 500},
        {"first kept", 505, 300, -1, 24, 24, 500, 300, 200},
        {"first kept grown", 1005, 300, -1, 24, 24, 1000, 300, 700},
        {"second kept", 1005, -1, 200, 24, 24, 1000, 800, 200},
        {"ratio 1 : 3", 805, 100, 300, 24, 24, 800, 200, 600},
        {"ratio 1 : 3 shrunk", 405, 100, 300, 24, 24, 400, 100, 300},
        {"both zero is halves, not a division by zero", 105, 0, 0, 24, 24, 100, 50, 50},
        {"first beyond the end stops at min2", 505, 900, -1, 24, 60, 500, 440, 60},
        {"second beyond the start stops at min1", 505, -1, 900, 80, 24, 500, 80, 420},
        {"too small: each pane its minimum", 45, -1, -1, 24, 30, 40, 24, 30},
        {"nothing left is 2", 3, -1, -1, 0, 0, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitterLengths s = SplitterSplit(c.total, 5, c.first, c.second, c.min1, c.min2);
        EXPECT_EQ(c.available, s.available);
        EXPECT_EQ(c.l, s.first);
        EXPECT_EQ(c.other, s.second);
    }
}

TEST(SplitterRule, DragsKeepTheModeAndStopAtTheMinimums)
{
    struct Case
    {
        const char* name;
        int position, first, second;
        int outPosition, outFirst, outSecond;
    };
    const Case cases[] = {
        {"halves become proportional", 150, -1, -1, 150, 150, 250},
        {"first kept", 150, 200, -1, 150, 150, -1},
        {"second kept", 150, -1, 100, 150, -1, 250},
        {"proportional", 150, 1, 2, 150, 150, 250},
        {"before the start stops at min1", -40, 200, -1, 30, 30, -1},
        {"beyond the end stops at available - min2", 999, 200, -1, 360, 360, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int position = c.position, first = c.first, second = c.second;
        SplitterDrag(position, 400, 30, 40, first, second);
        EXPECT_EQ(c.outPosition, position);
        EXPECT_EQ(c.outFirst, first);
        EXPECT_EQ(c.outSecond, second);
    }
}

TEST(SplitterRule, StateText)
{
    EXPECT_EQ(orvo::String(L"250,-1"), SplitterStateText(250, -1));
    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool apply;
        int first, second;
    };
    const Case cases[] = {
        {"both", L"300,600", true, 300, 600},
        {"first", L"300,-1", true, 300, -1},
        {"second", L"-1,200", true, -1, 200},
        {"free pair is ignored", L"-1,-1", false, -1, -1},
        {"empty is ignored", L"", false, -1, -1},
        {"missing second", L"120", true, 120, -1},
        {"hex prefix", L"0x20,-1", true, 32, -1},
        {"not a number reads as 0", L"abc,-1", true, 0, -1},
        {"extra parts ignored", L"1,2,3", true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int first = 7, second = 7;
        EXPECT_EQ(c.apply, ParseSplitterState(c.text, first, second));
        if (c.apply) {
            EXPECT_EQ(c.first, first);
            EXPECT_EQ(c.second, second);
        }
    }
}

} // namespace
