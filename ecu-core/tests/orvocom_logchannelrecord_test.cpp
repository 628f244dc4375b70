#include "orvocom/orvocom_logchannelrecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_diskbufferedchannel.h"
#include "orvocom/orvocom_segmentedarray.h"

namespace {

namespace fs = std::filesystem;
using orvocom::DiskBufferedChannel;
using orvocom::LogChannelListEntry;
using orvocom::LogChannelRecord;
using orvocom::SegmentedArray;
using Bytes = std::vector<std::uint8_t>;

struct ScratchFile
{
    fs::path path;
    explicit ScratchFile(const Bytes& bytes)
    {
        std::string pattern = (fs::temp_directory_path() / "orvo-logchannel-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        path = pattern;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~ScratchFile()
    {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

Bytes readFile(const orvo::String& path)
{
    std::ifstream in(fs::path(orvo::ToUtf8(path)), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

/// What the channel holds: the spill file's bytes (up to the flushed count), then memory.
Bytes contents(const DiskBufferedChannel& c)
{
    Bytes out;
    if (!c.spillPath().empty())
    {
        out = readFile(c.spillPath());
        EXPECT_EQ(c.flushedBytes(), out.size());
    }
    for (std::uint32_t i = 0; i < c.memory().size(); ++i)
        out.push_back(c.memory()[i]);
    return out;
}

TEST(SegmentedArray, GrowsByWholeBlocksThatNeverMove)
{
    SegmentedArray<std::uint32_t> a(4);
    for (std::uint32_t i = 0; i < 4; ++i)
        a.push(i * 10);
    EXPECT_EQ(1u, a.blockCount());
    EXPECT_EQ(4u, a.capacity());
    const std::uint32_t* first = a.block(0);
    a.push(40);
    EXPECT_EQ(2u, a.blockCount()) << "the element at index elementsPerBlock opens a second block";
    EXPECT_EQ(40u, a.block(1)[0]);
    EXPECT_EQ(first, a.block(0));
    a.reserve(21);
    EXPECT_EQ(6u, a.blockCount());
    EXPECT_EQ(first, a.block(0));
    EXPECT_EQ(5u, a.size());

    const std::uint32_t values[] = {1, 2, 3, 4, 5, 6};
    a.append(values, 6);
    ASSERT_EQ(11u, a.size());
    EXPECT_EQ(6u, a[10]);
    EXPECT_EQ(3u, a.usedInBlock(2));

    SegmentedArray<std::uint32_t> copy(a);
    EXPECT_EQ(a.size(), copy.size());
    EXPECT_EQ(4u, copy.elementsPerBlock());
    EXPECT_NE(a.block(0), copy.block(0));
    for (std::uint32_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], copy[i]);
}

TEST(LogChannelRecord, StartsEmpty)
{
    const LogChannelRecord r;
    EXPECT_EQ(-1, r.channelIndex);
    EXPECT_EQ(1u, r.rateFactor);
    EXPECT_EQ(1u, r.elementSize);
    EXPECT_FALSE(r.fillPosition.has_value());
    EXPECT_EQ(0u, r.duration());
    EXPECT_EQ(2u, r.values.elementSize());

    const LogChannelRecord listed(LogChannelListEntry{0x2123, 7, 3});
    EXPECT_EQ(0x2123, listed.channelCode);
    EXPECT_EQ(7, listed.listByte);
    EXPECT_EQ(3u, listed.rateFactor);
    EXPECT_EQ(-1, listed.channelIndex);
}

TEST(LogChannelRecord, DurationFromWhatItHolds)
{
    struct Case
    {
        const char* name;
        std::uint32_t sampleSize;
        std::uint32_t buffer;
        std::uint32_t samplesFilled;
        std::uint64_t samplePeriod;
        std::uint64_t fallbackPeriod;
        std::uint32_t valuesHeld; // in the values store, two bytes each
        std::uint32_t duration;
    };
    const Case cases[] = {
        {"ten samples at the fallback period", 4, 40, 10, 0, 2500, 0, 25},
        {"the first period wins", 4, 40, 10, 300, 2500, 0, 3},
        {"no sample size", 0, 40, 0, 1000, 1000, 0, 0},
        {"no buffer: the values store counts", 4, 0, 0, 1000, 0, 3, 3},
        {"no periods", 4, 40, 10, 0, 0, 0, 0},
        {"64-bit product, low 32 bits", 1, 2, 2, 0x180000000000ull, 0, 0, std::uint32_t(0x300000000000ull / 1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogChannelRecord r;
        r.sampleSize = c.sampleSize;
        r.setBufferSize(c.buffer);
        if (c.buffer != 0)
            r.fillPosition = c.samplesFilled * c.sampleSize;
        r.samplePeriod = c.samplePeriod;
        r.fallbackPeriod = c.fallbackPeriod;
        const std::uint8_t value[2] = {1, 2};
        for (std::uint32_t i = 0; i < c.valuesHeld; ++i)
            r.values.append(value);
        EXPECT_EQ(c.duration, r.duration());
    }
    LogChannelRecord none;
    none.setBufferSize(0);
    EXPECT_EQ(0u, none.filledBytes());
    EXPECT_FALSE(none.fillPosition.has_value());
}

// Samples come straight from the file; a sample cut short by the file's end is refused and
// the buffer is not advanced, nor read past.
TEST(LogChannelRecord, FillsFromTheFileAndTrims)
{
    const ScratchFile raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    orvo::TFileStream file(raw.path.string(), orvo::TFileStream::ModeRead);
    LogChannelRecord r;
    r.sampleSize = 4;
    r.setBufferSize(20);
    for (int i = 0; i < 3; ++i)
        r.fillFrom(file);
    EXPECT_EQ(12u, r.filledBytes());
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0}), r.sampleBuffer);
    try
    {
        r.fillFrom(file);
        FAIL() << "read past the end";
    }
    catch (const orvo::EReadError& e)
    {
        EXPECT_EQ(orvo::String("Failed to read from stream: End of stream"), e.message());
    }
    EXPECT_EQ(12u, r.filledBytes());
    r.trimToFilled();
    EXPECT_EQ(12u, r.sampleBuffer.size());

    LogChannelRecord full;
    full.sampleSize = 2;
    full.setBufferSize(4);
    file.seek(0, 0);
    full.fillFrom(file);
    full.fillFrom(file);
    EXPECT_THROW(full.fillFrom(file), orvo::InternalException) << "no room left";
    full.trimToFilled();
    EXPECT_EQ(4u, full.sampleBuffer.size());
    LogChannelRecord unset;
    unset.sampleSize = 2;
    EXPECT_THROW(unset.fillFrom(file), orvo::InternalException);
}

// More values than memory keeps spill to a temporary file and read back exactly; copies move
// the file, and the last owner deletes it.
TEST(DiskBufferedChannel, SpillsToDiskAndReadsBackExactly)
{
    Bytes expected;
    orvo::String spilled;
    {
        DiskBufferedChannel c;
        for (std::uint32_t i = 0; i < 0xFFFFE / 2; ++i)
        {
            const std::uint8_t v[2] = {std::uint8_t(i), std::uint8_t(i >> 8)};
            c.append(v);
            expected.insert(expected.end(), v, v + 2);
        }
        EXPECT_FALSE(c.hasSpillFile()) << "1,048,574 bytes stay in memory";
        for (std::uint32_t i = 0; i < 1500000; ++i)
        {
            const std::uint8_t v[2] = {std::uint8_t(i * 7), std::uint8_t(i >> 3)};
            c.append(v);
            expected.insert(expected.end(), v, v + 2);
        }
        ASSERT_TRUE(c.hasSpillFile());
        spilled = c.spillPath();
        const fs::path path(orvo::ToUtf8(spilled));
        EXPECT_EQ(DiskBufferedChannel::kSpillFolder, path.parent_path().filename().string());
        EXPECT_EQ(0u, path.filename().string().rfind(DiskBufferedChannel::kSpillPrefix, 0));
        EXPECT_LE(c.memory().size(), 4096u + 2) << "file-backed memory stays small";
        EXPECT_EQ(expected.size() / 2, c.valueCount());

        DiskBufferedChannel copy(c);
        EXPECT_FALSE(c.hasSpillFile());
        EXPECT_TRUE(c.spillPath().empty());
        ASSERT_TRUE(copy.hasSpillFile());
        EXPECT_EQ(c.memory().size(), copy.memory().size());

        DiskBufferedChannel target;
        target = copy;
        EXPECT_FALSE(copy.hasSpillFile());
        target.finish();
        EXPECT_EQ(expected, contents(target));
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(fs::path(orvo::ToUtf8(spilled)))) << "destruction deletes the spill file";
}

TEST(DiskBufferedChannel, DropsTheLastValue)
{
    DiskBufferedChannel c;
    c.setElementSize(1);
    Bytes expected;
    for (std::uint32_t i = 0; i < 0xFFFFF; ++i)
    {
        const std::uint8_t v = std::uint8_t(i * 13);
        c.append(&v);
        expected.push_back(v);
    }
    ASSERT_TRUE(c.hasSpillFile());
    ASSERT_EQ(0u, c.memory().size()) << "the spill wrote all of memory out";
    c.dropLastValue();
    expected.pop_back();
    const std::uint8_t v = 0xAB;
    c.append(&v);
    expected.push_back(v);
    c.dropLastValue();
    c.dropLastValue();
    expected.pop_back();
    expected.pop_back();
    EXPECT_EQ(expected.size(), c.valueCount());
    c.finish();
    EXPECT_EQ(expected, contents(c)) << "the next write replaces a dropped value on disk";
    c.deleteSpillFile();
    EXPECT_TRUE(c.spillPath().empty());
}

} // namespace
