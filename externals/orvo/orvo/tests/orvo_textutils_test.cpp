// URL parts, entities, colour texts and version texts.
#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_entities.h"
#include "orvo/orvo_urlparts.h"
#include "orvo/orvo_versioncode.h"
#include "orvo/orvo_versiontext.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(UrlParts, SplitsAndLowersSchemeAndHostOnly)
{
    const orvo::UrlParts u("HTTPS://Example.COM/a/B?x=1&Y=2");
    EXPECT_EQ("https", u.scheme);
    EXPECT_EQ("example.com", u.host);
    EXPECT_EQ("/a/B", u.path);
    EXPECT_EQ("x=1&Y=2", u.query);

    const orvo::UrlParts plain("Mailto:Someone");
    EXPECT_EQ("mailto:someone", plain.scheme);
    EXPECT_EQ("", plain.host);
    EXPECT_EQ("", plain.path);

    const orvo::UrlParts hostOnly("ftp://Host");
    EXPECT_EQ("host", hostOnly.host);
    EXPECT_EQ("", hostOnly.path);
    const orvo::UrlParts later("http://h/p/q?a?b");
    EXPECT_EQ("/p/q", later.path);
    EXPECT_EQ("a?b", later.query);
}

TEST(Entities, TableShape)
{
    EXPECT_EQ(254u, orvo::EntityByCode().size());
    EXPECT_EQ(254u, orvo::CodeByEntity().size());
    EXPECT_EQ(32, orvo::CodeByEntity().at("nbsp"));
    EXPECT_EQ(orvo::String(L"&dollar;"), orvo::EntityByCode().at(36));
    EXPECT_EQ(orvo::String(L"&euro;"), orvo::EntityByCode().at(0x20AC));
}

TEST(Entities, EscapeAndUnescape)
{
    struct Case
    {
        const char* name;
        const wchar_t* plain;
        const wchar_t* escaped;
    } cases[] = {
        {"markup", L"<a & b>", L"&lt;a &amp; b&gt;"},
        {"quotes", L"\"'", L"&quot;&apos;"},
        {"latin letter", L"caf\u00E9", L"caf&eacute;"},
        {"no entity", L"a\u2028b", L"a&#x2028;b"},
        {"control", L"\x01", L"&#x1;"},
        {"white space stays", L"a b\tc\nd\re", L"a b\tc\nd\re"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::String(c.escaped), orvo::EscapeEntities(c.plain));
        EXPECT_EQ(orvo::String(c.plain), orvo::UnescapeEntities(c.escaped));
    }
    EXPECT_EQ(orvo::String(L"<a &amp; b>"), orvo::EscapeEntities(L"<a & b>", L"<>"));
    EXPECT_FALSE(orvo::NeedsEscaping(' '));
    EXPECT_TRUE(orvo::NeedsEscaping(127 + 1));
    EXPECT_FALSE(orvo::NeedsEscaping(127));
}

TEST(Entities, UnescapeKeepsWhatItCannotRead)
{
    struct Case
    {
        const char* name;
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {"nbsp is a plain space", L"a&nbsp;b", L"a b"},
        {"unknown name", L"&bogus;", L"&bogus;"},
        {"bad hex", L"&#xZZ;", L"&#xZZ;"},
        {"decimal and hex", L"&#65;&#x42;", L"AB"},
        {"empty digits", L"&#;&#x;", L"&#;&#x;"},
        {"names are case-sensitive", L"&AMP;", L"&AMP;"},
        {"no semicolon ends decoding", L"&lt;x &amp y", L"<x &amp y"},
        {"lone ampersand before a reference", L"a & b &lt; c", L"a & b < c"},
        {"nul is not decoded", L"&#0;", L"&#0;"},
        {"beyond unicode", L"&#x110000;", L"&#x110000;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::String(c.out), orvo::UnescapeEntities(c.in));
    }
}

TEST(Colour, FormatsBothForms)
{
    EXPECT_EQ(orvo::String(L"255, 128, 0"), orvo::FormatColourText({255, 128, 0, 255}));
    EXPECT_EQ(orvo::String(L"#FF8000"), orvo::FormatHtmlColour({255, 128, 0, 255}));
    EXPECT_EQ(orvo::String(L"255, 128, 0, 64"), orvo::FormatColourText({255, 128, 0, 64}));
    EXPECT_EQ(orvo::String(L"#40FF8000"), orvo::FormatHtmlColour({255, 128, 0, 64}));
    EXPECT_EQ(orvo::String(L"#0A0B0C"), orvo::FormatHtmlColour({10, 11, 12, 255}));
}

TEST(Colour, Parses)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool ok;
        orvo::ColourRgba expected;
    } cases[] = {
        {"three parts keep alpha", L" 255 , 128,0", true, {255, 128, 0, 7}},
        {"four parts", L"1, 2, 3, 4", true, {1, 2, 3, 4}},
        {"extra parts ignored", L"1, 2, 3, 4, 5", true, {1, 2, 3, 4}},
        {"html rgb", L"#FF8000", true, {255, 128, 0, 255}},
        {"html argb", L"#40ff8000", true, {255, 128, 0, 64}},
        {"html trailing ignored", L"#40FF8000zz", true, {255, 128, 0, 64}},
        {"two pairs", L"#FF80", false, {9, 9, 9, 7}},
        {"odd digits", L"#FF800", false, {9, 9, 9, 7}},
        {"two parts", L"1, 2", false, {9, 9, 9, 7}},
        {"not a number", L"1, x, 3", false, {9, 9, 9, 7}},
        {"channel above 255", L"256, 0, 0", false, {9, 9, 9, 7}},
        {"empty", L"", false, {9, 9, 9, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::ColourRgba colour{9, 9, 9, 7};
        EXPECT_EQ(c.ok, orvo::ParseColour(c.text, colour));
        EXPECT_EQ(c.expected, colour);
    }
}

TEST(VersionCode, Parses)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        int major;
        char separator;
        int minor;
    } cases[] = {
        {"firmware", "02S12", true, 2, 'S', 12},
        {"dotted", "1.5", true, 1, '.', 5},
        {"prefix skipped", "v3-4", true, 3, '-', 4},
        {"major only", "12", false, -1, 0, -1},
        {"trailing letter", "1.5a", false, -1, 0, -1},
        {"double separator", "1..5", false, -1, 0, -1},
        {"huge number", "99999999999.1", false, -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::VersionCode v(c.text);
        EXPECT_EQ(c.major, v.major);
        EXPECT_EQ(c.minor, v.minor);
        EXPECT_EQ(c.separator, v.separator);
        EXPECT_EQ(c.ok ? std::string(c.text) : std::string(), v.text);
        orvo::VersionCode again;
        EXPECT_EQ(c.ok, again.parse(c.text));
    }
}

TEST(VersionText, ParsesAndKeepsText)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool ok;
        int major;
        wchar_t separator;
        int minor;
    } cases[] = {
        {"prefixed", L"R4.12", true, 4, '.', 12},
        {"dash", L"1-5", true, 1, '-', 5},
        {"major only", L"12", false, -1, 0, -1},
        {"no minor", L"12x", false, -1, 'x', -1},
        {"double separator", L"1..5", false, -1, '.', -1},
        {"wide digit is no digit", L"1.\u0665", false, -1, '.', -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::VersionText v{orvo::String(c.text)};
        EXPECT_EQ(c.ok, v.isValid());
        EXPECT_EQ(c.major, v.major);
        EXPECT_EQ(c.minor, v.minor);
        EXPECT_EQ(std::uint16_t(c.separator), v.separator);
        EXPECT_EQ(orvo::String(c.text), v.text);
    }
}

TEST(VersionText, SortsInvalidFirstThenByNumbers)
{
    std::vector<orvo::VersionText> list;
    for (const wchar_t* t : {L"2.0", L"1.10", L"abc", L"1.5", L"1-5", L"0x"})
        list.emplace_back(orvo::String(t));
    std::sort(list.begin(), list.end());
    std::vector<orvo::String> texts;
    for (const auto& v : list)
        texts.push_back(v.text);
    const std::vector<orvo::String> expected{L"0x", L"abc", L"1-5", L"1.5", L"1.10", L"2.0"};
    EXPECT_EQ(expected, texts);

    const orvo::VersionText upper{orvo::String(L"B")}, lower{orvo::String(L"a")};
    EXPECT_TRUE(upper < lower); // ordinal, case-sensitive
    const orvo::VersionText same{orvo::String(L"v1.5")}, other{orvo::String(L"1.5")};
    EXPECT_FALSE(same < other);
    EXPECT_FALSE(other < same);
}

} // namespace
