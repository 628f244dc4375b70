#include "teskv4/ecusimrawlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_folderscan.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logprocessor.h"
#include "teskv4/ecusimsensorreplay.h"
#include "orvocom_test_objects.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::test::Calibrated;
using Bytes = std::vector<std::uint8_t>;

struct ChannelSpec
{
    std::uint32_t size = 1;
    std::uint32_t initial = 0;
};

/// A definition whose internal logging logs `channels` (at 0x100 + 2i) at `rate`.
struct LoggingEcu
{
    LoggingEcu(const char* logType, const std::vector<ChannelSpec>& channels, std::uint32_t rate, std::int32_t endian = 2)
        : c(0x1000, 0x400, endian)
    {
        if (logType)
            c.kiv->setMetaValue(orvo::String("LOG_TYPE"), orvo::String(logType));
        orvocom::test::addOption(c, L"log rate", 0x1000, 1);
        c.poke(0x1000, {std::uint8_t(rate)});
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const std::uint32_t address = 0x100 + 2 * std::uint32_t(i);
            const std::wstring name = L"ch" + std::to_wstring(i);
            orvocom::test::addChannel(c, name.c_str(), address, channels[i].size);
            c.poke(address, inMemory(channels[i].initial, channels[i].size));
            orvocom::EcuComCode code;
            code.setAddress(address);
            code.setByteSize(channels[i].size);
            setLogCode(i, code);
        }
    }

    /// The option "log code i+1" holding the code in its 16-bit form, or its 32-bit form for
    /// codes the 16-bit form cannot carry.
    void setLogCode(std::size_t i, const orvocom::EcuComCode& code)
    {
        const std::wstring name = L"log code " + std::to_wstring(i + 1);
        const std::uint32_t address = 0x1010 + 4 * std::uint32_t(i);
        if (code.byteSize() <= 2) {
            orvocom::test::addOption(c, name.c_str(), address, 2);
            c.poke(address, inMemory(code.getCode16(), 2));
        } else {
            orvocom::test::addOption(c, name.c_str(), address, 4);
            c.poke(address, inMemory(code.getCode32(), 4));
        }
    }

    Bytes inMemory(std::uint32_t value, std::uint32_t size) const
    {
        Bytes bytes;
        for (std::uint32_t b = 0; b < size; ++b)
            bytes.push_back(std::uint8_t(value >> (8 * (c.kiv->endianMode() == 2 ? size - 1 - b : b))));
        return bytes;
    }

    Calibrated c;
};

std::vector<ChannelSpec> channels(std::size_t n, std::uint32_t size = 1)
{
    std::vector<ChannelSpec> list;
    for (std::size_t i = 0; i < n; ++i)
        list.push_back({size, std::uint32_t(size == 1 ? (i * 17) % 256 : 0xFFF0 + i)});
    return list;
}

Bytes readAll(const orvo::String& path)
{
    std::ifstream in(std::filesystem::path(path.toStdWString()), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class SimulatedRawLog : public orvo::test::TempFolderTest
{
protected:
    SimulatedRawLog() : TempFolderTest("simrawlog-") {}

    CreateRawLogResult build(LoggingEcu& ecu, int duration)
    {
        const orvo::String folder(m_dir.wstring());
        return buildSimulatedRawLog(*ecu.c.calibration, duration,
                                    [folder](const orvo::String& name) { return orvo::GenerateTemporaryFileName(name, folder); });
    }

    std::int64_t now = 0;

    std::size_t filesLeft() const { return std::size_t(std::distance(std::filesystem::directory_iterator(m_dir), {})); }
};

/// The log as the log processor decodes it; the ZQ80 setup and log are joined as the download
/// joins them.
std::unique_ptr<orvocom::LogProcessor> decode(const CreateRawLogResult& written, Bytes& file)
{
    file = readAll(written.rawLogPath);
    if (!written.rawSetupPath.empty()) {
        const Bytes setup = readAll(written.rawSetupPath);
        Bytes joined;
        const std::string header = orvocom::EcuLogFile::headerText(orvocom::EcuLogFile::LogAndSetup);
        joined.insert(joined.end(), header.begin(), header.end());
        const auto put = [&joined](std::uint64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                joined.push_back(std::uint8_t(v >> (8 * i)));
        };
        const std::uint64_t setupOffset = header.size() + 20;
        put(setupOffset, 8);
        put(1, 4);
        put(setupOffset + setup.size(), 8);
        joined.insert(joined.end(), setup.begin(), setup.end());
        joined.insert(joined.end(), file.begin(), file.end());
        file = std::move(joined);
    }
    std::uint32_t kind = 0;
    for (std::uint32_t k = 1; k <= 8 && kind == 0; ++k) {
        const std::string h = orvocom::EcuLogFile::headerText(k);
        if (file.size() >= h.size() && std::equal(h.begin(), h.end(), file.begin()))
            kind = k;
    }
    auto p = std::make_unique<orvocom::LogProcessor>(kind, file.size(), nullptr, nullptr);
    orvo::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    stream.seek(std::int64_t(orvocom::EcuLogFile::headerText(kind).size()), 0);
    p->read(stream);
    return p;
}

/// The decoded samples of one channel, most significant byte first.
std::vector<std::uint32_t> samplesOf(const orvocom::LogChannelFileData& c)
{
    Bytes raw = c.raw;
    if (raw.empty())
        for (std::size_t k = 0; k < c.spool.chunkCount(); ++k)
            raw.insert(raw.end(), c.spool.chunk(k), c.spool.chunk(k) + c.spool.chunkBytes(k));
    std::vector<std::uint32_t> values;
    const std::size_t size = c.sampleSize == 0 ? 1 : c.sampleSize;
    for (std::size_t at = 0; at + size <= raw.size(); at += size) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < size; ++b)
            v = (v << 8) | raw[at + b];
        values.push_back(v);
    }
    return values;
}

TEST_F(SimulatedRawLog, EveryFormatDecodesToChannelsCountingUpByOnePerSample)
{
    struct Case
    {
        const char* name;
        const char* logType;
        std::vector<ChannelSpec> channels;
        std::uint32_t rate;
        int duration;
        std::uint32_t kind;
        /// Samples decoded per channel, 0: not checked (the slow channels of a layout).
        std::vector<std::size_t> decoded;
    };
    std::vector<ChannelSpec> mixed = channels(16);
    mixed[3] = {2, 0x12FE};
    mixed[9] = {1, 0xFE};
    std::vector<ChannelSpec> v006 = channels(45);
    v006[0] = {2, 0xFFFE};
    std::vector<ChannelSpec> zq80 = channels(26, 2);
    zq80[1] = {1, 0xFF};
    const auto repeat = [](std::size_t n, std::size_t each) { return std::vector<std::size_t>(n, each); };
    auto normalDecoded = repeat(16, 64);
    std::fill(normalDecoded.begin() + 8, normalDecoded.end(), 8);
    auto v006Decoded = repeat(45, 2 * 32);
    std::fill(v006Decoded.begin() + 6, v006Decoded.begin() + 14, 2 * 4);
    std::fill(v006Decoded.begin() + 14, v006Decoded.end(), 2);
    const Case cases[] = {
        // P = 2 x 41 / 10 = 8: 64 samples make eight whole frames of the decoder.
        {"normal", "normal", mixed, 2, 63 * 8, 1, normalDecoded},
        // The last sample has no counter word after it, so the decoder keeps the others.
        {"linear", "linear", channels(5, 2), 3, 9 * 3, 7, repeat(5, 9)},
        {"linear by the older entry", nullptr, channels(3), 1, 4, 7, repeat(3, 4)},
        {"version 0.06", "v0.06", v006, 1, 64, 6, v006Decoded},
        {"ZQ80", "ZQ80_00v01", zq80, 1, 160 * 16 - 1, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingEcu ecu(c.logType, c.channels, c.rate);
        if (!c.logType)
            ecu.c.kiv->setMetaValue(orvo::String("linear_log"), orvo::String());
        const CreateRawLogResult written = build(ecu, c.duration);
        ASSERT_TRUE(written.ok) << orvo::ToUtf8(written.error);
        EXPECT_EQ(c.kind == 8, !written.rawSetupPath.empty());
        Bytes file;
        const auto p = decode(written, file);
        // Version 0.06 decodes one channel more than its table lists.
        ASSERT_LE(c.channels.size(), p->channels.size());
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<std::uint32_t> got = samplesOf(p->channels[i]);
            if (!c.decoded.empty()) {
                EXPECT_EQ(c.decoded[i], got.size());
            }
            ASSERT_FALSE(got.empty());
            const std::uint32_t modulus = c.channels[i].size == 1 ? 0x100 : 0x10000;
            for (std::size_t j = 0; j < got.size(); ++j)
                ASSERT_EQ((c.channels[i].initial + 1 + j) % modulus, got[j]) << "sample " << j;
        }
        if (c.kind == 8) {
            // Sixteen samples of each fast channel to one of each other.
            EXPECT_EQ(16 * samplesOf(p->channels[25]).size(), samplesOf(p->channels[0]).size());
            EXPECT_EQ(Bytes({0x00, 0x00, 0xFF, 0xFF}), Bytes(file.begin() + 44 + 25 + 2 * 26, file.begin() + 44 + 25 + 2 * 26 + 4));
        }
    }
}

// The simulator's two ends meet: its raw log, processed into an STF log by the workbench,
// replays into memory the values the log counted through.
TEST_F(SimulatedRawLog, AProcessedLogReplaysTheCountedValues)
{
    LoggingEcu ecu("linear", {{1, 0x20}, {2, 0x1234}}, 10);
    const CreateRawLogResult written = build(ecu, 10 * 200);
    ASSERT_TRUE(written.ok);
    const orvo::String stf = path("processed.stf");
    {
        orvocom::EcuLogFile raw(written.rawLogPath);
        orvocom::LogProcessor processor(raw.kind, std::uint64_t(raw.size), ecu.c.calibration.get(), nullptr);
        processor.process(raw.stream, written.rawLogPath, stf);
    }
    EcuSimSensorReplay replay([this] { return now; });
    ASSERT_TRUE(replay.load(stf, ecu.c.kiv.get()));
    ASSERT_TRUE(replay.start());
    for (std::int64_t k : {0, 1, 57, 150}) {
        SCOPED_TRACE(k);
        now = 10'000 * k + 500;
        replay.tick(*ecu.c.calibration);
        EXPECT_EQ(Bytes{std::uint8_t(0x21 + k)}, ecu.c.peek(0x100, 1));
        EXPECT_EQ(ecu.inMemory(std::uint32_t(0x1235 + k), 2), ecu.c.peek(0x102, 2));
    }
}

TEST_F(SimulatedRawLog, HeadersCarryTheRateAndAShortLogHasOneSample)
{
    LoggingEcu normal("normal", channels(16), 2);
    const CreateRawLogResult n = build(normal, 7);
    ASSERT_TRUE(n.ok);
    const Bytes file = readAll(n.rawLogPath);
    // Header, one frame of channels 0 to 7 and channel 8.
    ASSERT_EQ(256u + 9u, file.size());
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(i < 8 ? 8 : 64, file[23 + 3 + 4 * i + 3]) << i;
    EXPECT_EQ(Bytes({1, 18, 35, 52, 69, 86, 103, 120, 137}), Bytes(file.begin() + 256, file.end()));

    // A little-endian ECU keeps its values least significant byte first, and says so.
    LoggingEcu little("linear", {{2, 0x1234}, {1, 0x56}}, 1, 1);
    const CreateRawLogResult l = build(little, 0);
    ASSERT_TRUE(l.ok);
    const Bytes linear = readAll(l.rawLogPath);
    ASSERT_EQ(512u + 6u, linear.size());
    EXPECT_EQ(Bytes({0x00, 0x01}), Bytes(linear.begin() + 26 + 8, linear.begin() + 26 + 10));
    EXPECT_EQ(Bytes({0x01, 0x00, 0x35, 0x12, 0x57, 0x00}), Bytes(linear.begin() + 512, linear.end()));

    LoggingEcu zq80("ZQ80_00v01", channels(2, 2), 1);
    const CreateRawLogResult z = build(zq80, 0);
    ASSERT_TRUE(z.ok);
    EXPECT_EQ(Bytes({0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xF1, 0xFF, 0xF2}), readAll(z.rawLogPath));
    const Bytes setup = readAll(z.rawSetupPath);
    const std::string text = "ZQ80 SETUP 00v01";
    Bytes expected(text.begin(), text.end());
    expected.insert(expected.end(), {0x10, 0x00, 0x00, 0x00, 0x03, 0xE8, 1, 2, 0, 0x21, 0x00, 0x21, 0x02});
    EXPECT_EQ(expected, setup);
}

TEST_F(SimulatedRawLog, UnusableSetUpsFailWithTheirTextAndLeaveNoFile)
{
    struct Case
    {
        const char* name;
        const char* logType;
        std::size_t channelCount;
        std::uint32_t rate;
        const char* error;
    };
    const Case cases[] = {
        {"no logging", "normal", 0, 1, "ECU does not support internal logging"},
        {"unknown type", "v0.99", 16, 1, "ECU internal logging format not supported by simulator"},
        {"version 0.06 with 44 channels", "v0.06", 44, 1, "Internal logging channel count mismatch"},
        {"normal with 15 channels", "normal", 15, 1, "Internal logging channel count mismatch"},
        {"rate 0", "normal", 16, 0, "Invalid log rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingEcu ecu(c.logType, channels(c.channelCount), c.rate);
        const CreateRawLogResult r = build(ecu, 100);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(c.error, orvo::ToUtf8(r.error));
        EXPECT_TRUE(r.rawLogPath.empty());
        EXPECT_EQ(0u, filesLeft());
    }

    LoggingEcu wide("linear", channels(2), 1);
    orvocom::EcuComCode code;
    code.setAddress(0x200);
    code.setByteSize(4);
    wide.setLogCode(2, code);
    const CreateRawLogResult r = build(wide, 10);
    EXPECT_EQ("Invalid channel size", orvo::ToUtf8(r.error));
    EXPECT_EQ(0u, filesLeft());
}

} // namespace
