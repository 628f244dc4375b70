#include "orvo/orvo_nextnumber.h"

#include <gtest/gtest.h>

namespace {

TEST(NextNumber, WalksTheNumbersOfATextAndEndsWithMinusOne)
{
    const orvo::String text = L"N 51.5 W 0.12";
    int position = 0;
    EXPECT_DOUBLE_EQ(51.5, orvo::NextNumber(text, position));
    EXPECT_EQ(6, position);
    EXPECT_DOUBLE_EQ(0.12, orvo::NextNumber(text, position));
    EXPECT_EQ(int(text.length()), position);
    EXPECT_DOUBLE_EQ(0.0, orvo::NextNumber(text, position));
    EXPECT_EQ(-1, position);
    EXPECT_DOUBLE_EQ(0.0, orvo::NextNumber(text, position)) << "stays at the end";
    EXPECT_EQ(-1, position);

    struct Case
    {
        const char* name;
        const wchar_t* text;
        int start;
        double value;
        int after;
    } cases[] = {
        {"no digits", L"abc", 0, 0.0, -1},
        {"empty", L"", 0, 0.0, -1},
        {"start past the end", L"12", 5, 0.0, -1},
        {"starts inside a number", L"123 45", 1, 23.0, 3},
        {"a lone point", L"x . 7", 0, 0.0, 3},
        {"a second point ends the value", L"1.2.3z", 0, 1.2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int p = c.start;
        EXPECT_DOUBLE_EQ(c.value, orvo::NextNumber(c.text, p));
        EXPECT_EQ(c.after, p);
    }
}

} // namespace
