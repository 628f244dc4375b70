#include "orvo/orvo_orvcap_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "orvo/orvo_lzmacompressor.h"
#include "orvo/orvo_orvcap_logger.h"
#include "orvo/orvo_orvcap_span.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::String;
using orvo::orvcap::File;
using orvo::orvcap::Logger;
using orvo::orvcap::RecordKind;
using orvo::orvcap::Span;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kB = File::kBlockSize;

struct Sample
{
    orvo::orvcap::TraceRecord record;
    std::string payload;
};

// Byte blocks and CAN frames with microsecond stamps beyond 32 bits.
Sample sample(std::uint64_t i, std::size_t payload)
{
    Sample s;
    s.record.time = 1000000007ull * i + 123;
    s.record.kind = i % 2 ? RecordKind::Received : RecordKind::Transmitted;
    s.record.tag = i % 5 ? 10 : 19;
    s.record.hasCanId = i % 3 == 0;
    s.record.canId = 0x80000000u | std::uint32_t(i);
    s.payload.resize(payload);
    for (std::size_t k = 0; k < payload; ++k)
        s.payload[k] = char(i * 31 + k);
    return s;
}

Bytes serialised(const Sample& s)
{
    Bytes out;
    const orvo::orvcap::PayloadPiece piece{s.payload.data(), s.payload.size()};
    Logger::serialise(s.record, &piece, 1, out);
    return out;
}

Bytes serialised(std::uint64_t i)
{
    return serialised(sample(i, (i * 37) % 300));
}

// File offsets just past each record when records 0..n-1 are written without a wrap.
std::vector<std::uint64_t> recordEnds(const std::vector<Bytes>& records)
{
    std::vector<std::uint64_t> ends;
    std::uint64_t pos = File::kHeaderSize;
    for (const auto& r : records) {
        std::uint64_t left = r.size();
        while (left) {
            const std::uint64_t n = std::min(left, kB - pos % kB);
            pos += n;
            left -= n;
            if (pos % kB == 0 && left)
                pos += File::kHeaderSize;
        }
        ends.push_back(pos);
        if (pos % kB == 0)
            pos += File::kHeaderSize;
    }
    return ends;
}

class OrvcapFileTest : public orvo::test::TempFolderTest
{
protected:
    OrvcapFileTest() : TempFolderTest("orvo-orvcap-") {}

    std::unique_ptr<File> create(const char* name, std::uint64_t maxSize)
    {
        File::Options o;
        o.mode = 0;
        o.path = path(name);
        o.maxSize = maxSize;
        return std::make_unique<File>(o);
    }
    std::unique_ptr<File> openForReading(const String& p)
    {
        File::Options o;
        o.mode = 1;
        o.path = p;
        return std::make_unique<File>(o);
    }
    // Appends records first..first+count-1 in batches of 7, keeping what was written.
    void appendSamples(File& f, std::uint64_t first, std::uint64_t count)
    {
        Bytes batch;
        for (std::uint64_t i = first; i < first + count; ++i) {
            written.push_back(serialised(i));
            batch.insert(batch.end(), written.back().begin(), written.back().end());
            if (i % 7 == 6) {
                f.append(batch.data(), batch.size());
                batch.clear();
            }
        }
        f.append(batch.data(), batch.size());
    }
    static std::vector<Bytes> spanRecords(File& f, std::uint64_t first, std::uint64_t end)
    {
        Span span;
        span.setEnd(f, first, end);
        std::vector<Bytes> out;
        for (std::size_t i = 0; i < span.size(); ++i) {
            const auto v = span.record(i);
            const auto* start = span.buffer().data() + span.offsets()[i];
            out.emplace_back(start, start + v.length);
        }
        return out;
    }
    static bool isPlaceholder(const Bytes& r)
    {
        return r.size() == 24 && r[4] == 0 && r[6] == 1 && r[7] == 0;
    }
    static void truncateCopy(const String& from, const String& to, std::uint64_t size)
    {
        std::filesystem::copy_file(from.toStdWString(), to.toStdWString(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(to.toStdWString(), size);
    }

    std::vector<Bytes> written;
};

TEST_F(OrvcapFileTest, RecordLayoutAndLengths)
{
    struct Case
    {
        const char* name;
        std::size_t payload;
        bool canId;
        std::uint32_t length;
    } cases[] = {
        {"100 bytes with an identifier", 100, true, 128},
        {"100 bytes", 100, false, 124},
        {"empty", 0, false, 24},
        {"one byte with an identifier", 1, true, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sample(3, c.payload);
        s.record.hasCanId = c.canId;
        s.record.time = 0x0102030405060708ull;
        const Bytes r = serialised(s);
        ASSERT_EQ(r.size(), c.length);
        EXPECT_EQ(Logger::recordLength(c.payload, c.canId), c.length);
        EXPECT_EQ(r[0] | r[1] << 8, int(c.length));
        EXPECT_EQ(r[4], 2);
        EXPECT_EQ(r[5], c.canId ? 1 : 0);
        EXPECT_EQ(r[6] | r[7] << 8, 10);
        EXPECT_EQ(r[8], 0x08);
        EXPECT_EQ(r[15], 0x01);
        EXPECT_EQ(r[16], c.payload);
        EXPECT_EQ(std::string(r.begin() + 20, r.begin() + 20 + std::ptrdiff_t(c.payload)), s.payload);
        if (c.canId) {
            EXPECT_EQ(r[20 + c.payload + 3], 0x80);
        }
        EXPECT_EQ(r[c.length - 4], c.length & 0xFF) << "trailing copy of the length";
    }
}

TEST_F(OrvcapFileTest, RecordCrossingABlockEdgeContinuesAfterTheNextHeader)
{
    auto f = create("edge.orvcap", 8 * kB);
    auto big = sample(1, std::size_t(kB - 16 - 8 - 24));
    written.push_back(serialised(big));
    written.push_back(serialised(sample(1, 76))); // 100 bytes starting 8 bytes before the edge
    written.push_back(serialised(sample(2, 5)));
    for (const auto& r : written)
        f->append(r.data(), r.size());
    ASSERT_EQ(written[1].size(), 100u);
    EXPECT_EQ(f->recordCount(), 3u);
    EXPECT_EQ(f->blockCount(), 2u);

    const std::string raw = contents(path("edge.orvcap"));
    ASSERT_EQ(raw.size(), 2 * kB);
    EXPECT_EQ(raw.substr(kB, 4), "OCP2");
    EXPECT_EQ(std::uint8_t(raw[kB + 4]), 16 + 92) << "first-record offset skips the continuation";
    EXPECT_EQ(std::uint8_t(raw[kB + 8]), 2) << "number of the first record starting there";
    EXPECT_EQ(spanRecords(*f, 0, 3), written);

    f->saveCopy(path("copy.orvcap"));
    auto again = openForReading(path("copy.orvcap"));
    EXPECT_EQ(again->recordCount(), 3u) << "a record starting in the last bytes of a block is kept";
    EXPECT_EQ(spanRecords(*again, 0, 3), written);
}

TEST_F(OrvcapFileTest, RingWrapsAndOverwrittenRecordsBecomePlaceholders)
{
    auto f = create("ring.orvcap", 4 * kB);
    std::uint64_t n = 0;
    while (f->blockCount() < 4 || f->oldestBlock() != 1) {
        appendSamples(*f, n, 50);
        n += 50;
    }
    EXPECT_EQ(f->ringBlocks(), 4u);
    EXPECT_EQ(f->recordCount(), n);
    EXPECT_EQ(std::filesystem::file_size(path("ring.orvcap").toStdWString()), 4 * kB);

    const auto all = spanRecords(*f, 0, n + 10);
    ASSERT_EQ(all.size(), n) << "end is clamped to the records written";
    std::size_t expired = 0;
    while (expired < n && isPlaceholder(all[expired]))
        ++expired;
    EXPECT_GT(expired, 0u);
    for (std::size_t i = expired; i < n; ++i)
        ASSERT_EQ(all[i], written[i]) << "record " << i;

    // The saved copy reopens with the same count and newest records, and the same gap.
    f->saveCopy(path("ring-copy.orvcap"));
    auto copy = openForReading(path("ring-copy.orvcap"));
    EXPECT_EQ(copy->recordCount(), n);
    EXPECT_EQ(copy->oldestBlock(), 1u);
    EXPECT_EQ(spanRecords(*copy, 0, n), all);
    EXPECT_EQ(spanRecords(*copy, n - 1, n), std::vector<Bytes>{written.back()});

    // Wrapping further keeps a consistent window.
    appendSamples(*f, n, 2000);
    n += 2000;
    const auto later = spanRecords(*f, n - 600, n);
    for (std::size_t i = 0; i < later.size(); ++i)
        ASSERT_EQ(later[i], written[n - 600 + i]);
}

TEST_F(OrvcapFileTest, SingleBlockRingOverwritesItself)
{
    auto f = create("one.orvcap", 1);
    appendSamples(*f, 0, 3000);
    EXPECT_EQ(f->blockCount(), 1u);
    const auto tail = spanRecords(*f, 2990, 3000);
    for (std::size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(tail[i], written[2990 + i]);
    EXPECT_TRUE(isPlaceholder(spanRecords(*f, 0, 1).at(0)));
}

TEST_F(OrvcapFileTest, AKilledWritersCaptureShowsEveryRecordWritten)
{
    const String p = path("killed.orvcap");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        File::Options o;
        o.path = p;
        o.maxSize = 16 * kB;
        auto* f = new File(o);
        Bytes batch;
        for (std::uint64_t i = 0; i < 3000; ++i) {
            const Bytes r = serialised(i);
            f->append(r.data(), r.size());
        }
        ::_exit(0); // no destructor: the file stays as a crash leaves it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    auto f = openForReading(p);
    ASSERT_EQ(f->recordCount(), 3000u);
    const auto all = spanRecords(*f, 0, 3000);
    for (std::uint64_t i = 0; i < 3000; ++i)
        ASSERT_EQ(all[i], serialised(i)) << i;
}

TEST_F(OrvcapFileTest, ACutCaptureOpensWithEveryWholeRecordBeforeTheCut)
{
    auto f = create("full.orvcap", 8 * kB);
    appendSamples(*f, 0, 4200); // a little over two blocks
    ASSERT_EQ(f->blockCount(), 3u);
    const auto ends = recordEnds(written);
    f->saveCopy(path("full-copy.orvcap"));
    const String cut = path("cut.orvcap");

    std::vector<std::uint64_t> offsets;
    for (std::uint64_t o = 16; o < 3 * kB; o += 4099)
        offsets.push_back(o);
    for (std::uint64_t edge : {kB, 2 * kB})
        for (std::uint64_t o = edge - 40; o < edge + 40; ++o)
            offsets.push_back(o);
    for (std::size_t k = 2000; k < 2010; ++k)
        for (std::int64_t d = -2; d <= 2; ++d)
            offsets.push_back(std::uint64_t(std::int64_t(ends[k]) + d));

    // Cutting one copy ever shorter visits every offset with one copy of the file.
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    truncateCopy(path("full-copy.orvcap"), cut, 3 * kB);
    for (const std::uint64_t size : offsets) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(cut.toStdWString(), size);
        const auto whole = std::uint64_t(std::upper_bound(ends.begin(), ends.end(), size) - ends.begin());
        auto g = openForReading(cut);
        ASSERT_EQ(g->recordCount(), whole);
        const auto got = spanRecords(*g, 0, whole);
        for (std::uint64_t i = 0; i < whole; ++i)
            ASSERT_EQ(got[i], written[i]) << "record " << i;
    }
    for (std::uint64_t size : {0, 3, 15}) {
        SCOPED_TRACE(size);
        truncateCopy(path("full-copy.orvcap"), cut, size);
        EXPECT_THROW(openForReading(cut), orvo::EReadError);
    }
}

TEST_F(OrvcapFileTest, AWriterStoppedWhileStartingABlockLosesOnlyThatBlock)
{
    struct Case
    {
        const char* name;
        std::uint64_t ring;
        std::uint64_t records;
    } cases[] = {{"growing file", 8, 4200}, {"wrapped ring", 3, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        written.clear();
        auto f = create("blank.orvcap", c.ring * kB);
        appendSamples(*f, 0, c.records);
        const std::uint32_t newest = (f->oldestBlock() + f->blockCount() - 1) % f->blockCount();
        const std::uint64_t count = f->recordCount();
        f->saveCopy(path("blank-copy.orvcap"));
        // The newest block as it is just after being emptied, before its header is written.
        {
            std::fstream io(std::filesystem::path(path("blank-copy.orvcap").toStdWString()), std::ios::in | std::ios::out | std::ios::binary);
            io.seekp(std::streamoff(newest * kB));
            const std::string zeros(kB, '\0');
            io.write(zeros.data(), std::streamsize(zeros.size()));
        }
        Span before;
        before.setEnd(*f, 0, count);
        auto g = openForReading(path("blank-copy.orvcap"));
        const std::uint64_t kept = g->recordCount();
        EXPECT_LT(kept, count);
        const auto got = spanRecords(*g, 0, kept);
        std::size_t real = 0;
        for (std::uint64_t i = 0; i < kept; ++i) {
            if (isPlaceholder(got[i]))
                continue;
            ASSERT_EQ(got[i], written[i]) << "record " << i;
            ++real;
        }
        EXPECT_GT(real, kB / 300);
    }
}

TEST_F(OrvcapFileTest, CopiesAreWholeOrAbsent)
{
    auto f = create("save.orvcap", 8 * kB);
    appendSamples(*f, 0, 2500);
    f->saveCopy(path("plain.orvcap"));
    f->saveCopyCompressed(path("comms_log.orvcap.xz"));

    orvo::TFileStream xz(path("comms_log.orvcap.xz"), 0x14);
    orvo::TDynamicMemStream unpacked;
    orvo::lzmaDecompress(xz, unpacked);
    const std::string plain = contents(path("plain.orvcap"));
    EXPECT_EQ(std::string(unpacked.buffer().begin(), unpacked.buffer().end()), plain);
    EXPECT_EQ(plain, contents(path("save.orvcap")));

    // Appending after a compressed copy goes on where it was.
    appendSamples(*f, 2500, 10);
    EXPECT_EQ(spanRecords(*f, 2500, 2510).back(), written.back());

    const String missing = path("no-such-folder/x.orvcap");
    EXPECT_THROW(f->saveCopy(missing), orvo::Exception);
    EXPECT_THROW(f->saveCopyCompressed(missing), orvo::Exception);
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
}

TEST_F(OrvcapFileTest, ErrorsAreClear)
{
    const auto message = [](auto&& f) -> String {
        try {
            f();
        } catch (const orvo::Exception& e) {
            return e.message();
        }
        return String("no error");
    };
    File::Options bad;
    bad.mode = 2;
    bad.path = path("x");
    EXPECT_EQ(message([&] { File f(bad); }), String("orvcap: Invalid mode"));

    std::ofstream(std::filesystem::path(path("junk.orvcap").toStdWString()), std::ios::binary) << std::string(kB, 'J');
    EXPECT_EQ(message([&] { openForReading(path("junk.orvcap")); }), String("orvcap: invalid block type detected"));

    auto f = create("w.orvcap", 2 * kB);
    appendSamples(*f, 0, 10);
    f->saveCopy(path("r.orvcap"));
    auto r = openForReading(path("r.orvcap"));
    const Bytes one = serialised(1);
    EXPECT_EQ(message([&] { r->append(one.data(), one.size()); }), String("orvcap file not opened for writing"));

    Span span;
    EXPECT_THROW(span.setEnd(*f, 11, 20), orvo::InternalException);
    span.setEnd(*f, 10, 20);
    EXPECT_EQ(span.size(), 0u);
    span.setEnd(*f, 4, 4);
    EXPECT_EQ(span.size(), 0u);
    EXPECT_TRUE(span.buffer().empty());
    span.setEnd(*f, 4, 6);
    ASSERT_EQ(span.size(), 2u);
    const auto v = span.record(1);
    EXPECT_EQ(v.time, 1000000007ull * 5 + 123);
    EXPECT_EQ(v.kind, RecordKind::Received);
    EXPECT_EQ(v.payloadLength, (5 * 37) % 300);

    // A batch with a torn record appends the whole ones before it.
    Bytes torn = serialised(10);
    const Bytes next = serialised(11);
    torn.insert(torn.end(), next.begin(), next.end() - 8);
    const std::uint32_t changes = f->changeCount();
    f->append(torn.data(), torn.size());
    EXPECT_EQ(f->recordCount(), 11u);
    EXPECT_EQ(f->changeCount(), changes + 1);
    EXPECT_FALSE(f->writeFailed());

    f->reset();
    EXPECT_EQ(f->recordCount(), 0u);
    f->append(one.data(), one.size());
    EXPECT_TRUE(f->writeFailed()) << "appending after a reset has no block to write to";
    f->reopen();
    EXPECT_FALSE(f->writeFailed());
    f->append(one.data(), one.size());
    EXPECT_EQ(spanRecords(*f, 0, 1), std::vector<Bytes>{one});
}

TEST_F(OrvcapFileTest, LoggerWritesEveryThreadsRecordsInOrder)
{
    std::shared_ptr<File> f = create("logger.orvcap", 4 * kB);
    constexpr int kThreads = 4;
    constexpr std::uint64_t kEach = 500;
    {
        Logger logger(f);
        EXPECT_TRUE(logger.isRunning());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (std::uint64_t i = 0; i < kEach; ++i) {
                    const Sample s = sample(std::uint64_t(t) * kEach + i, 40);
                    const std::string head = s.payload.substr(0, 10);
                    const std::string tail = s.payload.substr(10);
                    const orvo::orvcap::PayloadPiece pieces[] = {{head.data(), head.size()}, {tail.data(), tail.size()}};
                    logger.write(s.record, pieces, 2);
                }
            });
        for (auto& t : threads)
            t.join();
    }
    ASSERT_EQ(f->recordCount(), kThreads * kEach);
    Span span;
    span.setEnd(*f, 0, kThreads * kEach);
    std::vector<std::uint64_t> next(kThreads, 0);
    for (std::size_t i = 0; i < span.size(); ++i) {
        const auto v = span.record(i);
        const std::uint64_t id = (v.time - 123) / 1000000007ull;
        const int t = int(id / kEach);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(id % kEach, next[std::size_t(t)]++) << "each thread's records stay in order";
        const Sample s = sample(id, 40);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.payload), v.payloadLength), s.payload);
        EXPECT_EQ(v.hasCanId, s.record.hasCanId);
        if (v.hasCanId) {
            EXPECT_EQ(v.canId, s.record.canId);
        }
    }
}

} // namespace
