#include "orvo/orvo_hextext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HexText, WritesAndReadsDigestTexts)
{
    const std::uint8_t bytes[] = {0x00, 0x7f, 0xa0, 0xff};
    EXPECT_EQ("007fa0ff", orvo::BytesToHex(bytes, sizeof bytes));
    EXPECT_EQ("007FA0FF", orvo::BytesToHexUpper(bytes, sizeof bytes));
    std::uint8_t sha1[20] = {0xde, 0xad};
    EXPECT_EQ(L"DEAD000000000000000000000000000000000000", orvo::Sha1Text(sha1));

    struct Case
    {
        const char* text;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"", {}},
        {"7f", {0x7f}},
        {"007FA0ff", {0x00, 0x7f, 0xa0, 0xff}},
        {"12345", {0, 0, 0}},              // odd length: nothing decoded
        {"7f7g01", {0x7f, 0, 0}},          // stops at the first bad pair
        {"zz7f", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.bytes, orvo::FromHex(c.text));
    }

    std::uint8_t b = 0x55;
    EXPECT_TRUE(orvo::HexByte('7', 'f', b));
    EXPECT_EQ(0x7f, b);
    EXPECT_FALSE(orvo::HexByte('7', 'g', b));
    EXPECT_EQ(0x70, orvo::HexPairValue('7', 'g'));
    std::uint8_t v = 0;
    EXPECT_TRUE(orvo::HexDigitValue('F', v));
    EXPECT_EQ(15, v);
    EXPECT_FALSE(orvo::HexDigitValue('G', v));
}

} // namespace
