#include "orvo/orvo_uuid.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"

namespace {

template <class F>
orvo::String thrownMessage(F f)
{
    try {
        f();
    } catch (const orvo::Exception& e) {
        return e.message();
    }
    return orvo::String(L"<no exception>");
}

TEST(Uuid, NilPacksToZerosAndBack)
{
    const orvo::Uuid nil;
    EXPECT_TRUE(nil.isNil());
    EXPECT_EQ(std::string(32, '0'), nil.toPackedString());
    EXPECT_TRUE(orvo::Uuid::fromPackedString(std::string(32, '0')).isNil());
    EXPECT_EQ(orvo::String(L"00000000-0000-0000-0000-000000000000"), nil.toString());
    EXPECT_EQ(orvo::String(L"Invalid packed uuid string"),
              thrownMessage([] { orvo::Uuid::fromPackedString(std::string(31, '0')); }));
    EXPECT_EQ(orvo::String(L"Invalid packed uuid string"),
              thrownMessage([] { orvo::Uuid::fromPackedString(std::string(33, '0')); }));
}

TEST(Uuid, GeneratedValuesRoundTripThroughBothForms)
{
    const orvo::Uuid id(orvo::Uuid::Generate);
    ASSERT_FALSE(id.isNil());
    EXPECT_NE(id, orvo::Uuid(orvo::Uuid::Generate));

    const std::string packed = id.toPackedString();
    EXPECT_EQ(id, orvo::Uuid::fromPackedString(packed));
    EXPECT_EQ(id, orvo::Uuid::fromString(id.toNarrowString()));
    EXPECT_EQ(std::string::npos, packed.find('-'));

    const std::string text = id.toNarrowString();
    EXPECT_EQ(orvo::String(L"{") + orvo::String(text.c_str()) + L"}", id.toBracedString());
    std::string textDigits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(textDigits), [](char c) { return c != '-'; });
    std::transform(textDigits.begin(), textDigits.end(), textDigits.begin(), ::toupper);
    // The first field is little-endian in memory, so the packed form is not the text form.
    EXPECT_NE(textDigits, packed);
    EXPECT_EQ(textDigits.substr(0, 2), packed.substr(6, 2));
}

TEST(Uuid, KnownLayoutAndOrdering)
{
    const auto id = orvo::Uuid::fromString("00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ("33221100554477668899AABBCCDDEEFF", id.toPackedString());
    EXPECT_EQ(id, orvo::Uuid::fromPackedString("33221100554477668899aabbccddeeff"));
    // Non-hex characters read as 0.
    EXPECT_EQ(orvo::Uuid::fromPackedString("0F000000000000000000000000000000"),
              orvo::Uuid::fromPackedString("zFzz0000000000000000000000000000"));

    const auto low = orvo::Uuid::fromPackedString("7F000000000000000000000000000000");
    const auto high = orvo::Uuid::fromPackedString("80000000000000000000000000000000");
    EXPECT_TRUE(low < high); // unsigned bytes: 0x80 is above 0x7F
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < low);
}

TEST(Uuid, MalformedSystemTextThrows)
{
    for (const char* text : {"", "{00112233-4455-6677-8899-aabbccddeeff}", "00112233-4455-6677-8899-aabbccddeefg"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(orvo::String(L"Could not create UUID"), thrownMessage([&] { orvo::Uuid::fromString(text); }));
    }
}

} // namespace
