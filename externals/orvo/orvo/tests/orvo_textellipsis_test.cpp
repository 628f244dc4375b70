#include "orvo/orvo_textellipsis.h"

#include <gtest/gtest.h>

namespace {

using orvo::String;

// Every character is 10 px wide, the ellipsis too; "W" is 30 px to show widths matter.
int measure(const String& text)
{
    int width = 0;
    for (wchar_t ch : text)
        width += ch == L'W' ? 30 : 10;
    return width;
}

String ell(const wchar_t* text)
{
    String s(text);
    s.Replace(L"~", String(1, orvo::kEllipsis));
    return s;
}

TEST(TextEllipsis, EndOfPlainTexts)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        int maxWidth;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"fits", L"abcdef", 60, L"abcdef"},
        {"cut with the ellipsis", L"abcdefgh", 50, L"abcd~"},
        {"wide characters", L"WWWWab", 70, L"WW~"},
        {"one character never gets the ellipsis", L"W", 5, L"W"},
        {"two characters shrink to the ellipsis", L"WW", 35, L"~"},
        {"zero width", L"abc", 0, L""},
        {"negative width", L"abc", -1, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        String text(c.text);
        orvo::EllipsizeEnd(text, c.maxWidth, measure);
        EXPECT_EQ(ell(c.expected), text);
    }
}

TEST(TextEllipsis, EllipsizedEndKeepsTheSource)
{
    const String text(L"abcdefgh");
    EXPECT_EQ(text, orvo::EllipsizedEnd(text, measure(text), 80, measure));
    EXPECT_EQ(ell(L"abcd~"), orvo::EllipsizedEnd(text, measure(text), 50, measure));
    EXPECT_EQ(ell(L"~"), orvo::EllipsizedEnd(text, measure(text), 1, measure));
    EXPECT_EQ(ell(L"~"), orvo::EllipsizedEnd(text, measure(text), 0, measure));
    EXPECT_EQ(String(L"a"), orvo::EllipsizedEnd(L"a", 10, 5, measure));
    EXPECT_EQ(String(), orvo::EllipsizedEnd(text, measure(text), -3, measure));
}

TEST(TextEllipsis, MiddleOfPaths)
{
    struct Case
    {
        const char* name;
        const wchar_t* path;
        int maxWidth;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"a path that fits stays", L"C:\\data\\file.txt", 160, L"C:\\data\\file.txt"},
        {"first folder, ellipsis, end of the middle, file", L"C:\\one\\two\\three\\file.txt", 180,
         L"C:\\~three\\file.txt"},
        {"forward slashes", L"/home/user/projects/deep/name.cal", 150, L"/~deep/name.cal"},
        {"one character of the middle is left", L"C:\\one\\two\\three\\file.txt", 140, L"C:\\~e\\file.txt"},
        {"no separators", L"abcdefghijkl", 60, L"~hijkl"},
        {"even the ends are too wide", L"C:\\one\\file.txt", 5, L"~"},
        {"negative width", L"C:\\file.txt", -1, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const String result = orvo::EllipsizePath(c.path, c.maxWidth, measure);
        EXPECT_EQ(ell(c.expected), result);
        if (c.maxWidth >= 0 && String(c.expected) != String(L"~"))
        {
            EXPECT_LE(measure(result), c.maxWidth);
        }
    }
}

} // namespace
