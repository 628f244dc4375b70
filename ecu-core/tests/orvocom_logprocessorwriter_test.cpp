#include "orvocom/orvocom_logprocessor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_session.h"
#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_zlib.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_rawlog.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvocom::LogProcessor;
using namespace orvocom::test;

/// A written log file opened again.
class WrittenLog
{
public:
    explicit WrittenLog(const orvo::String& path)
    {
        ok = session.open(Corvane5::FileOptions(path)) == 0;
        log = ok ? CV5_getItem(CV5_getRoot(session.handle()), 3, 0) : nullptr;
        ok = log != nullptr;
    }

    CV5_Item* named(std::uint16_t tid, const orvo::String& name) const
    {
        const std::u16string text = orvo::ToUtf16(name);
        return CV5_findShallowUtf16(log, tid, 1002, text.c_str());
    }
    std::vector<orvo::String> names(std::uint16_t tid) const
    {
        std::vector<orvo::String> out;
        for (std::uint32_t i = 0; i < CV5_getItemCount(log, tid); ++i)
            out.push_back(Corvane5::getString(CV5_getItem(log, tid, std::int32_t(i)), 1002));
        return out;
    }
    /// The samples of a display channel, through its source reference.
    LogBytes samples(const orvo::String& channel) const
    {
        CV5_Item* c = named(107, channel);
        if (!c)
            return {};
        CV5_Item* source = CV5_getReference(c, 1);
        CV5_Item* data = source ? named(135, Corvane5::getString(source, 1002)) : nullptr;
        if (!data)
            return {};
        LogBytes bytes(std::size_t(CV5_getValueSize(data, CV5_VID_DATA)));
        CV5_readValue(data, CV5_valueHandle(data, CV5_VID_DATA), 0, bytes.data(), bytes.size());
        return bytes;
    }
    template <class T>
    T value(CV5_Item* item, std::uint16_t vid) const
    {
        T v{};
        CV5_getValue(item, vid, &v, sizeof v);
        return v;
    }

    Corvane5::Session session;
    CV5_Item* log = nullptr;
    bool ok = false;
};

class LogWriter : public orvo::test::TempFolderTest
{
protected:
    LogWriter() : TempFolderTest("orvocom-logwriter-") {}

    std::unique_ptr<LogProcessor> process(const LogBytes& file, orvocom::ICalibration* cal, const char* out = "out.log")
    {
        const orvo::String raw = path("raw.bin");
        std::ofstream(m_dir / "raw.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        orvocom::EcuLogFile opened(raw);
        auto p = std::make_unique<LogProcessor>(opened.kind, std::uint64_t(opened.size), cal, &delegate);
        p->process(opened.stream, raw, path(out));
        return p;
    }

    RecordingLogDelegate delegate;
};

TEST_F(LogWriter, FramedLogWithoutDefinitionReadsBackResampled)
{
    // Two fast channels (1 ms), eight slow ones (8 ms, written at 5 ms); one slow channel
    // repeats a fast one's code and one has no bytes.
    std::vector<LogDescriptor> d = {{wordCode(0x200)}, {byteCode(0x100)}};
    for (std::uint16_t i = 0; i < 6; ++i)
        d.push_back({byteCode(std::uint16_t(0x110 + i))});
    d.push_back({byteCode(0x100)});
    d.push_back({0});
    LogBytes file = framedLogHeader(2, d, 1000);
    put16be(file, 1);
    const std::uint16_t counters[] = {1, 1, 1, 2, 2, 2};
    std::uint8_t next = 0;
    for (std::uint16_t c : counters) {
        for (std::uint32_t s = 0; s < 8; ++s) {
            file.push_back(0xA0);
            file.push_back(next);
            file.push_back(next);
            const std::uint32_t slowSize = s == 7 ? 0 : 1;
            for (std::uint32_t b = 0; b < slowSize; ++b)
                file.push_back(std::uint8_t(0x40 + next));
            ++next;
        }
        put16be(file, c);
    }
    const auto p = process(file, nullptr);
    ASSERT_EQ(p->decodedFrames, 5u);

    WrittenLog back(path("out.log"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.names(107),
              (std::vector<orvo::String>{L"Param_0x2200", L"Param_0x0100", L"Param_0x0110", L"Param_0x0111",
                                         L"Param_0x0112", L"Param_0x0113", L"Param_0x0114", L"Param_0x0115",
                                         L"Param_0x0100.02", L"Param_0x0000"}));
    EXPECT_EQ(back.names(101)[8], orvo::String(L"Param_0x0100_SC1"));

    // Run time: 4 frame steps of 8 ms; the fast channels keep every sample up to it.
    const LogBytes fast = back.samples(L"Param_0x0100");
    ASSERT_EQ(fast.size(), 31u);
    for (std::size_t k = 0; k < fast.size(); ++k)
        EXPECT_EQ(fast[k], std::uint8_t(k + (k >= 24 ? 8 : 0))) << k << ": the skipped frame is not there";
    EXPECT_EQ(back.samples(L"Param_0x2200").size(), 62u);
    const LogBytes slow = back.samples(L"Param_0x0110");
    ASSERT_EQ(slow.size(), 5u);
    for (std::size_t k = 0; k < slow.size(); ++k)
        EXPECT_EQ(slow[k], std::uint8_t(0x40 + 8 * (5 * k / 8))) << k;
    EXPECT_TRUE(back.samples(L"Param_0x0000").empty());
    EXPECT_EQ(back.value<std::uint32_t>(back.log, 1018), 27u) << "the run time less one slow step";

    EXPECT_EQ(CV5_getItemCount(back.log, 137), 2u) << "one marker per segment";
    const orvo::String text = Corvane5::getString(CV5_getItem(back.log, 138, 0), 1135);
    EXPECT_NE(orvo::ToUtf8(text).find("2 Segments Logged"), std::string::npos) << orvo::ToUtf8(text);
    EXPECT_EQ(CV5_getItemCount(back.log, 146), 0u) << "no calibration, no image";
    EXPECT_TRUE(delegate.said("Writing File..."));
}

TEST_F(LogWriter, LogAndSetupChannelsKeepTheirSamplesAndTheCalibrationTravels)
{
    Calibrated cal;
    cal.kiv->setEcuName(L"LOGTEST");
    cal.kiv->setEcuVersion(L"1.0");
    cal.kiv->setIdentity(orvocom::EcuIdentity(L"LOGTEST", L"1.0"));
    auto* boost = cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"Boost", orvocom::EcuDataRef{0x200, 2, 0}));
    boost->setMultiplier(orvocom::Var::fromDouble(0.5));
    cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"Gear", orvocom::EcuDataRef{0x100, 1, 0}));
    cal.poke(0x1020, {9, 8, 7});

    SetupLog s;
    s.fast = {wordCode(0x200), byteCode(0x100)};
    s.slow = {byteCode(0x150)};
    s.blocks = {s.block(1, {SetupLog::beacon(2, 40)}), s.block(1, {}, 0xFFFF, 1000)};
    const auto p = process(s.file(), cal.calibration.get());

    WrittenLog back(path("out.log"));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.names(107), (std::vector<orvo::String>{L"Boost", L"Gear", L"Param_0x0150"}));
    const char* names[] = {"Boost", "Gear", "Param_0x0150"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const orvocom::LogSampleSpool& spool = p->channels[i].spool;
        LogBytes expected;
        for (std::size_t k = 0; k < spool.chunkCount(); ++k)
            expected.insert(expected.end(), spool.chunk(k), spool.chunk(k) + spool.chunkBytes(k));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(back.samples(orvo::FromUtf8(names[i])), expected);
        CV5_Item* channel = back.named(107, orvo::FromUtf8(names[i]));
        EXPECT_EQ(back.value<std::uint32_t>(channel, 10015), i < 2 ? s.fastPeriod() : s.slowPeriod());
    }
    EXPECT_EQ(CV5_getItemCount(back.log, 137), 1u) << "the beacon";
    EXPECT_EQ(CV5_getItemCount(back.log, 101), 3u) << "two linear scalings and the unknown channel's";

    CV5_Item* image = CV5_getItem(back.log, 146, 0);
    ASSERT_NE(image, nullptr);
    LogBytes packed(std::size_t(CV5_getValueSize(image, CV5_VID_DATA)));
    CV5_readValue(image, CV5_valueHandle(image, CV5_VID_DATA), 0, packed.data(), packed.size());
    orvocom::EngineHistoryLog::cipher()->decrypt(packed.data(), std::uint32_t(packed.size()));
    LogBytes unpacked;
    ASSERT_TRUE(orvo::ZlibDecompress(packed.data(), packed.size(), unpacked));
    orvocom::ICalibration::Messages m;
    const auto loaded = orvocom::Calibration::loadFromMemoryForDefinition(unpacked.data(), unpacked.size(), *cal.kiv, m);
    ASSERT_TRUE(loaded);
    std::vector<std::uint8_t> bytes;
    loaded->readByteVector(orvocom::EcuDataRef{0x1020, 3, 0}, bytes);
    EXPECT_EQ(bytes, (LogBytes{9, 8, 7}));
}

TEST_F(LogWriter, RefusedLogsWriteNoFile)
{
    Calibrated cal;
    cal.add(std::make_unique<orvocom::Parameter>(nullptr, L"Wide", orvocom::EcuDataRef{0x100, 4, 0}));
    std::vector<LogDescriptor> d;
    for (std::uint16_t i = 0; i < 9; ++i)
        d.push_back({byteCode(std::uint16_t(0x100 + i))});
    const auto frames = [&](std::size_t n) {
        LogBytes file = framedLogHeader(2, d, 1000);
        put16be(file, 1);
        for (std::size_t k = 0; k < n; ++k) {
            file.insert(file.end(), 16, std::uint8_t(k));
            put16be(file, 1);
        }
        return file;
    };
    struct Case
    {
        const char* name;
        LogBytes file;
        orvocom::ICalibration* calibration;
        const char* out;
        const char* error;
    };
    const Case cases[] = {
        {"one frame has no run time", frames(1), nullptr, "out.log", "Error in log file: Zero run time"},
        {"a channel wider than two bytes", frames(4), cal.calibration.get(), "out.log",
         "Writing log file: Data size of \"Wide\" exceeds supported size (2 bytes)"},
        {"a folder that is not there", frames(4), nullptr, "missing/out.log", "Failed to write corvane file ["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            process(c.file, c.calibration, c.out);
            ADD_FAILURE() << "written";
        } catch (const orvocom::ProcessLogException& e) {
            EXPECT_EQ(orvo::ToUtf8(e.message()).rfind(c.error, 0), 0u) << orvo::ToUtf8(e.message());
        }
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.log"));
    }
}

} // namespace
