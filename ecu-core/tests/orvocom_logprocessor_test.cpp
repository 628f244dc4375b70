#include "orvocom/orvocom_logprocessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom_test_rawlog.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::LogProcessor;
using orvocom::LogSegmentRecord;
using namespace orvocom::test;

std::uint32_t kindOf(const LogBytes& file)
{
    for (std::uint32_t k = 1; k <= 8; ++k) {
        const std::string h = orvocom::EcuLogFile::headerText(k);
        if (file.size() >= h.size() && std::equal(h.begin(), h.end(), file.begin()))
            return k;
    }
    return 0;
}

/// Decodes the file from memory as the thread would after the opener.
std::unique_ptr<LogProcessor> decode(const LogBytes& file, RecordingLogDelegate* delegate = nullptr,
                                     bool validateOnly = false)
{
    const std::uint32_t kind = kindOf(file);
    auto p = std::make_unique<LogProcessor>(kind, file.size(), nullptr, delegate);
    orvo::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    stream.seek(std::int64_t(orvocom::EcuLogFile::headerText(kind).size()), 0);
    if (validateOnly)
        p->validate(stream);
    else
        p->read(stream);
    return p;
}

std::string errorOf(const LogBytes& file, bool validateOnly)
{
    try {
        decode(file, nullptr, validateOnly);
    } catch (const orvo::Exception& e) {
        return orvo::ToUtf8(e.message());
    }
    return "";
}

// --- frame layouts ---

struct Slot
{
    std::uint32_t channel;
    std::uint32_t width; // 0: the channel's own size
};

/// The order of samples in one frame, channel by channel, as the log layouts give it.
std::vector<Slot> frameOrder(std::uint32_t kind, std::uint32_t n)
{
    std::vector<Slot> o;
    const auto fastAll = [&](std::uint32_t count, std::uint32_t width) {
        for (std::uint32_t f = 0; f < count; ++f)
            o.push_back({f, width});
    };
    switch (kind) {
    case 3: {
        const auto slowBlock = [&] {
            for (std::uint32_t a = 14; a < 28; a += 2) {
                fastAll(14, 0);
                o.push_back({a, 0});
                o.push_back({a + 1, 0});
            }
        };
        if (n == 28)
            slowBlock();
        for (std::uint32_t x = 28; x < n; x += 2) {
            slowBlock();
            fastAll(14, 0);
            o.push_back({x, 0});
            if (x + 1 < n)
                o.push_back({x + 1, 0});
        }
        break;
    }
    case 6:
        for (std::uint32_t i = 0; i < 32; ++i) {
            fastAll(6, 2);
            o.push_back({6 + i % 8, 2});
            if (i < 31)
                o.push_back({14 + i, 2});
        }
        break;
    case 7:
        fastAll(n, 2);
        break;
    default:
        for (std::uint32_t s = n - 8; s < n; ++s) {
            fastAll(n - 8, 0);
            o.push_back({s, 0});
        }
        break;
    }
    return o;
}

bool hasCounter(std::uint32_t kind)
{
    return kind != 1 && kind != 3;
}

TEST(LogProcessorDecoding, EveryLayoutPutsEachSampleInItsChannel)
{
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        std::vector<std::uint32_t> sizes; // per channel: 0, 1 or 2 bytes
        std::uint32_t frames;
        std::uint32_t cut; // bytes of one more frame at the end of the file
    };
    const auto sizes = [](std::uint32_t n, std::vector<std::uint32_t> firsts) {
        firsts.resize(n, 1);
        return firsts;
    };
    const Case cases[] = {
        {"kind 1", 1, sizes(10, {2, 1, 2, 1, 1, 1, 1, 1, 1, 2}), 3, 0},
        {"kind 2", 2, sizes(9, {2, 2, 1}), 3, 0},
        {"kind 2 cut frame", 2, sizes(9, {2}), 3, 11},
        {"kind 3 with extra pairs", 3, sizes(32, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}), 2, 0},
        {"kind 3 odd extra", 3, sizes(31, {}), 2, 0},
        {"kind 3 without extras", 3, sizes(28, {1, 2}), 3, 0},
        {"kind 3 cut frame counts its whole samples", 3, sizes(30, {2}), 2, 41},
        {"kind 4", 4, sizes(12, {1, 2, 1, 2}), 3, 0},
        {"kind 5", 5, sizes(8, {1, 1, 1, 1, 1, 1, 1, 2}), 3, 0},
        {"kind 6", 6, sizes(44, {2, 1, 1, 1, 1, 1, 2}), 3, 0},
        {"kind 7", 7, {1, 2, 0, 2}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> size = c.sizes;
        std::vector<LogDescriptor> descriptors;
        std::vector<std::uint16_t> codes;
        for (std::uint32_t i = 0; i < size.size(); ++i) {
            const std::uint16_t code = size[i] == 0   ? 0
                                       : size[i] == 1 ? byteCode(std::uint16_t(0x100 + i))
                                                      : wordCode(std::uint16_t(0x200 + 2 * i));
            descriptors.push_back({code, std::uint8_t(i == 0 ? 2 : 1)});
            codes.push_back(code);
        }
        LogBytes file = c.kind == 7 ? linearLogHeader(codes, 1) : framedLogHeader(c.kind, descriptors, 500);
        if (c.kind == 6)
            size.push_back(0); // the appended channel
        const std::uint16_t w0 = 0x0001;
        if (hasCounter(c.kind))
            put16be(file, w0);

        // Channel i's k-th sample: first byte i + 1, second byte k; a wider slot pads with 0xEE.
        std::vector<LogBytes> expected(size.size());
        std::vector<std::uint32_t> occurrence(size.size(), 0);
        const std::vector<Slot> order = frameOrder(c.kind, std::uint32_t(size.size()));
        for (std::uint32_t f = 0; f <= c.frames; ++f) {
            LogBytes frame;
            std::vector<LogBytes> kept(size.size());
            for (const Slot& s : order) {
                const std::uint32_t own = size[s.channel];
                const std::uint32_t width = s.width ? s.width : own;
                const std::uint8_t bytes[2] = {std::uint8_t(s.channel + 1), std::uint8_t(occurrence[s.channel]++)};
                for (std::uint32_t b = 0; b < width; ++b)
                    frame.push_back(b < own ? bytes[b] : 0xEE);
                if (f < c.frames || frame.size() <= c.cut)
                    kept[s.channel].insert(kept[s.channel].end(), bytes, bytes + own);
            }
            if (hasCounter(c.kind))
                put16be(frame, w0);
            if (f == c.frames) {
                frame.resize(c.cut);
                if (c.kind != 3)
                    kept.assign(size.size(), {}); // only kind 3 reads a frame past the count
            }
            file.insert(file.end(), frame.begin(), frame.end());
            for (std::size_t i = 0; i < kept.size(); ++i)
                expected[i].insert(expected[i].end(), kept[i].begin(), kept[i].end());
        }

        RecordingLogDelegate delegate;
        const auto p = decode(file, &delegate);
        EXPECT_EQ(p->frameCount, c.frames);
        ASSERT_EQ(p->channels.size(), size.size());
        for (std::size_t i = 0; i < size.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(p->channels[i].sampleSize, size[i]);
            EXPECT_EQ(p->channels[i].raw, expected[i]);
        }
        EXPECT_EQ(p->rate, c.kind == 7 ? 1u : 2u);
        EXPECT_EQ(delegate.messages, std::vector<std::string>{"Reading File..."});
        ASSERT_FALSE(delegate.progress.empty());
        EXPECT_EQ(delegate.progress.front(), 0.0);
        EXPECT_EQ(delegate.progress.back(), 1.0);
        EXPECT_LE(delegate.progress.size(), 1010u) << "progress in thousandths at most";
    }
}

// --- counters, segments and the ring buffer ---

/// Nine one-byte channels (one fast, eight slow): every byte of frame k is k + 1.
LogBytes countedLog(std::uint32_t kind, std::uint16_t w0, const std::vector<std::uint16_t>& counters)
{
    LogBytes file;
    std::uint32_t frameBytes = 16;
    if (kind == 7) {
        file = linearLogHeader({byteCode(0x100)}, 1);
        frameBytes = 2;
    } else {
        std::vector<LogDescriptor> d;
        for (std::uint16_t i = 0; i < 9; ++i)
            d.push_back({byteCode(std::uint16_t(0x100 + i))});
        file = framedLogHeader(kind, d, 1000);
    }
    put16be(file, w0);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        file.insert(file.end(), frameBytes, std::uint8_t(k + 1));
        put16be(file, counters[k]);
    }
    return file;
}

/// The frame numbers (from 1) in the order channel 0 holds them.
std::vector<int> framesOf(const LogProcessor& p)
{
    std::vector<int> frames;
    const LogBytes& raw = p.channels[0].raw;
    const std::size_t per = p.kind == 7 ? 1 : 8;
    for (std::size_t i = 0; i < raw.size(); i += per)
        frames.push_back(raw[i]);
    return frames;
}

TEST(LogProcessorDecoding, CountersSegmentsAndRingBuffers)
{
    struct Segment
    {
        std::uint32_t time;
        std::uint32_t counter;
        std::uint32_t frame;
        bool restart;
        bool operator==(const Segment& o) const
        {
            return time == o.time && counter == o.counter && frame == o.frame && restart == o.restart;
        }
    };
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        std::uint16_t w0;
        std::vector<std::uint16_t> counters;
        std::vector<int> frames;
        std::uint32_t segmentCount;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"kind 2: a step, an erased gap and another step each start a segment",
         2,
         5,
         {5, 5, 6, 6, 0xFFFF, 0xFFFF, 7},
         {1, 2, 4},
         4,
         {{0, 5, 0, false}, {16, 6, 2, false}, {24, 0xFFFF, 3, false}, {24, 7, 3, false}}},
        {"kind 2: a counter that steps back is followed without a segment",
         2,
         5,
         {5, 4, 4, 5},
         {1, 3},
         2,
         {{0, 5, 0, false}, {16, 5, 2, false}}},
        {"kind 4: a new high byte is where the ring restarted",
         4,
         0x0003,
         {0x0003, 0x0103, 0x0103, 0x0004},
         {3, 1, 2},
         2,
         {{8, 4, 1, false}, {8, 3, 1, false}, {8, 3, 1, true}}},
        {"kind 5 without wrap stops at the first erased frame",
         5,
         0x0001,
         {0x0001, 0x0001, 0xFFFF, 0x0001},
         {1, 2},
         1,
         {{0, 1, 0, false}}},
        {"kind 5 with wrap continues and starts from the oldest data",
         5,
         0x8001,
         {0x8001, 0x8001, 0xFFFF, 0x8101, 0x8101, 0x8102, 0xFFFF, 0x8102},
         {5, 1, 2},
         2,
         {{8, 0x8102, 1, false}, {8, 0x8001, 1, false}, {8, 0x8001, 1, true}}},
        {"kind 7 with wrap", 7, 0x8001, {0x8001, 0x80FF, 0x8101, 0x8101}, {4, 1}, 1, {{1, 0x8001, 1, true}}},
        {"kind 7 without wrap skips erased bytes and steps of the high bits",
         7,
         0x0001,
         {0x0001, 0xFF01, 0x0001, 0x0101, 0x0101, 0x0102},
         {1, 3, 5},
         2,
         {{0, 1, 0, false}, {3, 0x0102, 3, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = decode(countedLog(c.kind, c.w0, c.counters));
        EXPECT_EQ(framesOf(*p), c.frames);
        EXPECT_EQ(p->decodedFrames, c.frames.size());
        EXPECT_EQ(p->segmentCount, c.segmentCount);
        std::vector<Segment> segments;
        for (const LogSegmentRecord& s : p->segments)
            segments.push_back({s.time, s.counter, s.frame, s.restart});
        EXPECT_EQ(segments, c.segments);
        for (std::size_t i = 1; i < p->channels.size(); ++i)
            EXPECT_EQ(p->channels[i].raw.size(), c.frames.size()) << "slow channel " << i;
    }
}

// --- headers ---

TEST(LogProcessorDecoding, HeaderErrorsWithAndWithoutValidation)
{
    const auto nine = [](std::uint8_t firstMultiplier) {
        std::vector<LogDescriptor> d;
        for (std::uint16_t i = 0; i < 9; ++i)
            d.push_back({byteCode(std::uint16_t(0x100 + i)), std::uint8_t(i == 0 ? firstMultiplier : 1)});
        return d;
    };
    const auto padded = [](LogBytes b, std::size_t size) {
        b.resize(size, 0x11);
        return b;
    };
    const std::vector<LogDescriptor> all = nine(1);
    const std::vector<LogDescriptor> seven(all.begin(), all.begin() + 7);
    std::vector<LogDescriptor> twenty(20, LogDescriptor{byteCode(0x100)});
    LogBytes cutHeader;
    putText(cutHeader, orvocom::EcuLogFile::headerText(4));
    cutHeader.push_back(200);
    put16le(cutHeader, 1000);
    put16le(cutHeader, 256);
    SetupLog farLog;
    farLog.fast = {byteCode(1)};
    LogBytes farFile = farLog.file();
    farFile[24 + 12 + 1] = 0xFF; // the log offset's second byte: far beyond the end
    SetupLog badPages = farLog;
    badPages.pageData = 100;
    struct Case
    {
        const char* name;
        LogBytes file;
        const char* message;
    };
    const Case cases[] = {
        {"rate zero", padded(framedLogHeader(2, nine(0), 1000), 400), "Error in file - log rate set to zero"},
        {"data start past the end", padded(framedLogHeader(4, nine(1), 1000, 0x4000), 400),
         "Error in file - log start position exceeds the end of the file."},
        {"linear data start past the end", padded(linearLogHeader({1, 2}, 1, 0x4000), 400),
         "Error in file - log start position exceeds the end of the file."},
        {"kind 1 with seven channels", padded(framedLogHeader(1, seven, 1000), 400),
         "Error in file - 7 channels are too few for the log layout"},
        {"kind 3 with twenty channels", padded(framedLogHeader(3, twenty, 1000), 400),
         "Error in file - 20 channels are too few for the log layout"},
        {"kind 6 with fewer than 44 channels", padded(framedLogHeader(6, twenty, 1000), 400),
         "Error in file - 21 channels are too few for the log layout"},
        {"descriptors past the end", padded(cutHeader, 300), "Error in file - the header exceeds the end of the file."},
        {"log pages past the end", farFile, "Error in file - log start position exceeds the end of the file."},
        {"pages the check cannot work on", badPages.file(), "Invalid ECC page layout: 100 data bytes, 0 ECC bytes"},
    };
    for (const Case& c : cases)
        for (const bool validateOnly : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (validateOnly ? " (validating)" : ""));
            EXPECT_EQ(errorOf(c.file, validateOnly), c.message);
        }
}

TEST(LogProcessorDecoding, ValidationReadsNoFrameButCountsThem)
{
    LogBytes file = countedLog(2, 1, {1, 1, 1, 1});
    RecordingLogDelegate delegate;
    const auto p = decode(file, &delegate, true);
    EXPECT_EQ(p->frameCount, 4u);
    EXPECT_EQ(p->decodedFrames, 0u);
    for (const auto& c : p->channels)
        EXPECT_TRUE(c.raw.empty());
    EXPECT_EQ(delegate.messages, (std::vector<std::string>{"Validating File...", "Validated OK."}));
    EXPECT_EQ(delegate.progress.back(), 1.0);
}

// --- corrupt blocks ---

class LogProcessorFiles : public orvo::test::TempFolderTest
{
protected:
    LogProcessorFiles() : TempFolderTest("orvocom-logprocessor-") {}
    orvo::String write(const char* name, const LogBytes& bytes)
    {
        std::ofstream(m_dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path(name);
    }
};

TEST_F(LogProcessorFiles, CorruptBlocksBecomeOneEventPerPass)
{
    // Frames of 18 bytes from 258: frame k ends at 276 + 18 k. Fast samples last 1 ms.
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> words; // block size, then block numbers
        std::vector<std::uint32_t> times;
        const char* message;
    };
    const Case cases[] = {
        {"block size alone", {100}, {}, "0 corrupted blocks."},
        {"three blocks far apart", {100, 3, 4, 5}, {24, 64, 112}, "3 corrupted blocks."},
        {"two blocks passed by one frame", {10, 26, 27, 40}, {8, 64}, "3 corrupted blocks."},
        {"a block past the end", {100, 2, 90}, {8}, "2 corrupted blocks."},
        {"a short trailing word is ignored", {100, 3, 0x1234}, {24}, "1 corrupted blocks."},
    };
    const LogBytes raw = countedLog(2, 1, std::vector<std::uint16_t>(20, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const orvo::String rawPath = write("log.bin", raw);
        LogBytes corrupt;
        for (std::uint32_t w : c.words)
            put32le(corrupt, w);
        if (std::string(c.name).find("short") != std::string::npos)
            corrupt.resize(corrupt.size() - 2);
        write("log.bin.corrupt", corrupt);

        RecordingLogDelegate delegate;
        LogProcessor p(2, raw.size(), nullptr, &delegate);
        p.readCorruptBlocks(rawPath);
        EXPECT_EQ(p.corruptBlockSize, c.words[0]);
        orvo::TConstMemRefStream stream(raw.data(), std::uint32_t(raw.size()));
        stream.seek(23, 0);
        p.read(stream);
        std::vector<std::uint32_t> times;
        for (const auto& e : p.events) {
            EXPECT_EQ(e.kind(), orvocom::LogEventRecord::kCorruptBlock);
            EXPECT_EQ(std::vector<std::uint8_t>(e.bytes + 1, e.bytes + 8), std::vector<std::uint8_t>(7, 0));
            times.push_back(e.timeMs);
        }
        EXPECT_EQ(times, c.times);
        EXPECT_EQ(delegate.messages.at(0), "Reading corrupt blocks file...");
        EXPECT_EQ(delegate.messages.at(1), c.message);
    }
    LogProcessor none(2, raw.size(), nullptr, nullptr);
    none.readCorruptBlocks(path("no-such.bin"));
    EXPECT_TRUE(none.corruptBlocks.empty());
}

// --- log and setup files ---

struct SetupCase
{
    SetupLog log;
    SetupCase()
    {
        log.fast = {wordCode(0x200), byteCode(0x100)};
        log.slow = {wordCode(0x300)};
    }
};

/// The samples a spool holds, read from its memory or its file.
LogBytes spooled(const orvocom::LogSampleSpool& s)
{
    LogBytes out;
    if (!s.tempPath().empty()) {
        std::ifstream in(std::filesystem::path(s.tempPath().toStdWString()), std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), {});
        out.resize(std::size_t(s.bytesFlushed()));
    }
    for (std::size_t k = 0; k < s.chunkCount(); ++k)
        out.insert(out.end(), s.chunk(k), s.chunk(k) + s.chunkBytes(k));
    return out;
}

TEST(LogAndSetupDecoding, SamplesFollowTheFrameSequenceAcrossBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint16_t> ids;
        std::size_t beacons; // per block
        std::uint64_t frames;
    };
    // 2 fast and 1 slow channel: 33 words a frame. A block holds 126 words after its marker,
    // 66 with ten beacons.
    const Case cases[] = {
        {"one block of two whole frames", {1}, 10, 2},
        {"two blocks of one id run on", {7, 7}, 0, 7},
        {"a new id drops the frame left incomplete", {7, 8}, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupCase s;
        std::uint16_t next = 0;
        std::vector<std::uint16_t> words;
        for (std::size_t b = 0; b < c.ids.size(); ++b) {
            std::vector<SetupLog::Beacon> beacons;
            for (std::size_t i = 0; i < c.beacons; ++i)
                beacons.push_back(SetupLog::beacon(std::uint8_t(10 + i), std::uint32_t(100 * i)));
            s.log.blocks.push_back(s.log.block(c.ids[b], beacons, 0xFFFF, next));
            const std::uint16_t count = std::uint16_t((256 - 4 - 12 * c.beacons) / 2);
            std::uint16_t kept = count;
            if (b + 1 < c.ids.size() && c.ids[b + 1] != c.ids[b])
                kept = std::uint16_t(count / 33 * 33);
            for (std::uint16_t k = 0; k < kept; ++k)
                words.push_back(std::uint16_t(next + k));
            next = std::uint16_t(next + count);
        }
        words.resize(std::size_t(c.frames * 33));
        // Channel 0 takes words 0, 2, 4 ... 30 of each frame, channel 1 the odd ones, channel 2 the 33rd.
        LogBytes expect[3];
        for (std::size_t w = 0; w < words.size(); ++w) {
            const std::size_t at = w % 33;
            const std::size_t channel = at == 32 ? 2 : at % 2;
            expect[channel].push_back(std::uint8_t(words[w] >> 8));
            if (channel != 1)
                expect[channel].push_back(std::uint8_t(words[w]));
        }

        RecordingLogDelegate delegate;
        const auto p = decode(s.log.file(), &delegate);
        ASSERT_EQ(p->channels.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(spooled(p->channels[i].spool), expect[i]);
            EXPECT_EQ(p->channels[i].samplePeriod, i < 2 ? s.log.fastPeriod() : s.log.slowPeriod());
            EXPECT_TRUE(p->channels[i].raw.empty());
        }
        EXPECT_FALSE(p->resample);
        EXPECT_EQ(p->runTimeMs, (c.frames * s.log.slowPeriod() + 999) / 1000);
        EXPECT_EQ(p->events.size(), c.beacons * c.ids.size());
        EXPECT_TRUE(delegate.said("Info: fast: 32, slow: 1"));
        EXPECT_TRUE(delegate.said("Info: frame size: 4, trimmed size: 50"));
        EXPECT_TRUE(delegate.said("Processing log..."));
    }
}

TEST(LogAndSetupDecoding, BeaconTablesAndTheirMarkers)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint16_t> firstWords; // beacons by their first word, then the marker
        std::int32_t marker;
        std::size_t events;
        bool samples;
        bool damaged;
    };
    const Case cases[] = {
        {"marker first: no beacons", {}, 0xFFFF, 0, true, false},
        {"two beacons", {0x0105, 0x0206}, 0xFFFF, 2, true, false},
        {"0xFEFF is a damaged marker", {0x0105}, 0xFEFF, 1, true, true},
        {"0x7FFF is a damaged marker", {}, 0x7FFF, 0, true, true},
        {"0x3FFF is a beacon", {0x3FFF}, 0xFFFF, 1, true, false},
        {"no marker: beacons only", std::vector<std::uint16_t>(21, 0x0101), -1, 21, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupLog log;
        log.fast = {wordCode(0x200)};
        std::vector<SetupLog::Beacon> beacons;
        for (std::size_t i = 0; i < c.firstWords.size(); ++i) {
            SetupLog::Beacon e = SetupLog::beacon(0, std::uint32_t(1000 * i + 5));
            e[0] = std::uint8_t(c.firstWords[i] >> 8);
            e[1] = std::uint8_t(c.firstWords[i]);
            beacons.push_back(e);
        }
        log.blocks = {log.block(1, beacons, c.marker), log.block(1, {}, 0xFFFF, 500)};
        RecordingLogDelegate delegate;
        const auto p = decode(log.file(), &delegate);
        ASSERT_EQ(p->events.size(), c.events);
        for (std::size_t i = 0; i < c.events; ++i) {
            EXPECT_EQ(p->events[i].timeMs, 1000 * i + 5);
            EXPECT_EQ(p->events[i].bytes[2], 3);
        }
        const std::size_t first = (256 - 2 - 12 * c.firstWords.size() - 2) / 2;
        const std::size_t words = (c.samples ? first : 0) + 126;
        EXPECT_EQ(p->channels[0].spool.sampleCount(), words / 16 * 16) << "one fast channel: 16 words a frame";
        EXPECT_EQ(delegate.said("Corrupted end of beacon table marker detected, continuing."), c.damaged);
    }
}

TEST(LogAndSetupDecoding, BlockTimesOffsetBeaconsOfLaterBlocks)
{
    SetupCase s;
    s.log.blocks = {s.log.block(1, {}), s.log.block(2, {SetupLog::beacon(3, 7)})};
    const auto p = decode(s.log.file());
    ASSERT_EQ(p->events.size(), 1u);
    // Three whole frames before the new id.
    EXPECT_EQ(p->events[0].timeMs, 7 + 3 * s.log.slowPeriod() / 1000);
    EXPECT_EQ(p->events[0].kind(), 3);
}

TEST(LogAndSetupDecoding, ErrorCorrectedPages)
{
    SetupCase s;
    s.log.pageData = 512;
    s.log.pageCheck = 6;
    s.log.blocks = {s.log.block(1, {}), s.log.block(1, {}, 0xFFFF, 300)};
    LogBytes file = s.log.file();
    const std::size_t logStart = file.size() - 2 * 518;

    RecordingLogDelegate clean;
    const auto whole = decode(file, &clean);
    const LogBytes expected = spooled(whole->channels[0].spool);
    EXPECT_FALSE(expected.empty());

    LogBytes oneBit = file;
    oneBit[logStart + 518 + 40] ^= 0x10;
    RecordingLogDelegate repaired;
    const auto fixed = decode(oneBit, &repaired);
    EXPECT_EQ(spooled(fixed->channels[0].spool), expected);
    EXPECT_TRUE(repaired.said("Page 1: recovered single bit corruption."));

    LogBytes twoBits = file;
    twoBits[logStart + 40] ^= 0x11;
    try {
        decode(twoBits);
        ADD_FAILURE() << "page 0 cannot be repaired";
    } catch (const orvo::Exception& e) {
        EXPECT_EQ(orvo::ToUtf8(e.message()), "Failed to read stream: Page 0 corrupted.");
    }
}

TEST(LogAndSetupDecoding, SetupAreasOtherThanTheOneItReads)
{
    SetupCase s;
    s.log.blocks = {s.log.block(1, {})};

    // Validation decodes a readable setup in full.
    const auto validated = decode(s.log.file(), nullptr, true);
    EXPECT_GT(validated->channels[0].spool.sampleCount(), 0u);

    s.log.setupText = "UNKNOWN SETUP   ";
    const auto unknown = decode(s.log.file());
    EXPECT_TRUE(unknown->channels.empty());

    s.log.setupText = "ZQ80M LOG 00v02 ";
    const LogBytes model = s.log.file();
    EXPECT_TRUE(decode(model, nullptr, true)->channels.empty()) << "validation leaves such logs alone";
    EXPECT_EQ(errorOf(model, false), "Failed to process ZQ80M log file");

    orvo::String seenRaw, seenOut;
    LogProcessor::setModelDecoder([&](orvocom::IProcessLogDelegate*, orvocom::Kiv*, const orvo::String& raw,
                                      const orvo::String& out) {
        seenRaw = raw;
        seenOut = out;
        return true;
    });
    LogProcessor p(8, model.size(), nullptr, nullptr);
    orvo::TConstMemRefStream stream(model.data(), std::uint32_t(model.size()));
    stream.seek(24, 0);
    p.rawPath = orvo::String("in.bin");
    p.outPath = orvo::String("out.log");
    p.read(stream);
    LogProcessor::setModelDecoder(nullptr);
    EXPECT_TRUE(p.alreadyWritten);
    EXPECT_EQ(seenRaw, orvo::String("in.bin"));
    EXPECT_EQ(seenOut, orvo::String("out.log"));
}

TEST(LogAndSetupDecoding, AbortStopsDecoding)
{
    SetupCase s;
    for (std::uint16_t b = 0; b < 20; ++b)
        s.log.blocks.push_back(s.log.block(1, {}));
    RecordingLogDelegate delegate;
    delegate.stopAfter = 300;
    EXPECT_THROW(decode(s.log.file(), &delegate), orvocom::ProcessLogAborted);

    RecordingLogDelegate framed;
    framed.stopAfter = 5;
    EXPECT_THROW(decode(countedLog(2, 1, std::vector<std::uint16_t>(50, 1)), &framed), orvocom::ProcessLogAborted);
}

// The seed corpora of the raw-log and log-and-setup fuzz targets:
// RAWLOG_CORPUS_DIR=../fuzz/corpus ./ecu_core_tests --gtest_also_run_disabled_tests
//   --gtest_filter=LogFuzzCorpus.DISABLED_Write
TEST(LogFuzzCorpus, DISABLED_Write)
{
    const char* dir = std::getenv("RAWLOG_CORPUS_DIR");
    ASSERT_NE(dir, nullptr);
    const auto write = [&](const std::string& target, const std::string& name, const LogBytes& bytes,
                           const LogBytes& prefix = {}) {
        std::ofstream out(std::string(dir) + "/" + target + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // Raw logs follow the count of corrupt-block words (none here).
    const LogBytes none{0};
    const auto plain = [](std::uint32_t kind, std::uint32_t n, std::uint32_t bytes) {
        std::vector<LogDescriptor> d;
        for (std::uint16_t i = 0; i < n; ++i)
            d.push_back({i % 3 == 0 ? wordCode(std::uint16_t(0x200 + 2 * i)) : byteCode(std::uint16_t(0x100 + i))});
        LogBytes f = framedLogHeader(kind, d, 500, kind >= 4 ? 512 : 256);
        for (std::uint32_t i = 0; i < bytes; ++i)
            f.push_back(std::uint8_t(i * 13));
        return f;
    };
    const std::string raw = "rawlog_fuzz";
    write(raw, "kind1", plain(1, 10, 120), none);
    write(raw, "kind2_segments", countedLog(2, 5, {5, 5, 6, 6, 0xFFFF, 0xFFFF, 7}), none);
    write(raw, "kind3_extras", plain(3, 31, 400), none);
    write(raw, "kind4_ring", countedLog(4, 3, {3, 0x103, 0x103, 4}), none);
    write(raw, "kind5_wrap", countedLog(5, 0x8001, {0x8001, 0x8001, 0xFFFF, 0x8101, 0x8101, 0x8102, 0xFFFF, 0x8102}),
          none);
    write(raw, "kind6", plain(6, 44, 1400), none);
    write(raw, "kind7_wrap", countedLog(7, 0x8001, {0x8001, 0x80FF, 0x8101, 0x8101}), none);
    // Two corrupt blocks of 64 bytes, at 256 and 320.
    LogBytes corrupt{3};
    for (std::uint32_t w : {64u, 256u, 320u})
        put32le(corrupt, w);
    write(raw, "kind2_corrupt_blocks", countedLog(2, 1, std::vector<std::uint16_t>(12, 1)), corrupt);

    // Log-and-setup logs without their header text.
    const std::string ls = "logandsetup_fuzz";
    const auto body = [](const LogBytes& f) {
        return LogBytes(f.begin() + std::ptrdiff_t(orvocom::EcuLogFile::headerText(8).size()), f.end());
    };
    SetupCase s;
    s.log.blocks = {s.log.block(1, {SetupLog::beacon(10, 0), SetupLog::beacon(11, 100)}),
                    s.log.block(1, {}, 0xFFFF, 200), s.log.block(2, {}, 0xFFFF, 400)};
    write(ls, "beacons", body(s.log.file()));
    SetupCase e;
    e.log.pageData = 512;
    e.log.pageCheck = 6;
    e.log.blocks = {e.log.block(1, {}), e.log.block(1, {SetupLog::beacon(12, 50)}, 0xFFFF, 300)};
    write(ls, "ecc_pages", body(e.log.file()));
    SetupCase other = s;
    other.log.setupText = "ZQ80M LOG 00v01";
    write(ls, "other_setup", body(other.log.file()));
    SetupCase open = s;
    open.log.blocks = {s.log.block(3, {}, -1)};
    write(ls, "no_marker", body(open.log.file()));
}

} // namespace
