#include "orvo/orvo_digest.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ORVO_SHA_X86 1
#endif

namespace orvo {

namespace {

inline std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}
inline std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}
inline std::uint32_t load32be(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline void store32be(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// ---------------------------------------------------------------- SHA-1

void sha1Portable(std::uint32_t h[5], const std::uint8_t* data, std::size_t blocks)
{
    for (; blocks; --blocks, data += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = load32be(data + 4 * i);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
}

// ---------------------------------------------------------------- SHA-256

constexpr std::uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kSha256Init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void sha256Portable(std::uint32_t h[8], const std::uint8_t* data, std::size_t blocks)
{
    for (; blocks; --blocks, data += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = load32be(data + 4 * i);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            const std::uint32_t ch = (e & f) ^ (~e & g);
            const std::uint32_t t1 = hh + S1 + ch + kSha256K[i] + w[i];
            const std::uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = S0 + maj;
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
}

#ifdef ORVO_SHA_X86

bool cpuHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return ssse3 && sse41 && (b & (1u << 29));
}

__attribute__((target("sha,sse4.1,ssse3"))) void sha256Ni(std::uint32_t h[8], const std::uint8_t* data, std::size_t blocks)
{
    const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);
    state1 = _mm_shuffle_epi32(state1, 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; blocks; --blocks, data += 64) {
        const __m128i abefSave = state0;
        const __m128i cdghSave = state1;
        __m128i w[4];
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), mask);
            } else {
                __m128i t = _mm_sha256msg1_epu32(w[(i - 4) & 3], w[(i - 3) & 3]);
                t = _mm_add_epi32(t, _mm_alignr_epi8(w[(i - 1) & 3], w[(i - 2) & 3], 4));
                w[i & 3] = _mm_sha256msg2_epu32(t, w[(i - 1) & 3]);
            }
            __m128i msg = _mm_add_epi32(w[i & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha256K[4 * i])));
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
        }
        state0 = _mm_add_epi32(state0, abefSave);
        state1 = _mm_add_epi32(state1, cdghSave);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}

#define ORVO_SHA1_GROUP(i, f)                                                                      \
    do {                                                                                           \
        if ((i) < 4) {                                                                             \
            w[(i) & 3] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * (i))), mask); \
        } else {                                                                                   \
            w[(i) & 3] = _mm_sha1msg2_epu32(                                                       \
                _mm_xor_si128(_mm_sha1msg1_epu32(w[((i) - 4) & 3], w[((i) - 3) & 3]), w[((i) - 2) & 3]), \
                w[((i) - 1) & 3]);                                                                 \
        }                                                                                          \
        const __m128i ein = (i) == 0 ? _mm_add_epi32(e, w[0]) : _mm_sha1nexte_epu32(eprev, w[(i) & 3]); \
        eprev = abcd;                                                                              \
        abcd = _mm_sha1rnds4_epu32(abcd, ein, f);                                                  \
    } while (0)

__attribute__((target("sha,sse4.1,ssse3"))) void sha1Ni(std::uint32_t h[5], const std::uint8_t* data, std::size_t blocks)
{
    const __m128i mask = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    __m128i e = _mm_set_epi32(int(h[4]), 0, 0, 0);
    for (; blocks; --blocks, data += 64) {
        const __m128i abcdSave = abcd;
        const __m128i eSave = e;
        __m128i w[4];
        __m128i eprev = e;
        ORVO_SHA1_GROUP(0, 0); ORVO_SHA1_GROUP(1, 0); ORVO_SHA1_GROUP(2, 0); ORVO_SHA1_GROUP(3, 0);
        ORVO_SHA1_GROUP(4, 0); ORVO_SHA1_GROUP(5, 1); ORVO_SHA1_GROUP(6, 1); ORVO_SHA1_GROUP(7, 1);
        ORVO_SHA1_GROUP(8, 1); ORVO_SHA1_GROUP(9, 1); ORVO_SHA1_GROUP(10, 2); ORVO_SHA1_GROUP(11, 2);
        ORVO_SHA1_GROUP(12, 2); ORVO_SHA1_GROUP(13, 2); ORVO_SHA1_GROUP(14, 2); ORVO_SHA1_GROUP(15, 3);
        ORVO_SHA1_GROUP(16, 3); ORVO_SHA1_GROUP(17, 3); ORVO_SHA1_GROUP(18, 3); ORVO_SHA1_GROUP(19, 3);
        e = _mm_sha1nexte_epu32(eprev, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }
    abcd = _mm_shuffle_epi32(abcd, 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), abcd);
    h[4] = std::uint32_t(_mm_extract_epi32(e, 3));
}

#undef ORVO_SHA1_GROUP

const bool g_cpuSha = cpuHasSha();
bool g_hasSha = g_cpuSha;

inline void sha256Blocks(std::uint32_t h[8], const std::uint8_t* data, std::size_t blocks)
{
    if (g_hasSha)
        sha256Ni(h, data, blocks);
    else
        sha256Portable(h, data, blocks);
}

inline void sha1Blocks(std::uint32_t h[5], const std::uint8_t* data, std::size_t blocks)
{
    if (g_hasSha)
        sha1Ni(h, data, blocks);
    else
        sha1Portable(h, data, blocks);
}

#else

const bool g_cpuSha = false;
bool g_hasSha = false;

inline void sha256Blocks(std::uint32_t h[8], const std::uint8_t* data, std::size_t blocks)
{
    sha256Portable(h, data, blocks);
}

inline void sha1Blocks(std::uint32_t h[5], const std::uint8_t* data, std::size_t blocks)
{
    sha1Portable(h, data, blocks);
}

#endif

// Feeds whole blocks straight from the input; only the ragged ends pass through the buffer.
template <class Ctx, class Compress, class Count>
void absorb(Ctx& ctx, const std::uint8_t* p, std::size_t length, Compress compress, Count count)
{
    if (ctx.bufferCount) {
        const std::size_t take = std::min<std::size_t>(64 - ctx.bufferCount, length);
        std::memcpy(ctx.buffer + ctx.bufferCount, p, take);
        ctx.bufferCount = std::uint8_t(ctx.bufferCount + take);
        p += take;
        length -= take;
        if (ctx.bufferCount < 64)
            return;
        compress(ctx.h, ctx.buffer, 1);
        count(ctx, 64);
        ctx.bufferCount = 0;
    }
    const std::size_t blocks = length / 64;
    if (blocks) {
        compress(ctx.h, p, blocks);
        count(ctx, std::uint64_t(blocks) * 64);
        p += blocks * 64;
        length -= blocks * 64;
    }
    if (length) {
        std::memcpy(ctx.buffer, p, length);
        ctx.bufferCount = std::uint8_t(length);
    }
}

void sha1Count(Sha1Context& ctx, std::uint64_t bytes)
{
    std::uint64_t bits = (std::uint64_t(ctx.bitsHigh) << 32 | ctx.bitsLow) + bytes * 8;
    ctx.bitsLow = std::uint32_t(bits);
    ctx.bitsHigh = std::uint32_t(bits >> 32);
}

void sha256Count(Sha256Context& ctx, std::uint64_t bytes)
{
    ctx.compressed += bytes;
}

template <class Compress>
void finishPadding(std::uint32_t* h, std::uint8_t* buffer, std::uint8_t count, std::uint64_t totalBits, Compress compress)
{
    buffer[count++] = 0x80;
    if (count > 56) {
        std::memset(buffer + count, 0, 64 - count);
        compress(h, buffer, 1);
        count = 0;
    }
    std::memset(buffer + count, 0, 56 - count);
    store32be(buffer + 56, std::uint32_t(totalBits >> 32));
    store32be(buffer + 60, std::uint32_t(totalBits));
    compress(h, buffer, 1);
}

} // namespace

void Sha1Init(Sha1Context& ctx)
{
    ctx.h[0] = 0x67452301;
    ctx.h[1] = 0xEFCDAB89;
    ctx.h[2] = 0x98BADCFE;
    ctx.h[3] = 0x10325476;
    ctx.h[4] = 0xC3D2E1F0;
    ctx.bitsLow = ctx.bitsHigh = 0;
    ctx.bufferCount = 0;
}

void Sha1Update(Sha1Context& ctx, const void* bytes, std::size_t length)
{
    if (length)
        absorb(ctx, static_cast<const std::uint8_t*>(bytes), length, sha1Blocks, sha1Count);
}

void Sha1Final(Sha1Context& ctx, std::uint8_t out[20])
{
    const std::uint64_t bits = ((std::uint64_t(ctx.bitsHigh) << 32) | ctx.bitsLow) + std::uint64_t(ctx.bufferCount) * 8;
    finishPadding(ctx.h, ctx.buffer, ctx.bufferCount, bits, sha1Blocks);
    for (int i = 0; i < 5; ++i)
        store32be(out + 4 * i, ctx.h[i]);
    ctx.bitsLow = ctx.bitsHigh = 0;
    ctx.bufferCount = 0;
}

void Sha1(const void* bytes, std::size_t length, std::uint8_t out[20])
{
    Sha1Context ctx;
    Sha1Init(ctx);
    Sha1Update(ctx, bytes, length);
    Sha1Final(ctx, out);
}

void Sha256Init(Sha256Context& ctx)
{
    std::memcpy(ctx.h, kSha256Init, sizeof ctx.h);
    ctx.compressed = 0;
    ctx.bufferCount = 0;
}

void Sha256Update(Sha256Context& ctx, const void* bytes, std::size_t length)
{
    if (length)
        absorb(ctx, static_cast<const std::uint8_t*>(bytes), length, sha256Blocks, sha256Count);
}

void Sha256Final(Sha256Context& ctx, std::uint8_t out[32])
{
    const std::uint64_t bits = (ctx.compressed + ctx.bufferCount) * 8;
    finishPadding(ctx.h, ctx.buffer, ctx.bufferCount, bits, sha256Blocks);
    for (int i = 0; i < 8; ++i)
        store32be(out + 4 * i, ctx.h[i]);
    ctx.compressed = 0;
    ctx.bufferCount = 0;
}

void Sha256(const void* bytes, std::size_t length, std::uint8_t out[32])
{
    Sha256Context ctx;
    Sha256Init(ctx);
    Sha256Update(ctx, bytes, length);
    Sha256Final(ctx, out);
}

bool Sha256UsesShaExtensions()
{
    return g_hasSha;
}

void SetShaExtensionsEnabled(bool enabled)
{
    g_hasSha = enabled && g_cpuSha;
}

void HmacSha256::setKey(HmacSha256& ctx, const void* key, std::size_t keyLength)
{
    std::uint8_t block[64] = {};
    if (keyLength > 64)
        Sha256(key, keyLength, block);
    else if (keyLength)
        std::memcpy(block, key, keyLength);

    std::uint8_t pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = block[i] ^ 0x36;
    Sha256Init(ctx.state);
    Sha256Update(ctx.state, pad, 64);
    std::memcpy(ctx.inner, ctx.state.h, sizeof ctx.inner);

    for (int i = 0; i < 64; ++i)
        pad[i] = block[i] ^ 0x5c;
    Sha256Init(ctx.state);
    Sha256Update(ctx.state, pad, 64);
    std::memcpy(ctx.outer, ctx.state.h, sizeof ctx.outer);
}

void HmacSha256::finish(HmacSha256& ctx, std::uint8_t out[32])
{
    std::uint8_t innerDigest[32];
    Sha256Final(ctx.state, innerDigest);
    std::memcpy(ctx.state.h, ctx.outer, sizeof ctx.outer);
    ctx.state.compressed = 64;
    ctx.state.bufferCount = 0;
    Sha256Update(ctx.state, innerDigest, 32);
    Sha256Final(ctx.state, out);
}

} // namespace orvo
