#include "orvo/orvo_blowfish.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace {

using orvo::Blowfish;

const std::uint8_t kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<std::uint8_t> fromHex(const char* h)
{
    std::vector<std::uint8_t> out;
    for (; h[0] && h[1]; h += 2)
        out.push_back(std::uint8_t(std::stoul(std::string(h, 2), nullptr, 16)));
    return out;
}

template <class F>
std::string lengthErrorOf(F f)
{
    try {
        f();
    } catch (const std::length_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(Blowfish, PublishedVectors)
{
    struct Case
    {
        const char* key;
        std::uint32_t pl, pr, cl, cr;
    } cases[] = {
        {"0000000000000000", 0x00000000, 0x00000000, 0x4EF99745, 0x6198DD78},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
        {"3000000000000000", 0x10000000, 0x00000001, 0x7D856F9A, 0x613063F2},
        {"1111111111111111", 0x11111111, 0x11111111, 0x2466DD87, 0x8B963C9D},
        {"0123456789ABCDEF", 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
        {"1111111111111111", 0x01234567, 0x89ABCDEF, 0x7D0CC630, 0xAFDA1EC7},
        {"FEDCBA9876543210", 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
        {"7CA110454A1A6E57", 0x01A1D6D0, 0x39776742, 0x59C68245, 0xEB05282B},
        {"0131D9619DC1376E", 0x5CD54CA8, 0x3DEF57DA, 0xB1B8CC0B, 0x250F09A0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = fromHex(c.key);
        Blowfish bf(key.data(), key.size(), kIv);
        std::uint32_t l = c.pl, r = c.pr;
        bf.encryptBlock(l, r);
        EXPECT_EQ(l, c.cl);
        EXPECT_EQ(r, c.cr);
        bf.decryptBlock(l, r);
        EXPECT_EQ(l, c.pl);
        EXPECT_EQ(r, c.pr);

        // The buffer form reads and writes the halves big-endian.
        std::uint8_t block[8] = {std::uint8_t(c.pl >> 24), std::uint8_t(c.pl >> 16), std::uint8_t(c.pl >> 8), std::uint8_t(c.pl),
                                 std::uint8_t(c.pr >> 24), std::uint8_t(c.pr >> 16), std::uint8_t(c.pr >> 8), std::uint8_t(c.pr)};
        bf.encrypt(block, 8);
        EXPECT_EQ(block[0], std::uint8_t(c.cl >> 24));
        EXPECT_EQ(block[7], std::uint8_t(c.cr));
    }
}

TEST(Blowfish, KeyScheduleMatchesOpenSslForEveryKeyLength)
{
    std::mt19937 rng(3);
    for (int len = 1; len <= 56; len += 5) {
        SCOPED_TRACE(len);
        std::vector<std::uint8_t> key(len);
        for (auto& b : key)
            b = std::uint8_t(rng());
        BF_KEY ref;
        BF_set_key(&ref, len, key.data());
        std::uint8_t in[8] = {9, 8, 7, 6, 5, 4, 3, 2}, expected[8], ours[8];
        BF_ecb_encrypt(in, expected, &ref, BF_ENCRYPT);
        Blowfish(key.data(), key.size(), kIv).encryptTo(in, ours, 8);
        EXPECT_EQ(std::vector<std::uint8_t>(ours, ours + 8), std::vector<std::uint8_t>(expected, expected + 8));
    }
}

TEST(Blowfish, KeyLimitsAndElectronicCodebook)
{
    std::vector<std::uint8_t> key60(60);
    for (int i = 0; i < 60; ++i)
        key60[i] = std::uint8_t(i * 5 + 1);
    const Blowfish long60(key60.data(), 60, kIv);
    const Blowfish cut56(key60.data(), 56, kIv);
    EXPECT_EQ(0, std::memcmp(long60.p, cut56.p, sizeof long60.p));
    EXPECT_EQ(0, std::memcmp(long60.s, cut56.s, sizeof long60.s));

    EXPECT_EQ(lengthErrorOf([&] { Blowfish(key60.data(), 0, kIv); }), "Incorrect key length");

    std::uint8_t otherIv[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    const Blowfish other(key60.data(), 56, otherIv);
    std::uint8_t a[16] = {'s', 'a', 'm', 'e', 'b', 'l', 'k', '!', 's', 'a', 'm', 'e', 'b', 'l', 'k', '!'};
    std::uint8_t b[16];
    std::memcpy(b, a, 16);
    cut56.encrypt(a, 16);
    other.encrypt(b, 16);
    EXPECT_EQ(0, std::memcmp(a, a + 8, 8)) << "equal blocks give equal ciphertext";
    EXPECT_EQ(0, std::memcmp(a, b, 16)) << "the initial value changes nothing";
}

TEST(Blowfish, LengthErrorsWriteNothing)
{
    const Blowfish bf("key", 3, kIv);
    std::uint8_t buf[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<std::uint8_t> before(buf, buf + 12);
    EXPECT_EQ(lengthErrorOf([&] { bf.encrypt(buf, 12); }), "Incorrect buffer length");
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 12), before);
    EXPECT_EQ(lengthErrorOf([&] { bf.decrypt(buf, 0); }), "Incorrect buffer length");

    std::vector<std::uint8_t> out{42};
    EXPECT_EQ(lengthErrorOf([&] { bf.encryptString(orvo::String("abcdef"), out); }), "Incorrect buffer length")
        << "6 bytes + terminating zero";
    EXPECT_EQ(out, std::vector<std::uint8_t>{42});
}

TEST(Blowfish, FramedRoundTripAndShortFrames)
{
    const Blowfish bf("framing key", 11, kIv);
    const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> framed, back;
    bf.encryptFramed(data, framed);
    EXPECT_EQ(framed.size(), 40u);
    bf.decryptFramed(framed, back);
    EXPECT_EQ(back, data);

    std::vector<std::uint8_t> sixteen(16, 0x33);
    back = {1};
    bf.decryptFramed(sixteen, back);
    EXPECT_TRUE(back.empty());
    bf.decryptFramed(std::vector<std::uint8_t>{}, back);
    EXPECT_TRUE(back.empty());

    // A wrong key deciphers to other bytes and a count that may not fit: never more than the input.
    const Blowfish wrong("other key", 9, kIv);
    wrong.decryptFramed(framed, back);
    EXPECT_LE(back.size(), 8u);
}

TEST(Blowfish, StringsKeepUtf8AndDropOneTerminator)
{
    const Blowfish bf("string key", 10, kIv);
    std::vector<std::uint8_t> framed;
    const orvo::String text(L"Gr\u00fc\u00dfe!"); // 8 UTF-8 bytes + zero: not a multiple of 8
    const orvo::String fits(L"Gr\u00fc\u00dfe!!!!!!!!"); // 15 bytes + zero
    EXPECT_EQ(lengthErrorOf([&] { bf.encryptString(text, framed); }), "Incorrect buffer length");
    bf.encryptString(fits, framed);
    EXPECT_EQ(framed.size(), 48u);
    orvo::String back;
    bf.decryptString(framed, back);
    EXPECT_EQ(back, fits);

    // Data ending in two zero bytes: one is dropped, the conversion ends at the other.
    std::vector<std::uint8_t> data{'a', 'b', 'c', 'd', 'e', 'f', 0, 0};
    bf.encryptFramed(data, framed);
    bf.decryptString(framed, back);
    EXPECT_EQ(back, orvo::String("abcdef"));
}

} // namespace
