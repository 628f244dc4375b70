#include "orvo/orvo_wildcardlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvo::String;

TEST(Wildcard, MatchesWholeNamesWithoutAsciiCase)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    } cases[] = {
        {L"", L"*", true},          {L"anything.txt", L"*", true}, {L"a", L"?", true},
        {L"", L"?", false},         {L"ab", L"?", false},          {L"Report.CSV", L"*.csv", true},
        {L"report.csv", L"*.CSV", true}, {L"report.csv.bak", L"*.csv", false}, {L"a*b", L"a?b", true},
        {L"a*b", L"a\\*b", false},  {L"axb", L"a*b", true},        {L"ab", L"a*b", true},
        {L"abcbd", L"a*b*d", true}, {L"abcbe", L"a*b*d", false},   {L"\u00e9t\u00e9", L"\u00c9T\u00c9", false},
        {L"x", L"", false},         {L"", L"", true},              {L"mississippi", L"m*iss*ppi", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(String(c.name) + L" ~ " + c.pattern));
        EXPECT_EQ(c.matches, orvo::WildcardMatch(c.name, c.pattern));
    }
    // Many stars over a long name that cannot match: no blow-up, no deep recursion.
    const String longName(200000, L'a');
    EXPECT_FALSE(orvo::WildcardMatch(longName, L"*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(orvo::WildcardMatch(longName + L"b", L"*a*a*a*a*a*a*a*a*b"));
}

TEST(Wildcard, ListsKeepTheNonEmptyPartsInOrder)
{
    orvo::WildcardList list(L";*.a2l;;*.hex; ;");
    EXPECT_EQ((std::vector<String>{L"*.a2l", L"*.hex", L" "}), list.patterns());
    EXPECT_TRUE(list.matches(L"ECU.A2L"));
    EXPECT_TRUE(list.matches(L" "));
    EXPECT_FALSE(list.matches(L"  "));
    EXPECT_FALSE(list.matches(L"ecu.s19"));
    list.assign(L"*.s19");
    EXPECT_EQ(std::vector<String>{L"*.s19"}, list.patterns());
    EXPECT_TRUE(list.matches(L"ecu.s19"));
    EXPECT_FALSE(orvo::WildcardList().matches(L""));
}

} // namespace
