#include "orvo/orvo_canidtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orvo::CanId;
using orvo::CanIdDecimal;
using orvo::CanIdRegisterAligned;

TEST(CanIdText, ShownInDecimalOrPaddedHexadecimal)
{
    struct Case
    {
        const char* name;
        CanId id;
        std::uint8_t options;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"none", CanId(), 0, L""},
        {"none decimal", CanId(), CanIdDecimal, L""},
        {"standard hex", CanId(0x123, false), 0, L"0x123"},
        {"small standard hex", CanId(0x7, false), 0, L"0x007"},
        {"standard aligned", CanId(0x123, false), CanIdRegisterAligned, L"0x2460"},
        {"extended hex", CanId(0x800, true), 0, L"0x00000800"},
        {"extended aligned", CanId(0x1ABCDEF, true), CanIdRegisterAligned, L"0x0D5E6F78"},
        {"standard decimal", CanId(0x123, false), CanIdDecimal, L"291"},
        {"extended decimal", CanId(0x1FFFFFFF, true), CanIdDecimal, L"536870911"},
        {"aligned decimal", CanId(0x123, false), CanIdDecimal | CanIdRegisterAligned, L"9312"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::wstring(c.text), orvo::CanIdToText(c.id, c.options).ToStdWstring());
    }
}

TEST(CanIdText, NumbersReadInTheMarkedBaseHexadecimalByDefault)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        std::uint8_t options;
        bool ok;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"plain hex", L"7FF", 0, true, 0x7FF},
        {"decimal digits read as hex", L"800", 0, true, 0x800},
        {"0x mark", L"0x1A", 0, true, 0x1A},
        {"dollar mark", L"$1A", 0, true, 0x1A},
        {"h mark", L"1Ah", 0, true, 0x1A},
        {"looks like a binary mark", L"b1", 0, true, 0xB1},
        {"blanks around", L"  12  ", 0, true, 0x12},
        {"stray letter", L"12G", 0, false, 0},
        {"sign", L"-5", 0, false, 0},
        {"empty", L"", 0, false, 0},
        {"beyond 32 bits", L"100000000", 0, false, 0},
        {"largest", L"FFFFFFFF", 0, true, 0xFFFFFFFF},
        {"decimal", L"2048", CanIdDecimal, true, 2048},
        {"decimal with 0x", L"0x800", CanIdDecimal, true, 0x800},
        {"decimal with binary mark", L"0b101", CanIdDecimal, true, 5},
        {"hex digits in decimal", L"7FF", CanIdDecimal, false, 0},
        {"decimal overflow", L"4294967296", CanIdDecimal, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t value = 0;
        EXPECT_EQ(c.ok, orvo::ParseCanIdNumber(orvo::String(c.text), c.options, value));
        if (c.ok)
            EXPECT_EQ(c.value, value);
    }
}

TEST(CanIdText, KindAndMaskingOfTypedNumbers)
{
    struct Case
    {
        const char* name;
        std::uint32_t number;
        std::uint8_t options;
        bool needsExtended;
        std::uint32_t standard;
        std::uint32_t extended;
    };
    const Case cases[] = {
        {"fits 11 bits", 0x7FF, 0, false, 0x7FF, 0x200007FF},
        {"beyond 11 bits", 0x800, 0, true, 0x000, 0x20000800},
        {"flag bit", 0x20000001, 0, true, 0x001, 0x20000001},
        {"beyond 29 bits masked", 0xFFFFFFFF, 0, true, 0x7FF, 0x3FFFFFFF},
        {"aligned standard", 0x2460, CanIdRegisterAligned, false, 0x123, 0x2000048C},
        {"aligned largest standard", 0xFFE0, CanIdRegisterAligned, false, 0x7FF, 0x20001FFC},
        {"aligned beyond standard", 0x10000, CanIdRegisterAligned, true, 0x000, 0x20002000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.needsExtended, orvo::CanIdNumberNeedsExtended(c.number, c.options));
        EXPECT_EQ(c.standard, orvo::CanIdFromNumber(c.number, false, c.options).value());
        EXPECT_EQ(c.extended, orvo::CanIdFromNumber(c.number, true, c.options).value());
    }
}

TEST(CanIdText, EveryShownTextReadsBackToItsIdentifier)
{
    for (const std::uint8_t options : {std::uint8_t(0), std::uint8_t(CanIdDecimal), std::uint8_t(CanIdRegisterAligned),
                                       std::uint8_t(CanIdDecimal | CanIdRegisterAligned)})
        for (const CanId id : {CanId(0, false), CanId(0x7FF, false), CanId(0x123, false), CanId(0, true),
                               CanId(0x1FFFFFFF, true), CanId(0x800, true)}) {
            SCOPED_TRACE(std::to_string(options) + " " + std::to_string(id.value()));
            std::uint32_t number = 0;
            ASSERT_TRUE(orvo::ParseCanIdNumber(orvo::CanIdToText(id, options), options, number));
            EXPECT_EQ(id, orvo::CanIdFromNumber(number, id.isExtended(), options));
        }
}

} // namespace
