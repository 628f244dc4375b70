#include "orvo/orvo_textedits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvo/orvo_ipv4text.h"

namespace {

using orvo::String;

std::vector<std::string> split(const wchar_t* text, const wchar_t* separators)
{
    std::vector<String> pieces{String(L"left over")};
    orvo::SplitAtSeparators(String(text), String(separators), pieces);
    std::vector<std::string> out;
    for (const String& p : pieces)
        out.push_back(orvo::ToUtf8(p));
    return out;
}

TEST(TextEdits, SplitKeepsOnlyNonEmptyPieces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(V({"a", "b"}), split(L";a;;b;", L";"));
    EXPECT_EQ(V({"x", "y", "z"}), split(L"x,y z", L", "));
    EXPECT_EQ(V({"whole"}), split(L"whole", L";"));
    EXPECT_EQ(V(), split(L"", L";"));
    EXPECT_EQ(V(), split(L";;;", L";"));
    EXPECT_EQ(V({"a;b"}), split(L"a;b", L""));
}

TEST(TextEdits, CollapseAndReplace)
{
    const struct
    {
        const wchar_t* text;
        const wchar_t* collapsed;
    } blanks[] = {
        {L"a  b   c", L"a b c"}, {L"  lead and trail  ", L" lead and trail "}, {L"a\t\tb", L"a\t\tb"}, {L"", L""},
    };
    for (const auto& c : blanks) {
        String text(c.text);
        orvo::CollapseBlanks(text);
        EXPECT_EQ(String(c.collapsed), text);
    }

    const struct
    {
        const wchar_t* text;
        const wchar_t* what;
        const wchar_t* by;
        const wchar_t* result;
    } replacements[] = {
        {L"aaa", L"a", L"aa", L"aaaaaa"}, // the inserted text is not scanned again
        {L"a.b.c", L".", L"", L"abc"},
        {L"abab", L"ab", L"ba", L"baba"},
        {L"none here", L"x", L"y", L"none here"},
        {L"text", L"", L"y", L"text"},
    };
    for (const auto& c : replacements) {
        String text(c.text);
        orvo::ReplaceAll(text, String(c.what), String(c.by));
        EXPECT_EQ(String(c.result), text) << orvo::ToUtf8(String(c.text));
    }
}

TEST(TextEdits, StartsWithBytes)
{
    const std::uint8_t bytes[] = {'R', 'I', 'F', 'F', 0, 1};
    EXPECT_TRUE(orvo::StartsWithBytes(bytes, sizeof bytes, "RIFF"));
    EXPECT_TRUE(orvo::StartsWithBytes(bytes, 4, "RIFF"));
    EXPECT_FALSE(orvo::StartsWithBytes(bytes, 3, "RIFF"));
    EXPECT_FALSE(orvo::StartsWithBytes(bytes, sizeof bytes, "RIFX"));
    EXPECT_TRUE(orvo::StartsWithBytes(nullptr, 0, ""));
}

TEST(TextEdits, ParseIPv4Text)
{
    const struct
    {
        const wchar_t* text;
        std::uint32_t value;
    } cases[] = {
        {L"127.0.0.1", 2130706433u},
        {L"255.255.255.255", 0xFFFFFFFFu},
        {L"10.0.0.2", 0x0A000002u},
        {L"010.0.0.2", 0x0A000002u}, // decimal, leading zeros and all
        {L"10.0.2", 0},
        {L"10.0.0.2.1", 0},
        {L"10.0.0.256", 0},
        {L"10.0.0.x", 0},
        {L"10.0..2", 0},
        {L"10.0.0.2 ", 0},
        {L"-1.0.0.2", 0},
        {L"+1.0.0.2", 0},
        {L"99999999999.0.0.1", 0},
        {L"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, orvo::ParseIPv4Text(String(c.text))) << orvo::ToUtf8(String(c.text));
}

} // namespace
