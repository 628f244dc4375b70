#include "orvo/orvo_lzmacompressor.h"

#include <gtest/gtest.h>

#include <lzma.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> sample(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = std::uint8_t((x >> 16) % 17); // compressible but not trivial
    }
    return v;
}

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data)
{
    orvo::TConstMemRefStream in(data.data(), std::uint32_t(data.size()));
    orvo::TDynamicMemStream out;
    orvo::LzmaCompressor(3).compress(in, out);
    return out.buffer();
}

TEST(Lzma, RoundTripsThroughAValidXzStreamWithACrc64Check)
{
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(4096), std::size_t(10000), std::size_t(70000)}) {
        SCOPED_TRACE(n);
        const auto data = sample(n);
        const auto xz = compressed(data);
        ASSERT_GE(xz.size(), 12u);
        EXPECT_EQ(std::string(xz.begin(), xz.begin() + 6), std::string("\xFD" "7zXZ\0", 6));
        EXPECT_EQ(xz[7], LZMA_CHECK_CRC64);

        // liblzma's one-shot decoder on its own agrees.
        std::vector<std::uint8_t> direct(n + 1);
        std::uint64_t memlimit = UINT64_MAX;
        std::size_t inPos = 0, outPos = 0;
        ASSERT_EQ(lzma_stream_buffer_decode(&memlimit, 0, nullptr, xz.data(), &inPos, xz.size(), direct.data(), &outPos,
                                            direct.size()),
                  LZMA_OK);
        direct.resize(outPos);
        EXPECT_EQ(direct, data);

        orvo::TConstMemRefStream in(xz.data(), std::uint32_t(xz.size()));
        orvo::TDynamicMemStream out;
        orvo::lzmaDecompress(in, out);
        EXPECT_EQ(out.buffer(), data);
    }
}

TEST(Lzma, StartsAtTheSourcePositionAndDecodesConcatenatedStreams)
{
    const auto data = sample(9000);
    orvo::TConstMemRefStream in(data.data(), std::uint32_t(data.size()));
    ASSERT_TRUE(in.seek(5000, 0));
    orvo::TDynamicMemStream xz;
    orvo::LzmaCompressor().compress(in, xz);
    const auto second = compressed({'t', 'a', 'i', 'l'});
    xz.writeBuffer(second);

    xz.seek(0, 0);
    orvo::TDynamicMemStream out;
    orvo::lzmaDecompress(xz, out);
    std::vector<std::uint8_t> expected(data.begin() + 5000, data.end());
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(out.buffer(), expected);
}

TEST(Lzma, BadInputIsAnLzmaExceptionWithItsCode)
{
    auto xz = compressed(sample(10000));
    auto corrupt = xz;
    corrupt[xz.size() / 2] ^= 0x55;
    const std::vector<std::uint8_t> truncated(xz.begin(), xz.end() - 10);
    const std::string text = "this is not xz at all";
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int code;
        const char* text;
    } cases[] = {
        {"not xz", {text.begin(), text.end()}, 7, "File format not recognized"},
        {"corrupt", corrupt, 9, "Data is corrupt"},
        {"truncated", truncated, 10, "No progress is possible (buffer error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::TConstMemRefStream in(c.bytes.data(), std::uint32_t(c.bytes.size()));
        orvo::TDynamicMemStream out;
        try {
            orvo::lzmaDecompress(in, out);
            ADD_FAILURE() << "decoded";
        } catch (const orvo::LzmaException& e) {
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.message(), orvo::String("LZMA Error: ") + orvo::String(c.text));
        }
    }
    EXPECT_EQ(orvo::LzmaException(42).message(), orvo::String("LZMA Error: Unknown Error"));
}

} // namespace
