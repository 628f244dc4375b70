#include "orvo/orvo_stringtoint.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using orvo::String;

struct IntCase
{
    const char* name;
    const wchar_t* text;
    int base;
    bool ok;
    std::int64_t value;
    const wchar_t* message; // raised without a flag; null when it succeeds
};

TEST(StringToInt, BasesSignsOverflowAndJunk)
{
    const IntCase cases[] = {
        {"hex prefix", L"0x1F", -1, true, 31, nullptr},
        {"dollar", L"$1F", -1, true, 31, nullptr},
        {"h suffix", L"1Fh", -1, true, 31, nullptr},
        {"0b prefix", L"0b101", -1, true, 5, nullptr},
        {"b prefix", L"b101", -1, true, 5, nullptr},
        {"negative detected", L"-12", -1, true, -12, nullptr},
        {"plus sign detects nothing", L"+5", -1, false, 0, L"Unknown base (0) for conversion of \"+5\""},
        {"leading space detects nothing", L" 5", -1, false, 0, L"Unknown base (0) for conversion of \" 5\""},
        {"letters detect nothing", L"xyz", -1, false, 0, L"Unknown base (0) for conversion of \"xyz\""},
        {"trailing junk ignored", L"12abc", 10, true, 12, nullptr},
        {"no digits", L"abc", 10, false, 0, L"Converting: \"abc\" to type: int"},
        {"sign and space in base 10", L" +5", 10, true, 5, nullptr},
        {"octal", L"17", 8, true, 15, nullptr},
        {"hex explicit", L"ff", 16, true, 255, nullptr},
        {"max", L"2147483647", 10, true, 2147483647, nullptr},
        {"min", L"-2147483648", 10, true, -2147483648LL, nullptr},
        {"overflow", L"2147483648", 10, false, 0, L"Converting: \"2147483648\" to type: int"},
        {"unknown base", L"12", 7, false, 0, L"Unknown base (7) for conversion of \"12\""},
        {"binary stops at space", L"101 x", 2, true, 5, nullptr},
        {"binary bad digit", L"102", 2, false, 0, L"Converting: \"102\" to type: int"},
        {"binary reads 31 digits", L"1111111111111111111111111111111111111111", 2, true, 2147483647, nullptr},
        {"empty", L"", 10, true, 0, nullptr},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = !c.ok;
        if (*c.text == 0)
            ok = true; // an empty text leaves the flag alone
        EXPECT_EQ(orvo::StringToInt(String(c.text), &ok, c.base), c.value);
        EXPECT_EQ(ok, c.ok);
        if (c.message) {
            try {
                orvo::StringToInt(String(c.text), nullptr, c.base);
                ADD_FAILURE() << "no exception";
            } catch (const orvo::BadStringConversion& e) {
                EXPECT_EQ(e.message(), String(c.message));
            }
        } else {
            EXPECT_EQ(orvo::StringToInt(String(c.text), nullptr, c.base), c.value);
        }
    }
}

TEST(StringToInt, EmptyLeavesFlagAndRaisesNothing)
{
    bool ok = false;
    EXPECT_EQ(orvo::StringToUInt64(String(), &ok, -1), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(orvo::StringToDouble(String(), &ok), 0.0);
    EXPECT_FALSE(ok);
}

TEST(StringToInt, WidthsAndTypeNames)
{
    bool ok = false;
    EXPECT_EQ(orvo::StringToUInt(String(L"4294967295"), &ok), 4294967295u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(orvo::StringToUInt(String(L"4294967296"), &ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(orvo::StringToInt64(String(L"-9223372036854775808"), &ok), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(ok);
    EXPECT_EQ(orvo::StringToUInt64(String(L"0xFFFFFFFFFFFFFFFF"), &ok, -1), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(ok);
    EXPECT_EQ(orvo::StringToUInt64(String(L"18446744073709551616"), &ok), 0u);
    EXPECT_FALSE(ok);
    // 64 binary digits fit the unsigned 64-bit reader; the signed one reads 63.
    const String ones(64, L'1');
    EXPECT_EQ(orvo::StringToUInt64(ones, &ok, 2), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(orvo::StringToInt64(ones, &ok, 2), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(orvo::StringToUInt(ones, &ok, 2), std::numeric_limits<std::uint32_t>::max());

    const struct
    {
        const char* name;
        void (*call)();
        const wchar_t* message;
    } raising[] = {
        {"uint", [] { orvo::StringToUInt(String(L"q")); }, L"Converting: \"q\" to type: unsigned int"},
        {"int64", [] { orvo::StringToInt64(String(L"q")); }, L"Converting: \"q\" to type: long"},
        {"uint64", [] { orvo::StringToUInt64(String(L"q")); }, L"Converting: \"q\" to type: unsigned long"},
        {"float", [] { orvo::StringToFloat(String(L"q")); }, L"Converting: \"q\" to type: float"},
        {"double", [] { orvo::StringToDouble(String(L"q")); }, L"Converting: \"q\" to type: double"},
        {"bool", [] { orvo::StringToBool(String(L"maybe")); }, L"Converting: \"maybe\" to type: bool"},
        {"marker removed", [] { orvo::StringToInt(String(L"0xZZ"), nullptr, -1); }, L"Converting: \"ZZ\" to type: int"},
    };
    for (const auto& c : raising) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const orvo::BadStringConversion& e) {
            EXPECT_EQ(e.message(), String(c.message));
        }
    }
}

TEST(StringToInt, FloatingValues)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(orvo::StringToDouble(String(L"2.5e3xyz"), &ok), 2500.0);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(orvo::StringToFloat(String(L"-0.25"), &ok), -0.25f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(orvo::StringToFloat(String(L"1e60"), &ok), 0.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(orvo::StringToDouble(String(L"."), &ok), 0.0);
    EXPECT_FALSE(ok);
}

TEST(StringToBool, WordsNumbersAndFailure)
{
    const struct
    {
        const wchar_t* text;
        bool ok;
        bool value;
    } cases[] = {
        {L"Yes", true, true}, {L"N", true, false},     {L"TRUE", true, true}, {L"f", true, false},
        {L"2", true, true},   {L"0", true, false},     {L"1", true, true},    {L"-3x", true, true},
        {L"maybe", false, false}, {L"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.text).utf8_string());
        bool ok = !c.ok;
        EXPECT_EQ(orvo::StringToBool(String(c.text), &ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(TrimNumberZeros, FractionsOnly)
{
    const struct
    {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"2.500", L"2.5"}, {L"3.000", L"3"}, {L"100", L"100"}, {L"0.0", L"0"}, {L"", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.in).utf8_string());
        String s(c.in);
        orvo::TrimNumberZeros(s);
        EXPECT_EQ(s, String(c.out));
    }
}

} // namespace
