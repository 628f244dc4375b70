#include "orvo/orvo_numbertext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_urlencode.h"

namespace {

using orvo::String;

TEST(NumberText, DigitsInEachBase)
{
    struct Case
    {
        std::uint64_t value;
        const char* binary;
        const char* hex;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {5, "101", "5"},
        {255, "11111111", "FF"},
        {0xABCDEF01, "10101011110011011110111100000001", "ABCDEF01"},
        {~0ull, "1111111111111111111111111111111111111111111111111111111111111111", "FFFFFFFFFFFFFFFF"},
    };
    String out("old text");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        orvo::ToBinaryString(out, c.value);
        EXPECT_EQ(out, String(c.binary));
        orvo::ToHexString(out, c.value);
        EXPECT_EQ(out, String(c.hex));
    }
    const std::int64_t decimals[] = {0, 7, -1, 1234567890123, -987654321, std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t v : decimals) {
        SCOPED_TRACE(v);
        orvo::ToDecimalString(out, v);
        EXPECT_EQ(out, String(std::to_string(v)));
    }
    orvo::ToDecimalString(out, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(out, String("-9223372036854775808"));

    // The formatter takes 64-bit integers as their decimal text, padded to a width.
    EXPECT_EQ(String(String("%0|%1").arg(std::numeric_limits<std::int64_t>::min()).arg(std::uint64_t(42), 6, 10, '0')),
              String("-9223372036854775808|000042"));
}

TEST(NumberText, UrlEncodeKeepsOnlyTheUnreservedBytes)
{
    struct Case
    {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"a b&c~", "a%20b%26c~"},
        {"\xC3\xA9", "%C3%A9"},
        {"Az09-._~", "Az09-._~"},
        {"+/?=%", "%2B%2F%3F%3D%25"},
        {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(orvo::UrlEncode(c.in), c.out);
    }
}

TEST(NumberText, ParseUnsignedReadsTheLeadingNumber)
{
    struct Case
    {
        std::string text;
        std::uint64_t value;
        std::size_t read;
    };
    const Case cases[] = {
        {"0x1F,", 31, 4},
        {"0X1F", 0, 1}, // the upper-case prefix is read in base 10
        {"abc", 0, 0},
        {"", 0, 0},
        {"123", 123, 3},
        {"  42 rest", 42, 4}, // leading blanks count as read
        {"0x", 0, 1},
        {"18446744073709551616", ~0ull, 20}, // out of range: the largest value
        {"-1", ~0ull, 2},                    // a sign, as the C library takes it
        {std::string(70, '1'), ~0ull, 63},   // only 63 characters are looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint64_t value = 99;
        const orvo::TextSpan<char> text{c.text.data(), c.text.data() + c.text.size()};
        const orvo::TextSpan<char> read = orvo::ParseUnsigned(text, value);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(read.first, text.first);
        EXPECT_EQ(read.size(), c.read);

        const std::wstring wide(c.text.begin(), c.text.end());
        std::uint64_t wideValue = 99;
        const orvo::TextSpan<wchar_t> wread =
            orvo::ParseUnsigned(orvo::TextSpan<wchar_t>{wide.data(), wide.data() + wide.size()}, wideValue);
        EXPECT_EQ(wideValue, c.value);
        EXPECT_EQ(wread.size(), c.read);
    }
    // A span ends where the caller says, not at a NUL.
    const char text[] = "12345";
    std::uint64_t value = 0;
    EXPECT_EQ(orvo::ParseUnsigned(orvo::TextSpan<char>{text, text + 2}, value).size(), 2u);
    EXPECT_EQ(value, 12u);
}

} // namespace
