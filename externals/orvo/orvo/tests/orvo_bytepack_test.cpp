#include "orvo/orvo_bytepack.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

TEST(BytePack, TextFormsRoundTrip)
{
    struct Case
    {
        const char* name;
        std::uint8_t mask;
        const wchar_t* text;
    } cases[] = {
        {"lsb", 0x01, L"LSB"},     {"msb", 0x08, L"MSB"},          {"single", 0x04, L"B2"},
        {"list", 0x0B, L"B{0,1,3}"}, {"range", 0x06, L"B1-B2"},    {"full", 0x0F, L"B0-B3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::String(c.text), orvo::BytePack(c.mask, 4).toString());
        orvo::BytePack read(0, 4);
        read.fromString(c.text);
        EXPECT_EQ(c.mask, read.mask);
    }
}

TEST(BytePack, ReaderLeavesMaskOnBadTextAndListsAdd)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        std::uint8_t expected;
    } cases[] = {
        {"garbage", L"xyz", 0x10},
        {"reversed range", L"B3-B1", 0x10},
        {"index out of range", L"B9", 0x10},
        {"range replaces", L"B0-B1", 0x03},
        {"single adds", L"B0", 0x11},
        {"list adds until bad index", L"B{0,x,2}", 0x11},
        {"range trailing junk", L"B0-B1x", 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::BytePack pack(0x10, 8);
        pack.fromString(c.text);
        EXPECT_EQ(c.expected, pack.mask);
    }
}

TEST(BytePack, CountsOnlyBytesInsideTheSize)
{
    orvo::BytePack pack(0xF6, 4);
    EXPECT_EQ(2u, pack.bitCount());
    EXPECT_FALSE(pack.isFull());
    EXPECT_EQ(1u, pack.lowestBit());
    EXPECT_TRUE(pack.isContiguous());
    EXPECT_EQ(orvo::String(L"B1-B2"), pack.toString());

    EXPECT_EQ(2u, orvo::BytePack(0x00, 2).lowestBit());
    EXPECT_EQ(2u, orvo::BytePack(0x10, 2).lowestBit());
    EXPECT_TRUE(orvo::BytePack(0x00, 8).isContiguous());
    EXPECT_FALSE(orvo::BytePack(0x05, 8).isContiguous());
    EXPECT_TRUE(orvo::BytePack(0xFF, 8).isFull());
}

TEST(BytePack, SizeAboveEightThrowsAndKeepsSize)
{
    orvo::BytePack pack(0x01, 4);
    try {
        pack.setSize(9);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ("orvo::BytePack::setSize: size must be <= 8.", e.what());
    }
    EXPECT_EQ(4, pack.size);
    pack.setSize(8);
    EXPECT_EQ(8, pack.size);
}

} // namespace
