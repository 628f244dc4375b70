#include "orvo/orvo_zlib.h"

#include <gtest/gtest.h>

#include <random>

#include "orvo/orvo_base64.h"
#include "orvo/orvo_crc16.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_lzmastream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Zlib, EmptyInputAndRoundTrip)
{
    Bytes out;
    ASSERT_TRUE(orvo::ZlibCompress(nullptr, 0, out));
    EXPECT_EQ(out, (Bytes{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    Bytes back{1};
    EXPECT_TRUE(orvo::ZlibDecompress(out.data(), out.size(), back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(orvo::ZlibDecompress(nullptr, 0, back));

    // Larger than the scratch buffer on both sides, mixed compressibility.
    std::mt19937 rng(1);
    Bytes data(400000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = (i / 5000) % 2 ? std::uint8_t(rng()) : std::uint8_t(i % 7);
    ASSERT_TRUE(orvo::ZlibCompress(data.data(), data.size(), out));
    EXPECT_EQ(out[0], 0x78);
    ASSERT_TRUE(orvo::ZlibDecompress(out.data(), out.size(), back));
    EXPECT_EQ(back, data);

    // A bound on the output refuses a stream that inflates beyond it, at any scratch boundary.
    ASSERT_TRUE(orvo::ZlibDecompress(out.data(), out.size(), back, data.size()));
    EXPECT_EQ(back, data);
    for (std::size_t bound : {data.size() - 1, std::size_t(131072), std::size_t(10)})
    {
        SCOPED_TRACE(bound);
        EXPECT_FALSE(orvo::ZlibDecompress(out.data(), out.size(), back, bound));
        EXPECT_TRUE(back.empty());
    }
}

TEST(Zlib, DamagedStreamsFailWithoutHanging)
{
    const std::string text(5000, 'q');
    Bytes z, back;
    ASSERT_TRUE(orvo::ZlibCompress(text.data(), text.size(), z));
    struct Case
    {
        const char* name;
        Bytes input;
    } cases[] = {
        {"last byte removed", Bytes(z.begin(), z.end() - 1)},
        {"only the header", Bytes(z.begin(), z.begin() + 2)},
        {"bad header", Bytes{0x12, 0x34, 0x56}},
        {"checksum flipped", [&] { Bytes b = z; b.back() ^= 1; return b; }()},
        {"preset dictionary asked", Bytes{0x78, 0xBB, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(orvo::ZlibDecompress(c.input.data(), c.input.size(), back));
    }
}

TEST(Crc16, CatalogueCheckValue)
{
    EXPECT_EQ(orvo::Crc16("123456789", 9, 0xFFFF), 0x29B1);
    EXPECT_EQ(orvo::Crc16("", 0, 0x1234), 0x1234);
    // Chaining two pieces equals one pass.
    EXPECT_EQ(orvo::Crc16("6789", 4, orvo::Crc16("12345", 5, 0xFFFF)), 0x29B1);
}

TEST(Base64, EncodeCompletion)
{
    struct Case
    {
        std::string in, out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text;
        orvo::Base64Encode(c.in.data(), c.in.size(), text);
        EXPECT_EQ(text, c.out);
        std::vector<std::uint8_t> back;
        orvo::Base64Decode(text.data(), text.size(), back);
        EXPECT_EQ(std::string(back.begin(), back.end()), c.in);
    }
}

TEST(Base64, BadSequencesThrow)
{
    for (const std::string bad : {"Zm=v", "Zm9v\nZm9v", "Zm 9", "Zg==Zm9v", "Zm9", "Zm9v\xc3\xa4==", "=Zm9"}) {
        SCOPED_TRACE(bad);
        std::vector<std::uint8_t> out{7};
        try {
            orvo::Base64Decode(bad.data(), bad.size(), out);
            ADD_FAILURE() << "accepted";
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(e.message(), orvo::String("bad Base64 sequence"));
        }
        EXPECT_EQ(out, std::vector<std::uint8_t>{7}) << "output untouched on error";
    }
}

TEST(Base64, DecodeCharCoversTheAlphabetOnly)
{
    EXPECT_EQ(0, orvo::Base64DecodeChar('A'));
    EXPECT_EQ(26, orvo::Base64DecodeChar('a'));
    EXPECT_EQ(52, orvo::Base64DecodeChar('0'));
    EXPECT_EQ(62, orvo::Base64DecodeChar('+'));
    EXPECT_EQ(63, orvo::Base64DecodeChar('/'));
    for (const char c : {'=', '-', '\0', char(0x80), char(0xFF)})
        EXPECT_THROW(orvo::Base64DecodeChar(c), orvo::Exception) << int(static_cast<unsigned char>(c));
}

TEST(Lzma, EncoderDecoderAndErrors)
{
    orvo::LzmaStream s;
    s.initEncoder(6);
    const std::string text = "xz round trip xz round trip";
    std::vector<std::uint8_t> packed(256);
    lzma_stream& st = s.state();
    st.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
    st.avail_in = text.size();
    st.next_out = packed.data();
    st.avail_out = packed.size();
    ASSERT_EQ(lzma_code(&st, LZMA_FINISH), LZMA_STREAM_END);
    packed.resize(packed.size() - st.avail_out);

    s.initDecoder();
    std::string back(64, '\0');
    lzma_stream& d = s.state();
    d.next_in = packed.data();
    d.avail_in = packed.size();
    d.next_out = reinterpret_cast<std::uint8_t*>(back.data());
    d.avail_out = back.size();
    ASSERT_EQ(lzma_code(&d, LZMA_FINISH), LZMA_STREAM_END);
    back.resize(back.size() - d.avail_out);
    EXPECT_EQ(back, text);

    EXPECT_THROW(s.initEncoder(99), orvo::LzmaException);
    EXPECT_EQ(orvo::LzmaException(9).message(), orvo::String("LZMA Error: Data is corrupt"));
    EXPECT_EQ(orvo::LzmaException(42).code, 42);
}

} // namespace
