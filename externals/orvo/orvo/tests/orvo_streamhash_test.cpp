#include "orvo/orvo_streamhash.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Zeros of any length without the memory: the digest of a stream past 4 GiB needs no big file.
class ZeroStream : public orvo::TStream
{
public:
    explicit ZeroStream(std::uint64_t size) : m_size(size) {}
    bool seek(std::int64_t offset, int origin) override
    {
        const std::int64_t base = origin == 0 ? 0 : origin == 1 ? std::int64_t(m_pos) : std::int64_t(m_size);
        if (base + offset < 0)
            return false;
        m_pos = std::uint64_t(base + offset);
        return true;
    }
    void read(void* buffer, std::uint32_t count) override
    {
        if (m_pos > m_size || m_size - m_pos < count)
            throw orvo::EReadError(orvo::String("end of stream"), orvo::streamerror::kHandleEof);
        std::memset(buffer, 0, count);
        m_pos += count;
    }
    void write(const void*, std::uint32_t) override
    {
        throw orvo::EWriteError(orvo::String("read only"), orvo::streamerror::kWriteProtect);
    }
    std::uint64_t size() const override
    {
        return m_size;
    }
    std::uint64_t position() const override
    {
        return m_pos;
    }

private:
    std::uint64_t m_size;
    std::uint64_t m_pos = 0;
};

TEST(StreamHash, DigestsEveryByteOfAStreamPastFourGigabytes)
{
    const std::uint64_t size = (std::uint64_t(1) << 32) + 3;
    ZeroStream stream(size);
    std::uint8_t ours[32];
    orvo::StreamHash::sha256(stream, ours);
    EXPECT_EQ(stream.position(), size);

    EVP_MD_CTX* ref = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ref, EVP_sha256(), nullptr);
    const std::vector<std::uint8_t> zeros(1 << 20);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
        EVP_DigestUpdate(ref, zeros.data(), n);
        left -= n;
    }
    std::uint8_t expected[32];
    EVP_DigestFinal_ex(ref, expected, nullptr);
    EVP_MD_CTX_free(ref);
    EXPECT_EQ(std::memcmp(ours, expected, 32), 0);
}

} // namespace
