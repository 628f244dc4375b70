#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using orvo::EReadError;
using orvo::EWriteError;
using orvo::String;

template <class E, class F>
E expectThrow(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return E(String("none"), -1);
}

TEST(TStream, MemoryStreamsReadExactlyOrThrowAndKeepTheirPosition)
{
    const char data[] = "0123456789";
    orvo::TConstMemRefStream s(data, 10);
    char buf[8] = {};
    s.read(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(s.remaining(), 6);
    const auto e = expectThrow<EReadError>([&] { s.read(buf, 7); });
    EXPECT_EQ(e.message(), String("Failed to read from stream"));
    EXPECT_EQ(e.code(), 38);
    EXPECT_EQ(s.position(), 4u);

    const auto w = expectThrow<EWriteError>([&] { s.write("x", 1); });
    EXPECT_EQ(w.message(), String("Failed to write to read-only stream"));
    EXPECT_EQ(w.code(), 19);
}

TEST(TStream, MemorySeekStaysWithinZeroAndTheSize)
{
    char data[10] = {};
    orvo::TMemRefStream s(data, 10);
    struct Case
    {
        const char* name;
        std::int64_t offset;
        int origin;
        bool ok;
        std::uint64_t after; // from position 3
    } cases[] = {
        {"to the end from the start", 10, 0, true, 10},
        {"past the end", 11, 0, false, 3},
        {"before the start", -1, 0, false, 3},
        {"back to the start from the end", -10, 2, true, 0},
        {"past the end from the end", 1, 2, false, 3},
        {"relative", 4, 1, true, 7},
        {"relative before the start", -4, 1, false, 3},
        {"unknown origin does not move", 5, 5, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s.seek(3, 0));
        EXPECT_EQ(s.seek(c.offset, c.origin), c.ok);
        EXPECT_EQ(s.position(), c.after);
    }
}

TEST(TStream, MemRefWritesInPlaceWithinItsSizeAndClonesShareTheMemory)
{
    char data[4] = {'a', 'b', 'c', 'd'};
    orvo::TMemRefStream s(data, 4);
    s.seek(1, 0);
    s.write("XY", 2);
    EXPECT_EQ(std::string(data, 4), "aXYd");
    const auto e = expectThrow<EWriteError>([&] { s.write("12", 2); });
    EXPECT_EQ(e.code(), 38);
    EXPECT_EQ(std::string(data, 4), "aXYd");
    EXPECT_EQ(s.position(), 3u);

    auto c = s.clone();
    EXPECT_EQ(c->position(), 3u);
    c->write("!", 1);
    EXPECT_EQ(std::string(data, 4), "aXY!");
    EXPECT_EQ(s.position(), 3u) << "the clone has its own position";
}

TEST(TStream, DynamicStreamsStopAtTheSizeLimitWithoutStoringAnything)
{
    orvo::TDynamicMemStream d;
    orvo::TStdStringStream t;
    for (orvo::TStream* s : {static_cast<orvo::TStream*>(&d), static_cast<orvo::TStream*>(&t)}) {
        s->writeBuffer({1, 2, 3});
        ASSERT_TRUE(s->seek(0, 2));
        const std::vector<std::uint8_t> big(orvo::TDynamicMemStream::kSizeLimit - 4, 7);
        s->writeBuffer(big);
        s->writeUInt8(9); // ends exactly at the limit
        EXPECT_EQ(s->size(), 0xFFFFFFu);
        ASSERT_TRUE(s->seek(-1, 2));
        try {
            s->write("ab", 2);
            ADD_FAILURE() << "grew past the limit";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Resize of buffer exceeds size limit");
        }
        EXPECT_EQ(s->size(), 0xFFFFFFu);
        EXPECT_EQ(s->position(), 0xFFFFFEu);
        EXPECT_EQ(s->readUInt8(), 9u) << "nothing of the failing write was stored";
    }
}

TEST(TStream, DynamicStreamGrowsToTheWriteEndAndClonesCopy)
{
    orvo::TDynamicMemStream s;
    s.writeBuffer({1, 2, 3});
    EXPECT_EQ(s.capacity(), 3u);
    s.writeBuffer({4, 5, 6});
    EXPECT_EQ(s.capacity(), 6u) << "the new end when larger than double";
    s.writeUInt8(7);
    EXPECT_EQ(s.capacity(), 12u) << "doubled";
    EXPECT_EQ(s.size(), 7u);

    auto c = s.clone();
    c->seek(0, 0);
    c->writeUInt8(0xEE);
    EXPECT_EQ(s.buffer()[0], 1u) << "a clone copies the buffer";
    EXPECT_EQ(c->size(), s.size());
}

TEST(TStream, LittleEndianHelpersAndReadBytes)
{
    orvo::TDynamicMemStream s;
    s.writeUInt8(0x01);
    s.writeUInt16(0x0302);
    s.writeUInt32(0x07060504);
    s.writeUInt64(0x0F0E0D0C0B0A0908ull);
    s.writeUInt16BigEndian(0x1011);
    std::vector<std::uint8_t> expected;
    for (int i = 1; i <= 0x11; ++i)
        expected.push_back(std::uint8_t(i));
    EXPECT_EQ(s.buffer(), expected);

    s.seek(0, 0);
    EXPECT_EQ(s.readUInt8(), 0x01u);
    EXPECT_EQ(s.readUInt16(), 0x0302u);
    EXPECT_EQ(s.readUInt32(), 0x07060504u);
    EXPECT_EQ(s.readUInt64(), 0x0F0E0D0C0B0A0908ull);
    std::string out = "keep";
    const auto e = expectThrow<EReadError>([&] { s.readBytes(out, 3); });
    EXPECT_EQ(e.message(), String("Failed to read from stream: End of stream"));
    EXPECT_EQ(e.code(), 38);
    EXPECT_EQ(out, "keep");
    s.readBytes(out, 2);
    EXPECT_EQ(out, "\x10\x11");
}

TEST(TStream, CopyFromMovesTheCountInChunks)
{
    std::string text(20000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char(i * 7);
    orvo::TStdStringStream source(text);
    source.seek(100, 0);
    orvo::TDynamicMemStream target;
    target.copyFrom(source, 19000);
    EXPECT_EQ(std::string(target.buffer().begin(), target.buffer().end()), text.substr(100, 19000));
    EXPECT_EQ(source.position(), 19100u);
    EXPECT_THROW(target.copyFrom(source, 1000), EReadError);
}

TEST(TStream, SliceCountsFromItsBeginInTheSource)
{
    std::string text(300, 'x');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char(i);
    orvo::TStdStringStream source(text);
    source.seek(50, 0);
    orvo::TStreamSlice slice(source, 100);
    EXPECT_EQ(slice.size(), 100u);
    EXPECT_EQ(slice.position(), 0u);

    source.seek(120, 0);
    EXPECT_TRUE(slice.seek(0, 1));
    EXPECT_EQ(source.position(), 50u) << "origin 1 counts from the begin too";
    EXPECT_TRUE(slice.seek(10, 2));
    EXPECT_EQ(source.position(), 140u);
    EXPECT_EQ(slice.position(), 90u);
    EXPECT_FALSE(slice.seek(101, 0));
    EXPECT_FALSE(slice.seek(-1, 2));
    EXPECT_EQ(source.position(), 140u);
    EXPECT_TRUE(slice.seek(75, 7)) << "other origins take a source position";
    EXPECT_EQ(source.position(), 75u);

    slice.seek(0, 0);
    char buf[101];
    const auto e = expectThrow<EReadError>([&] { slice.read(buf, 101); });
    EXPECT_EQ(e.message(), String("Failed to read from stream: End of stream"));
    EXPECT_EQ(e.code(), 38);
    slice.read(buf, 100);
    EXPECT_EQ(std::string(buf, 100), text.substr(50, 100));

    slice.write("ab", 2); // past the end: not prevented
    EXPECT_EQ(source.str().substr(150, 2), "ab");
}

TEST(TStream, CloneIsNotImplementedByDefault)
{
    struct Plain : orvo::TStream
    {
        bool seek(std::int64_t, int) override { return false; }
        void read(void*, std::uint32_t) override {}
        void write(const void*, std::uint32_t) override {}
        std::uint64_t size() const override { return 0; }
        std::uint64_t position() const override { return 0; }
    } s;
    EXPECT_TRUE(s.isOpen());
    try {
        (void)s.clone();
        FAIL();
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(e.message(), String("Stream clone not implemented"));
    }
}

} // namespace

TEST(TStream, SliceOverAWindowOfTheSource)
{
    std::string text(200, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char(i);
    orvo::TStdStringStream source(text);
    source.seek(30, 0);
    orvo::TStreamSlice slice(source, 100, 10);
    EXPECT_EQ(source.position(), 30u) << "building moves nothing";
    EXPECT_EQ(slice.size(), 10u);

    struct Seek
    {
        std::int64_t offset;
        int origin;
        bool ok;
        std::int64_t position; ///< of the slice afterwards
    } seeks[] = {
        {0, 0, true, 0}, {10, 0, true, 10}, {11, 0, false, 10}, {3, 1, true, 3},
        {0, 2, true, 10}, {4, 2, true, 6},  {-1, 2, false, 6},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(::testing::Message() << s.offset << "/" << s.origin);
        EXPECT_EQ(slice.seek(s.offset, s.origin), s.ok);
        EXPECT_EQ(std::int64_t(slice.position()), s.position);
    }
    char buf[8];
    EXPECT_THROW(slice.read(buf, 5), EReadError);
    EXPECT_EQ(slice.position(), 6u) << "a refused read moves nothing";
    slice.read(buf, 4);
    EXPECT_EQ(buf[0], char(106));
    slice.read(buf, 0);

    // Only the end bounds a read: from before the window the source's own bytes are read.
    source.seek(95, 0);
    EXPECT_EQ(slice.remaining(), 15);
    slice.read(buf, 8);
    EXPECT_EQ(buf[0], char(95));
    source.seek(111, 0);
    EXPECT_LT(slice.remaining(), 0);
    EXPECT_THROW(slice.read(buf, 1), EReadError);

    orvo::TStreamSlice empty(source, 50, 0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.seek(0, 0));
    EXPECT_THROW(empty.read(buf, 1), EReadError);
    EXPECT_THROW(empty.clone(), orvo::Exception);
}
