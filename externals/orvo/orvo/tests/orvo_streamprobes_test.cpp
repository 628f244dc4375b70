#include "orvo/orvo_streamprobes.h"

#include <gtest/gtest.h>

#include "orvo/orvo_tstream.h"

namespace {

TEST(StreamProbes, ByteOrderMarkLookAhead)
{
    const unsigned char bytes[] = {0xEF, 0xBB, 0xBF};
    orvo::TConstMemRefStream stream(bytes, sizeof bytes);
    std::uint8_t b = 0;
    ASSERT_TRUE(orvo::SeekStream(stream, 2));
    ASSERT_TRUE(orvo::TryReadByte(stream, b));
    EXPECT_EQ(0xBF, b);
    EXPECT_FALSE(orvo::TryReadByte(stream, b)) << "the end gives false, not an exception";
    EXPECT_EQ(3u, stream.position());
    ASSERT_TRUE(orvo::SeekStream(stream, 0));
    ASSERT_TRUE(orvo::TryReadByte(stream, b));
    EXPECT_EQ(0xEF, b);
    EXPECT_FALSE(orvo::SeekStream(stream, 9));
}

} // namespace
