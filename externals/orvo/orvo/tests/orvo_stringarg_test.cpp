#include "orvo/orvo_string.h"

#include <gtest/gtest.h>

namespace {

using orvo::String;

TEST(StringArg, PlaceholdersTakeArgumentsInAscendingOrder)
{
    struct Case
    {
        const char* name;
        String got;
        const wchar_t* want;
    };
    const Case cases[] = {
        {"one-based", String("%1 of %2").arg(3).arg(7), L"3 of 7"},
        {"zero-based", String("%0 %1").arg(3).arg(7), L"3 7"},
        {"reversed", String("%2 then %1").arg("x").arg("y"), L"y then x"},
        {"percent", String("%0%%").arg(50), L"50%"},
        {"percent inside", String("%1 (%2%% raw)").arg("a").arg("b"), L"a (b% raw)"},
        {"escaped placeholder stays", String("%0 %%1").arg("x"), L"x %1"},
        {"missing argument keeps digit", String("%0 %5").arg("x"), L"x 5"},
        {"bad placeholder ends scan", String("100% %1").arg("x"), L"100 1"},
        {"braced", String("<%{12}>").arg("x"), L"<x>"},
        {"trailing percent", String("a%").arg("x"), L"a"},
        {"repeated", String("%0-%0").arg("x"), L"x-x"},
        {"arguments are not rescanned", String("%0").arg("%1").arg("y"), L"%1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, String(c.want));
    }
}

TEST(StringArg, NumberArguments)
{
    struct Case
    {
        const char* name;
        String got;
        const wchar_t* want;
    };
    const Case cases[] = {
        {"zero fill", String("%0").arg(5u, 3, 10, '0'), L"005"},
        {"left aligned", String("%0").arg(5u, -3, 10, '*'), L"5**"},
        {"cut", String("%0").arg(12345u, 3), L"123"},
        {"hex of negative", String("%0").arg(-42, 0, 16), L"FFFFFFD6"},
        {"binary of negative", String("%0").arg(-42, 0, 2), L"11111111111111111111111111010110"},
        {"decimal", String("%0").arg(-42), L"-42"},
        {"unknown base", String("%0").arg(-42, 0, 7), L"??" L"?-42"},
        {"octal", String("%0").arg(8, 0, 8), L"10"},
        {"most negative", String("%0").arg(INT64_MIN), L"-9223372036854775808"},
        {"hex 16 bit", String("%0").argHex(0x1234), L"1234"},
        {"hex 8 bit", String("%0").argHex(0x12), L"12"},
        {"hex 32 bit", String("%0").argHex(0x12345), L"00012345"},
        {"hex of -1", String("%0").argHex(-1), L"00000000FFFFFFFF"},
        {"hex8", String("%0").argHex8(0xAB), L"000000AB"},
        {"double trimmed", String("%0").arg(2.5, 'f', -1), L"2.5"},
        {"double integral", String("%0").arg(2.0, 'f', -1), L"2"},
        {"double exponent", String("%0").arg(1.5e10, 'e', -1), L"1.5e+10"},
        {"double fixed", String("%0").arg(2.5, 'f', 2), L"2.50"},
        {"nine arguments",
         String("%1%2%3%4%5%6%7%8%9").arg(1).arg(2).arg(3).arg(4).arg(5).arg(6).arg(7).arg(8).arg(9),
         L"123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, String(c.want));
    }
}

TEST(StringArg, TranslateCallbackSeesTheText)
{
    EXPECT_EQ(orvo::translate(String(L"same")), String(L"same"));
    orvo::setTranslateCallback([](void*, String& out, const String& in) { out = String(L"[") + in + String(L"]"); },
                               nullptr);
    EXPECT_EQ(orvo::translate(String(L"t")), String(L"[t]"));
    orvo::setTranslateCallback(nullptr, nullptr);
}

} // namespace
