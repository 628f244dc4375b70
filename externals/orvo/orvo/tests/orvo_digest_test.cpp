#include "orvo/orvo_digest.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "orvo/orvo_filehash.h"
#include "orvo/orvo_gosthash.h"
#include "orvo/orvo_streamhash.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvocom_ecudefhash.h"

namespace {

std::string hex(const std::uint8_t* p, std::size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::string sha1Hex(const std::string& m)
{
    std::uint8_t out[20];
    orvo::Sha1(m.data(), m.size(), out);
    return hex(out, 20);
}

std::string sha256Hex(const std::string& m)
{
    std::uint8_t out[32];
    orvo::Sha256(m.data(), m.size(), out);
    return hex(out, 32);
}

// Every case runs on the SHA instructions (when present) and on the portable code.
class ShaTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        orvo::SetShaExtensionsEnabled(GetParam());
    }
    void TearDown() override
    {
        orvo::SetShaExtensionsEnabled(true);
    }
};

TEST_P(ShaTest, PublishedVectors)
{
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Hex(two), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(two), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_P(ShaTest, PaddingBoundariesAndSplitUpdatesMatchOpenSsl)
{
    std::mt19937 rng(7);
    for (std::size_t len : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        SCOPED_TRACE(len);
        std::vector<std::uint8_t> m(len);
        for (auto& b : m)
            b = std::uint8_t(rng());
        std::uint8_t ref1[20], ref256[32], out1[20], out256[32];
        SHA1(m.data(), len, ref1);
        SHA256(m.data(), len, ref256);

        // Fed in uneven pieces, so the buffered and the direct block paths both run.
        orvo::Sha1Context c1;
        orvo::Sha256Context c2;
        orvo::Sha1Init(c1);
        orvo::Sha256Init(c2);
        for (std::size_t pos = 0, step = 1; pos < len; pos += step, step = step * 3 % 71 + 1) {
            const std::size_t n = std::min(step, len - pos);
            orvo::Sha1Update(c1, m.data() + pos, n);
            orvo::Sha256Update(c2, m.data() + pos, n);
        }
        orvo::Sha1Final(c1, out1);
        orvo::Sha256Final(c2, out256);
        EXPECT_EQ(hex(out1, 20), hex(ref1, 20));
        EXPECT_EQ(hex(out256, 32), hex(ref256, 32));
    }
}

TEST_P(ShaTest, MessagesPastHalfAGigabyte)
{
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = std::uint8_t(i * 131 + (i >> 11));
    orvo::Sha256Context ours;
    orvo::Sha1Context ours1;
    orvo::Sha256Init(ours);
    orvo::Sha1Init(ours1);
    EVP_MD_CTX* ref = EVP_MD_CTX_new();
    EVP_MD_CTX* ref1 = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ref, EVP_sha256(), nullptr);
    EVP_DigestInit_ex(ref1, EVP_sha1(), nullptr);
    for (int i = 0; i < 513; ++i) {
        chunk[0] = std::uint8_t(i);
        orvo::Sha256Update(ours, chunk.data(), chunk.size() - (i == 512 ? 3 : 0));
        orvo::Sha1Update(ours1, chunk.data(), chunk.size() - (i == 512 ? 3 : 0));
        EVP_DigestUpdate(ref, chunk.data(), chunk.size() - (i == 512 ? 3 : 0));
        EVP_DigestUpdate(ref1, chunk.data(), chunk.size() - (i == 512 ? 3 : 0));
    }
    std::uint8_t a[32], b[32], a1[20], b1[20];
    orvo::Sha256Final(ours, a);
    EVP_DigestFinal_ex(ref, b, nullptr);
    EVP_MD_CTX_free(ref);
    orvo::Sha1Final(ours1, a1);
    EVP_DigestFinal_ex(ref1, b1, nullptr);
    EVP_MD_CTX_free(ref1);
    EXPECT_EQ(hex(a, 32), hex(b, 32));
    EXPECT_EQ(hex(a1, 20), hex(b1, 20));
}

INSTANTIATE_TEST_SUITE_P(Engines, ShaTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ShaExtensions" : "Portable"; });

// The reference applies the definition step by step with OpenSSL's SHA-256.
std::string keyedReference(const std::string& key, const std::string& message)
{
    std::uint8_t o[64] = {};
    std::memcpy(o, key.data(), key.size());
    for (auto& b : o)
        b ^= 0x5c;
    std::string first(reinterpret_cast<char*>(o), 64);
    first += message;
    std::uint8_t inner[32], out[32];
    SHA256(reinterpret_cast<const unsigned char*>(first.data()), first.size(), inner);
    std::string second(reinterpret_cast<char*>(o), 64);
    second.append(reinterpret_cast<char*>(inner), 32);
    SHA256(reinterpret_cast<const unsigned char*>(second.data()), second.size(), out);
    return hex(out, 32);
}

std::string keyedOurs(const std::string& key, const std::string& message)
{
    orvo::HmacSha256 ctx;
    orvo::HmacSha256::setKey(ctx, key.data(), key.size());
    orvo::Sha256Update(ctx.state, message.data(), message.size());
    std::uint8_t out[32];
    orvo::HmacSha256::finish(ctx, out);
    return hex(out, 32);
}

TEST(KeyedDigest, BothPassesStartFromTheOuterPad)
{
    // SHA-256(O || SHA-256(O)) with O = 64 x 0x5c, worked out independently of this code.
    EXPECT_EQ(keyedOurs("", ""), keyedReference("", ""));

    struct Case
    {
        const char* name;
        std::string key;
        std::string message;
    } cases[] = {
        {"short key", "key", "The quick brown fox jumps over the lazy dog"},
        {"64-byte key", std::string(64, 'k'), std::string(200, 'm')},
        {"message of one block", "k", std::string(64, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyedOurs(c.key, c.message), keyedReference(c.key, c.message));
    }

    unsigned char rfc[32];
    unsigned int len = 0;
    HMAC(EVP_sha256(), "", 0, nullptr, 0, rfc, &len);
    EXPECT_NE(keyedOurs("", ""), hex(rfc, 32)) << "must not be RFC 2104 HMAC";
}

TEST(KeyedDigest, ArchiveKindReadsTheStreamInChunks)
{
    std::string content(20000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    orvo::TStdStringStream s("head" + content + "tail");
    s.seek(4, 0);
    orvocom::EcuDefHMAC_SHA256 kind;
    EXPECT_EQ(kind.digestFieldSize(), 32u);
    const auto digest = kind.compute("secret", s, std::uint32_t(content.size()));
    EXPECT_EQ(hex(digest.data(), digest.size()), keyedReference("secret", content));
    EXPECT_EQ(s.position(), 4 + content.size());

    orvocom::EcuDefHMAC_None none;
    EXPECT_EQ(none.digestFieldSize(), 0u);
    EXPECT_TRUE(none.compute("k", s, 4).empty());
}

TEST(EcuDefHash, KindsDigestTheNextBytesAndFillTheField)
{
    orvo::TStdStringStream s("xxabcyy");
    s.seek(2, 0);
    orvocom::EcuDefHash_SHA1 sha1;
    const auto d = sha1.compute(s, 3);
    EXPECT_EQ(sha1.digestFieldSize(), 32u);
    EXPECT_EQ(hex(d.data(), d.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");

    std::uint8_t field[32];
    std::memset(field, 0xAA, sizeof field);
    orvocom::copyDigestField(d, field);
    EXPECT_EQ(hex(field, 32), "a9993e364706816aba3e25717850c26c9cd0d89d000000000000000000000000");

    s.seek(2, 0);
    orvocom::EcuDefHash_SHA256 sha256;
    const auto d2 = sha256.compute(s, 3);
    EXPECT_EQ(hex(d2.data(), d2.size()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    s.seek(5, 0);
    EXPECT_THROW(sha256.compute(s, 3), orvo::EReadError) << "range runs past the end";

    std::uint8_t rec[16];
    orvocom::copyDigest16(d2, rec);
    EXPECT_EQ(hex(rec, 16), hex(d2.data(), 16));
    orvocom::EcuDefHash_None none;
    EXPECT_EQ(none.digestFieldSize(), 0u);
}

TEST(StreamHash, DigestsToTheEndFromThePosition)
{
    orvo::TStdStringStream s("--abc");
    s.seek(2, 0);
    std::uint8_t out[32];
    orvo::StreamHash::sha256(s, out);
    EXPECT_EQ(hex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    s.seek(2, 0);
    EXPECT_THROW(orvo::StreamHash::sha256(s, 4, out), orvo::EReadError);
}

TEST(FileHash, EmptyFileAndTwoViews)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("orvo-filehash-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string empty = (dir / "empty").string();
    std::ofstream(empty, std::ios::binary).close();
    std::uint8_t out[32], out1[20];
    orvo::FileHash::sha256(orvo::String(empty.c_str()), out);
    EXPECT_EQ(hex(out, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    orvo::FileHash::sha1(orvo::String(empty.c_str()), out1);
    EXPECT_EQ(hex(out1, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    std::vector<std::uint8_t> content((64u << 20) + 1);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = std::uint8_t((i >> 9) ^ i);
    const std::string big = (dir / "big").string();
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    std::uint8_t expected[32];
    orvo::Sha256(content.data(), content.size(), expected);
    orvo::FileHash::sha256(orvo::String(big.c_str()), out);
    EXPECT_EQ(hex(out, 32), hex(expected, 32));

    EXPECT_THROW(orvo::FileHash::sha256(orvo::String((dir / "missing").string().c_str()), out), orvo::Exception);
    fs::remove_all(dir);
}

std::string gostHex(const std::string& m)
{
    orvo::GostHash h;
    h.update(m.data(), m.size());
    std::uint8_t out[32];
    h.final(out);
    return hex(out, 32);
}

TEST(GostHash, TestParameterSetVectors)
{
    struct Case
    {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
        {"a", "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
        {"abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
        {"message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
        {"This is message, length=32 bytes", "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
        {"Suppose the original message has length = 50 bytes",
         "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(gostHex(c.message), c.digest);
    }

    // Byte-wise feeding and reset give the same digest.
    orvo::GostHash h;
    h.update("zzz", 3);
    h.reset();
    for (char ch : std::string("message digest"))
        h.update(&ch, 1);
    std::uint8_t out[32];
    h.final(out);
    EXPECT_EQ(hex(out, 32), "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d");
}

TEST(GostHash, TextForm)
{
    std::uint8_t d[32] = {};
    d[4] = 0x0f;
    d[7] = 0xa0;
    d[8] = 0xff;
    d[9] = 0xff;
    d[10] = 0xff;
    d[11] = 0xff;
    EXPECT_EQ(orvo::GostHash::toText(d), orvo::String("0 A000000F FFFFFFFF 0 0 0 0 0"));
}

} // namespace
