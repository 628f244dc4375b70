#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orvo::EReadError;
using orvo::EWriteError;

TEST(TStream, MemoryStreamsReadExactlyOrThrow)
{
    const char data[] = "0123456789";
    orvo::TConstMemRefStream s(data, 10);
    char buf[8] = {};
    s.read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(s.remaining(), 6);
    try {
        s.read(buf, 7);
        FAIL() << "short read accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.message(), orvo::String("Failed to read from stream"));
    }
    EXPECT_EQ(s.position(), 4u) << "a failed read must not move the position";
    EXPECT_THROW(s.write("x", 1), EWriteError);

    s.seek(3, 2);
    EXPECT_EQ(s.position(), 13u);
    EXPECT_EQ(s.remaining(), -3);
    EXPECT_THROW(s.seek(-1, 0), orvo::EStreamError);
}

TEST(TStream, MemRefWritesInPlaceWithinItsSize)
{
    char data[4] = {'a', 'b', 'c', 'd'};
    orvo::TMemRefStream s(data, 4);
    s.seek(1, 0);
    s.write("XY", 2);
    EXPECT_EQ(std::string(data, 4), "aXYd");
    EXPECT_THROW(s.write("12", 2), EWriteError);
    EXPECT_EQ(std::string(data, 4), "aXYd");
}

TEST(TStream, DynamicStreamGrowsUpToItsLimit)
{
    orvo::TDynamicMemStream s;
    s.writeBuffer({1, 2, 3});
    s.seek(5, 0);
    s.write("\x09", 1);
    EXPECT_EQ(s.buffer(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 9}));

    s.seek(std::int64_t(orvo::TDynamicMemStream::kSizeLimit) - 1, 0);
    s.write("z", 1);
    EXPECT_EQ(s.size(), orvo::TDynamicMemStream::kSizeLimit);
    try {
        s.write("z", 1);
        FAIL() << "grew past the limit";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.message(), orvo::String("Resize of buffer exceeds size limit"));
    }
    EXPECT_EQ(s.size(), orvo::TDynamicMemStream::kSizeLimit);
}

TEST(TStream, StdStringStreamOverwritesAndExtends)
{
    orvo::TStdStringStream s("hello");
    s.seek(3, 0);
    s.write("p!!", 3);
    EXPECT_EQ(s.str(), "help!!");
}

TEST(TStream, SliceIsAWindowOntoItsBase)
{
    orvo::TStdStringStream base("abcdefghij");
    orvo::TStreamSlice slice(base, 2, 6);
    EXPECT_EQ(slice.size(), 4u);
    EXPECT_EQ(slice.remaining(), 4);
    char buf[4];
    slice.read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(slice.remaining(), 0);
    EXPECT_THROW(slice.read(buf, 1), EReadError) << "reading past the window's end";

    slice.seek(-1, 2);
    slice.write("X", 1);
    EXPECT_EQ(base.str(), "abcdeXghij");
    EXPECT_THROW(slice.write("YY", 2), EWriteError);
    EXPECT_EQ(base.str(), "abcdeXghij");
}

TEST(TStream, CloneIsNotImplementedByDefault)
{
    orvo::TDynamicMemStream s;
    try {
        (void)s.clone();
        FAIL();
    } catch (const orvo::EStreamError& e) {
        EXPECT_EQ(e.message(), orvo::String("Stream clone not implemented"));
    }
}

} // namespace
