// The table-driven digest against a plain rendering of the standard's step function, straight
// from the S-boxes, on random messages fed in random pieces.
#include "orvo/orvo_gosthash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

// The 256-bit values as 32 bytes, least significant first, as the standard writes them.
struct Block
{
    std::uint8_t b[32] = {};
};

std::uint32_t word(const Block& x, int i)
{
    return std::uint32_t(x.b[4 * i]) | (std::uint32_t(x.b[4 * i + 1]) << 8) | (std::uint32_t(x.b[4 * i + 2]) << 16) |
           (std::uint32_t(x.b[4 * i + 3]) << 24);
}

std::uint32_t f(std::uint32_t x)
{
    std::uint32_t y = 0;
    for (int k = 0; k < 8; ++k)
        y |= std::uint32_t(kSBox[k][(x >> (4 * k)) & 15]) << (4 * k);
    return (y << 11) | (y >> 21);
}

void encrypt(const std::uint32_t key[8], std::uint32_t& n1, std::uint32_t& n2)
{
    for (int round = 0; round < 32; ++round) {
        const int k = round < 24 ? round % 8 : 31 - round;
        const std::uint32_t t = n2 ^ f(n1 + key[k]);
        n2 = n1;
        n1 = t;
    }
    std::swap(n1, n2);
}

Block xorOf(const Block& a, const Block& b)
{
    Block r;
    for (int i = 0; i < 32; ++i)
        r.b[i] = std::uint8_t(a.b[i] ^ b.b[i]);
    return r;
}

// A(y4 | y3 | y2 | y1) = (y1 ^ y2) | y4 | y3 | y2 over 64-bit pieces, y1 lowest.
Block transformA(const Block& y)
{
    Block r;
    std::memcpy(r.b, y.b + 8, 24);
    for (int i = 0; i < 8; ++i)
        r.b[24 + i] = std::uint8_t(y.b[i] ^ y.b[8 + i]);
    return r;
}

Block transformP(const Block& y)
{
    Block r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k)
            r.b[i + 4 * k] = y.b[8 * i + k];
    return r;
}

Block psi(const Block& y)
{
    auto half = [&](int i) { return std::uint16_t(y.b[2 * i] | (y.b[2 * i + 1] << 8)); };
    const std::uint16_t t = std::uint16_t(half(0) ^ half(1) ^ half(2) ^ half(3) ^ half(12) ^ half(15));
    Block r;
    std::memcpy(r.b, y.b + 2, 30);
    r.b[30] = std::uint8_t(t);
    r.b[31] = std::uint8_t(t >> 8);
    return r;
}

void plainStep(Block& h, const Block& m)
{
    Block c3;
    const std::uint8_t c3Bytes[32] = {0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff,
                                      0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00,
                                      0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff};
    std::memcpy(c3.b, c3Bytes, 32);
    Block u = h, v = m, s;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            u = transformA(u);
            if (i == 2)
                u = xorOf(u, c3);
            v = transformA(transformA(v));
        }
        const Block k = transformP(xorOf(u, v));
        std::uint32_t key[8];
        for (int j = 0; j < 8; ++j)
            key[j] = word(k, j);
        std::uint32_t n1 = word(h, 2 * i), n2 = word(h, 2 * i + 1);
        encrypt(key, n1, n2);
        for (int j = 0; j < 4; ++j) {
            s.b[8 * i + j] = std::uint8_t(n1 >> (8 * j));
            s.b[8 * i + 4 + j] = std::uint8_t(n2 >> (8 * j));
        }
    }
    for (int i = 0; i < 12; ++i)
        s = psi(s);
    s = psi(xorOf(m, s));
    s = xorOf(h, s);
    for (int i = 0; i < 61; ++i)
        s = psi(s);
    h = s;
}

Bytes plainGost(const Bytes& message)
{
    Block h, sum, length;
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < message.size(); at += 32) {
        Block m;
        const std::size_t n = std::min<std::size_t>(32, message.size() - at);
        std::memcpy(m.b, message.data() + at, n);
        unsigned carry = 0;
        for (int i = 0; i < 32; ++i) {
            carry += unsigned(sum.b[i]) + m.b[i];
            sum.b[i] = std::uint8_t(carry);
            carry >>= 8;
        }
        bits += 8 * n;
        plainStep(h, m);
    }
    for (int i = 0; i < 8; ++i)
        length.b[i] = std::uint8_t(bits >> (8 * i));
    plainStep(h, length);
    plainStep(h, sum);
    return Bytes(h.b, h.b + 32);
}

Bytes ourGost(const Bytes& message, const std::vector<std::size_t>& pieces)
{
    orvo::GostHash g;
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        n = std::min(n, message.size() - at);
        g.update(message.data() + at, n);
        at += n;
    }
    g.update(message.data() + at, message.size() - at);
    Bytes out(32);
    g.final(out.data());
    return out;
}

TEST(GostHash, AgreesWithThePlainStepFunction)
{
    // The plain rendering itself gives the standard's example digest.
    const Bytes example{'a', 'b', 'c'};
    const Bytes exampleDigest{0xf3, 0x13, 0x43, 0x48, 0xc4, 0x4f, 0xb1, 0xb2, 0xa2, 0x77, 0x72,
                              0x9e, 0x22, 0x85, 0xeb, 0xb5, 0xcb, 0x5e, 0x0f, 0x29, 0xc9, 0x75,
                              0xbc, 0x75, 0x3b, 0x70, 0x49, 0x7c, 0x06, 0xa4, 0xd5, 0x1d};
    ASSERT_EQ(plainGost(example), exampleDigest);

    std::mt19937 random(20240601);
    struct Case
    {
        const char* name;
        std::size_t length;
        int fill; // -1 random bytes
    } cases[] = {
        {"empty", 0, -1},          {"one byte", 1, -1},      {"31 bytes", 31, -1},      {"one block", 32, -1},
        {"33 bytes", 33, -1},      {"two blocks", 64, -1},   {"odd tail", 1000, -1},    {"all zero", 96, 0},
        {"all ones", 96, 0xff},    {"sum carries", 4096, 0xff}, {"many blocks", 100003, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes message(c.length);
        for (auto& b : message)
            b = std::uint8_t(c.fill < 0 ? random() : unsigned(c.fill));
        const Bytes expected = plainGost(message);
        EXPECT_EQ(ourGost(message, {}), expected);
        // Pieces that start and end inside blocks and across them.
        std::vector<std::size_t> pieces;
        for (std::size_t left = c.length; left > 0;) {
            const std::size_t n = std::min<std::size_t>(left, random() % 70);
            pieces.push_back(n);
            left -= n;
        }
        EXPECT_EQ(ourGost(message, pieces), expected);
    }
}

} // namespace
