#include "orvo/orvo_string.h"

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_parsers_errors.h"

namespace {

using orvo::String;
using Bytes = std::vector<std::uint8_t>;

TEST(String, NarrowConstructionUsesWindows1252AndKeepsEmbeddedNul)
{
    EXPECT_TRUE(String(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(String("").empty());
    EXPECT_EQ(String("A\0B", 3).length(), 3u);
    EXPECT_EQ(String("AB\0", 3).length(), 2u); // one trailing NUL dropped
    EXPECT_EQ(String("\x80\xE9").toStdWString(), std::wstring(L"\u20AC\u00E9"));
    EXPECT_EQ(orvo::ToAnsi(String(L"\u20AC\u00E9\u4E00")), std::string("\x80\xE9?"));
}

TEST(String, TrimmingMidAndAffixes)
{
    String a(L"AB \0\0 ", 6);
    a.trimRight();
    EXPECT_EQ(a, String(L"AB"));

    String b(L"\0 AB", 4);
    b.trimLeft();
    EXPECT_EQ(b.length(), 4u); // a leading NUL stays, and so does what follows it

    EXPECT_TRUE(orvo::Trim(String(L" \t\n ")).empty());
    String z(L"\u200BX");
    z.trimLeft();
    EXPECT_EQ(z, String(L"X"));

    EXPECT_TRUE(String(L"ABC").mid(5, 3).empty());
    EXPECT_EQ(String(L"ABC").mid(1, 100), String(L"BC"));
    EXPECT_TRUE(orvo::StartsWith(String(L"abc"), String()));
    EXPECT_FALSE(orvo::StartsWith(String(L"ab"), String(L"abc")));
    EXPECT_TRUE(orvo::EndsWith(String(L"abc"), String(L"bc")));

    std::string n = "\x85 x \x85";
    orvo::trimLeft(n);
    orvo::trimRight(n);
    EXPECT_EQ(n, "\x85 x \x85"); // high bytes never count as white space
    std::string m = std::string("\0 x \0", 5);
    orvo::trimLeft(m);
    orvo::trimRight(m);
    EXPECT_EQ(m, "x");
    EXPECT_EQ(orvo::ToLower(String(L"AbC\u00C4")), String(L"abc\u00C4"));
}

TEST(String, EncodeAndDecode)
{
    Bytes out{1, 2};
    orvo::EncodeString(String(), out, 1252);
    EXPECT_TRUE(out.empty());
    orvo::EncodeString(String(L"A"), out, 1200);
    EXPECT_EQ(out, (Bytes{0x41, 0, 0, 0}));
    orvo::EncodeString(String(L"A"), out, 65001);
    EXPECT_EQ(out, (Bytes{0x41, 0}));
    orvo::EncodeString(String(L"\U0001F600"), out, 1200);
    EXPECT_EQ(out, (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
    EXPECT_THROW(orvo::EncodeString(String(L"A"), out, 1252), orvo::Exception);

    String s;
    const Bytes ab{0x41, 0, 0x42, 0}, anul{0x41, 0, 0, 0}, odd{0x41, 0, 0x42};
    orvo::DecodeString(s, ab.data(), ab.size(), 1200);
    EXPECT_EQ(s, String(L"AB"));
    orvo::DecodeString(s, anul.data(), anul.size(), 1200);
    EXPECT_EQ(s.length(), 2u);
    orvo::DecodeString(s, odd.data(), odd.size(), 1200);
    EXPECT_EQ(s, String(L"A"));
    orvo::DecodeString(s, odd.data(), odd.size(), 65001);
    EXPECT_EQ(s, String(L"A"));
    EXPECT_THROW(orvo::DecodeString(s, nullptr, 0, 1252), orvo::Exception);
}

TEST(String, Utf8AndHex)
{
    std::string u;
    orvo::AppendUtf8(0x20AC, u);
    EXPECT_EQ(u, "\xE2\x82\xAC");
    EXPECT_THROW(orvo::AppendUtf8(0xD800, u), orvo::parsers::EncodingException);
    EXPECT_THROW(orvo::AppendUtf8(0x110000, u), orvo::parsers::EncodingException);
    EXPECT_EQ(u, "\xE2\x82\xAC");
    EXPECT_EQ(orvo::FromUtf8(std::string("\xE2\x82\xAC\xFF")), String(L"\u20AC\uFFFD"));
    EXPECT_EQ(orvo::ToUtf8Bytes(String(L"a")), (Bytes{'a', 0}));

    const std::uint8_t bytes[] = {0x0F, 0xA0};
    wchar_t hex[5];
    orvo::ToHex(bytes, 2, hex);
    EXPECT_EQ(std::wstring(hex), L"0FA0");
    std::uint8_t back[2] = {};
    EXPECT_TRUE(orvo::FromHex(L"0fA0", 4, back));
    EXPECT_EQ(back[0], 0x0F);
    EXPECT_EQ(back[1], 0xA0);
    EXPECT_FALSE(orvo::FromHex(L"0fA", 3, back));
    EXPECT_FALSE(orvo::FromHex(L"0G", 2, back));
}

TEST(String, OemRoundTripsThroughCodePage437)
{
    EXPECT_EQ(orvo::FromOem(std::string("\x82\xE1")), String(L"\u00E9\u00DF"));
    EXPECT_EQ(orvo::ToOem(String(L"\u00E9\u00DF")), std::string("\x82\xE1"));
}

TEST(String, HashIsXxh32OverUtf16LittleEndian)
{
    // XXH32 of the empty input with seed 0.
    EXPECT_EQ(orvo::StringHash(String()), 0x02CC5D05u);
    EXPECT_EQ(orvo::StringHash(String(L"ab")), orvo::StringHash(String("ab")));
    EXPECT_NE(orvo::StringHash(String(L"ab")), orvo::StringHash(String(L"ba")));
}

TEST(StringView, RangeChecksAndSplit)
{
    const char* p = "ab,cd";
    EXPECT_TRUE(orvo::StringView<char>(nullptr, nullptr).empty());
    EXPECT_THROW(orvo::StringView<char>(p, nullptr), orvo::InternalException);
    EXPECT_THROW(orvo::StringView<char>(nullptr, p), orvo::InternalException);
    EXPECT_THROW(orvo::StringView<char>(p + 1, p), orvo::InternalException);

    orvo::StringView<char> v(p);
    auto first = v.split(v.indexOf(','));
    EXPECT_EQ(first.str(), "ab");
    EXPECT_EQ(v.str(), "cd");
    orvo::StringView<char> w(p);
    EXPECT_EQ(w.split(-1).str(), "ab,cd");
    EXPECT_TRUE(w.empty());
}

TEST(StringStream, AppendsToTarget)
{
    String x(L"x");
    {
        orvo::StringStream s(x);
        s << 42;
    }
    EXPECT_EQ(x, String(L"x42"));
}

} // namespace
