#include "orvo/platform/random.h"

#include <cstring>
#include <set>

#include <gtest/gtest.h>

namespace {

using orvo::platform::RpcUuid;

TEST(PlatformRandom, FillsLargeBuffersAndDiffers)
{
    std::uint8_t a[4096] = {};
    std::uint8_t b[4096] = {};
    ASSERT_TRUE(orvo::platform::randomBytes(a, sizeof a));
    ASSERT_TRUE(orvo::platform::randomBytes(b, sizeof b));
    EXPECT_NE(0, std::memcmp(a, b, sizeof a));
    EXPECT_TRUE(orvo::platform::randomBytes(nullptr, 0));
}

TEST(PlatformRandom, CreatedUuidsAreVersion4AndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        RpcUuid u;
        ASSERT_EQ(orvo::platform::RpcOk, orvo::platform::uuidCreate(u));
        const std::string text = orvo::platform::uuidToString(u);
        ASSERT_EQ(36u, text.size());
        EXPECT_EQ('4', text[14]);
        EXPECT_NE(std::string::npos, std::string("89ab").find(text[19]));
        seen.insert(text);
    }
    EXPECT_EQ(100u, seen.size());
}

TEST(PlatformRandom, TextFormUsesFieldValuesNotMemoryOrder)
{
    RpcUuid u;
    u.data1 = 0x00112233;
    u.data2 = 0x4455;
    u.data3 = 0x6677;
    const std::uint8_t d4[8] = {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    std::memcpy(u.data4, d4, 8);
    EXPECT_EQ("00112233-4455-6677-8899-aabbccddeeff", orvo::platform::uuidToString(u));
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&u);
    EXPECT_EQ(0x33, raw[0]);

    RpcUuid back;
    ASSERT_EQ(orvo::platform::RpcOk, orvo::platform::uuidFromString("00112233-4455-6677-8899-AABBCCDDEEFF", back));
    EXPECT_EQ(0, std::memcmp(&u, &back, 16));
}

TEST(PlatformRandom, RejectsMalformedText)
{
    for (const char* text : {"", "00112233-4455-6677-8899-aabbccddeef", "00112233-4455-6677-8899-aabbccddeeffa",
                             "00112233+4455-6677-8899-aabbccddeeff", "0011223g-4455-6677-8899-aabbccddeeff",
                             "{00112233-4455-6677-8899-aabbccddeeff}"}) {
        SCOPED_TRACE(text);
        RpcUuid u;
        u.data1 = 7;
        EXPECT_EQ(orvo::platform::RpcInvalidStringUuid, orvo::platform::uuidFromString(text, u));
        EXPECT_EQ(7u, u.data1);
    }
}

} // namespace
