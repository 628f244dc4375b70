#include "orvo/orvo_gosthash.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <utility>

namespace orvo {

namespace {

constexpr std::uint8_t kTestParamSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

// S-box pairs with the 11-bit rotation of the round function folded in: one lookup per byte.
std::uint32_t g_table[4][256];
std::once_flag g_tableOnce;

void buildTables()
{
    for (int hi = 0; hi < 16; ++hi) {
        for (int lo = 0; lo < 16; ++lo) {
            const int i = hi * 16 + lo;
            const std::uint32_t r5 = kTestParamSBox[5][hi];
            g_table[0][i] = (std::uint32_t(kTestParamSBox[1][hi]) << 15) | (std::uint32_t(kTestParamSBox[0][lo]) << 11);
            g_table[1][i] = (std::uint32_t(kTestParamSBox[3][hi]) << 23) | (std::uint32_t(kTestParamSBox[2][lo]) << 19);
            g_table[2][i] = ((r5 >> 1) | (r5 << 31)) | (std::uint32_t(kTestParamSBox[4][lo]) << 27);
            g_table[3][i] = (std::uint32_t(kTestParamSBox[7][hi]) << 7) | (std::uint32_t(kTestParamSBox[6][lo]) << 3);
        }
    }
}

inline std::uint32_t roundF(std::uint32_t x)
{
    return g_table[0][x & 0xff] ^ g_table[1][(x >> 8) & 0xff] ^ g_table[2][(x >> 16) & 0xff] ^ g_table[3][x >> 24];
}

// The four GOST 28147-89 encryptions of one step (key words 0..7 three times, then 7..0) side
// by side: they do not depend on each other, so their table lookups overlap.
inline void encryptFour(const std::uint32_t key[4][8], const std::uint32_t h[8], std::uint32_t s[8])
{
    std::uint32_t r[4], l[4];
    for (int j = 0; j < 4; ++j) {
        r[j] = h[2 * j];
        l[j] = h[2 * j + 1];
    }
    auto rounds = [&](int k1, int k2) {
        for (int j = 0; j < 4; ++j)
            l[j] ^= roundF(r[j] + key[j][k1]);
        for (int j = 0; j < 4; ++j)
            r[j] ^= roundF(l[j] + key[j][k2]);
    };
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < 8; k += 2)
            rounds(k, k + 1);
    for (int k = 7; k > 0; k -= 2)
        rounds(k, k - 1);
    for (int j = 0; j < 4; ++j) {
        s[2 * j] = l[j];
        s[2 * j + 1] = r[j];
    }
}

inline std::uint32_t loadWord(const std::uint8_t* b)
{
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

void wordsToBytes(const std::uint32_t w[8], std::uint8_t b[32])
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            b[4 * i + j] = std::uint8_t(w[i] >> (8 * j));
}

void bytesToWords(const std::uint8_t b[32], std::uint32_t w[8])
{
    for (int i = 0; i < 8; ++i)
        w[i] = loadWord(b + 4 * i);
}

// The byte permutation phi (key byte 4k + m is byte 8m + k of W), word by word: key word k
// gathers byte k mod 4 of the words k / 4, k / 4 + 2, k / 4 + 4 and k / 4 + 6.
inline void transformP(const std::uint32_t w[8], std::uint32_t key[8])
{
    for (int k = 0; k < 8; ++k) {
        const int shift = 8 * (k & 3);
        const int first = k >> 2;
        key[k] = ((w[first] >> shift) & 0xff) | (((w[first + 2] >> shift) & 0xff) << 8) |
                 (((w[first + 4] >> shift) & 0xff) << 16) | (((w[first + 6] >> shift) & 0xff) << 24);
    }
}

// The mixing H' = psi^61(H ^ psi(M ^ psi^12(S))) is linear over the sixteen 16-bit words of S,
// M and H: H' = psi^74(S) ^ psi^62(M) ^ psi^61(H). Each output word is therefore the XOR of a
// fixed set of the 48 input words (S first, then M, then H), found here by running psi on sets.
struct MixSets
{
    std::uint64_t of[16] = {};
};

constexpr MixSets mixSets()
{
    MixSets total;
    const int powers[3] = {74, 62, 61};
    for (int part = 0; part < 3; ++part) {
        std::uint64_t y[16] = {};
        for (int i = 0; i < 16; ++i)
            y[i] = std::uint64_t(1) << (16 * part + i);
        for (int n = 0; n < powers[part]; ++n) {
            const std::uint64_t t = y[0] ^ y[1] ^ y[2] ^ y[3] ^ y[12] ^ y[15];
            for (int i = 0; i < 15; ++i)
                y[i] = y[i + 1];
            y[15] = t;
        }
        for (int i = 0; i < 16; ++i)
            total.of[i] ^= y[i];
    }
    return total;
}

constexpr MixSets kMix = mixSets();

template <std::size_t Out, std::size_t... In>
inline std::uint16_t mixedWord(const std::uint16_t* x, std::index_sequence<In...>)
{
    return std::uint16_t(((((kMix.of[Out] >> In) & 1) != 0 ? x[In] : 0) ^ ...));
}

template <std::size_t... Out>
inline void mix(const std::uint16_t* x, std::uint32_t h[8], std::index_sequence<Out...>)
{
    const std::uint16_t y[16] = {mixedWord<Out>(x, std::make_index_sequence<48>())...};
    for (int i = 0; i < 8; ++i)
        h[i] = std::uint32_t(y[2 * i]) | (std::uint32_t(y[2 * i + 1]) << 16);
}

inline void putHalves(std::uint16_t* y, const std::uint32_t w[8])
{
    for (int i = 0; i < 8; ++i) {
        y[2 * i] = std::uint16_t(w[i]);
        y[2 * i + 1] = std::uint16_t(w[i] >> 16);
    }
}

void step(std::uint32_t h[8], const std::uint32_t m[8])
{
    std::uint32_t u[8], v[8], w[8], key[4][8], s[8];
    std::memcpy(u, h, sizeof u);
    std::memcpy(v, m, sizeof v);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 8; ++j)
            w[j] = u[j] ^ v[j];
        transformP(w, key[i]);
        if (i == 3)
            break;
        // U = A(U) ^ C; the constant is non-zero only for the third key.
        std::uint32_t l = u[0] ^ u[2], r = u[1] ^ u[3];
        std::memmove(u, u + 2, 6 * sizeof(std::uint32_t));
        u[6] = l;
        u[7] = r;
        if (i == 1) {
            u[0] ^= 0xff00ff00;
            u[1] ^= 0xff00ff00;
            u[2] ^= 0x00ff00ff;
            u[3] ^= 0x00ff00ff;
            u[4] ^= 0x00ffff00;
            u[5] ^= 0xff0000ff;
            u[6] ^= 0x000000ff;
            u[7] ^= 0xff00ffff;
        }
        // V = A(A(V)).
        l = v[0];
        r = v[2];
        v[0] = v[4];
        v[2] = v[6];
        v[4] = l ^ r;
        v[6] = v[0] ^ r;
        l = v[1];
        r = v[3];
        v[1] = v[5];
        v[3] = v[7];
        v[5] = l ^ r;
        v[7] = v[1] ^ r;
    }
    encryptFour(key, h, s);

    std::uint16_t x[48];
    putHalves(x, s);
    putHalves(x + 16, m);
    putHalves(x + 32, h);
    mix(x, h, std::make_index_sequence<16>());
}

} // namespace

GostHash::GostHash()
{
    std::call_once(g_tableOnce, buildTables);
    reset();
}

void GostHash::reset()
{
    std::memset(m_sum, 0, sizeof m_sum);
    std::memset(m_hash, 0, sizeof m_hash);
    std::memset(m_length, 0, sizeof m_length);
    std::memset(m_partial, 0, sizeof m_partial);
    m_partialBytes = 0;
}

void GostHash::processBlock(const std::uint8_t block[32], std::uint32_t bits)
{
    std::uint32_t m[8];
    bytesToWords(block, m);
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t t = std::uint64_t(m_sum[i]) + m[i] + carry;
        m_sum[i] = std::uint32_t(t);
        carry = t >> 32;
    }
    const std::uint64_t len = ((std::uint64_t(m_length[1]) << 32) | m_length[0]) + bits;
    m_length[0] = std::uint32_t(len);
    m_length[1] = std::uint32_t(len >> 32);
    step(m_hash, m);
}

void GostHash::update(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (m_partialBytes != 0) {
        const std::size_t take = std::min<std::size_t>(32 - m_partialBytes, length);
        std::memcpy(m_partial + m_partialBytes, p, take);
        m_partialBytes += std::uint32_t(take);
        p += take;
        length -= take;
        if (m_partialBytes < 32)
            return;
        processBlock(m_partial, 256);
        m_partialBytes = 0;
    }
    // Whole blocks straight from the caller's bytes.
    for (; length >= 32; p += 32, length -= 32)
        processBlock(p, 256);
    if (length != 0) {
        std::memcpy(m_partial, p, length);
        m_partialBytes = std::uint32_t(length);
    }
}

void GostHash::final(std::uint8_t out[32])
{
    if (m_partialBytes) {
        std::memset(m_partial + m_partialBytes, 0, 32 - m_partialBytes);
        processBlock(m_partial, m_partialBytes * 8);
        m_partialBytes = 0;
    }
    step(m_hash, m_length);
    step(m_hash, m_sum);
    wordsToBytes(m_hash, out);
}

String GostHash::toText(const std::uint8_t digest[32])
{
    std::uint32_t w[8];
    bytesToWords(digest, w);
    String text;
    for (int i = 0; i < 8; ++i) {
        if (i)
            text += L' ';
        wchar_t buf[16];
        std::swprintf(buf, 16, L"%X", w[i]);
        text += buf;
    }
    return text;
}

} // namespace orvo
