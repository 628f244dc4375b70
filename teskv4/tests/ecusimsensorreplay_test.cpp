#include "teskv4/ecusimsensorreplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "orvocom_test_objects.h"
#include "orvo_test_tempfolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// One channel of a small STF log as the log processor writes them: a source item, its data
/// index and data items, a conversion and the channel item referring to both.
struct StfChannel
{
    std::wstring name;
    Bytes samples;
    std::uint8_t rateIndex = 6;
    std::uint8_t eightBit = 1;
    std::uint8_t shift = 0;
    std::uint16_t sensorType = 101;
    std::optional<std::uint32_t> byteCount = std::nullopt;
    bool excluded = false;
    bool channelRate = true;
};

void writeStf(const orvo::String& path, const std::vector<StfChannel>& channels, std::uint32_t runTime = 1000)
{
    Corvane5::LegacySession file;
    CV5_Item* log = Corvane5::appendItem(CV5_getRoot(file.handle()), 3);
    Corvane5::setValue32(log, 1018, runTime);
    for (const StfChannel& c : channels) {
        const orvo::String source(c.name + L"_SRC");
        Corvane5::setUtf16(Corvane5::appendItem(log, 100), 1002, source);
        CV5_Item* rate = Corvane5::appendItem(log, 133);
        Corvane5::setUtf16(rate, 1002, source);
        Corvane5::setValue8(rate, 1050, c.rateIndex);
        Corvane5::setValue8(rate, 1010, c.eightBit);
        CV5_Item* data = Corvane5::appendItem(log, 135);
        Corvane5::setUtf16(data, 1002, source);
        if (!c.samples.empty())
            Corvane5::insertData(data, c.samples.data(), std::uint32_t(c.samples.size()));
        if (c.byteCount)
            Corvane5::setValue32(data, 1066, *c.byteCount);
        CV5_Item* sensor = Corvane5::appendItem(log, c.sensorType);
        Corvane5::setUtf16(sensor, 1002, orvo::String(c.name + L"_SC"));
        Corvane5::setValue8(sensor, 1010, c.shift);
        Corvane5::setValueDouble(sensor, 1011, 2.0);
        CV5_Item* channel = Corvane5::appendItem(log, 107);
        Corvane5::setUtf16(channel, 1002, orvo::String(c.name));
        if (c.channelRate)
            Corvane5::setValue8(channel, 1050, c.rateIndex);
        if (c.excluded)
            Corvane5::setValue8(channel, 1086, 1);
    }
    // References last: appending items may move the ones appended before.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto at = [&](std::uint16_t tid, std::size_t k) { return CV5_getItem(log, tid, std::int32_t(k)); };
        std::size_t sensorIndex = 0;
        for (std::size_t k = 0; k < i; ++k)
            sensorIndex += channels[k].sensorType == channels[i].sensorType;
        ASSERT_NE(0, CV5_createReference(at(107, i), 1, 1002, at(100, i)));
        ASSERT_NE(0, CV5_createReference(at(107, i), 65, 1002, at(channels[i].sensorType, sensorIndex)));
    }
    ASSERT_EQ(0, file.saveToFile(path));
}

/// A definition with the channels "rpm" (one byte at 0x200), "map" (two bytes at 0x210) and
/// "nibble" (the high four bits of 0x220).
struct SimulatedMemory
{
    SimulatedMemory()
    {
        orvocom::test::addChannel(c, L"rpm", 0x200, 1);
        orvocom::test::addChannel(c, L"map", 0x210, 2);
        orvocom::Parameter* nibble = orvocom::test::addChannel(c, L"nibble", 0x220, 1);
        nibble->setMask(0x0F);
        nibble->setBitShift(-4);
        c.bind();
    }
    Bytes at(std::uint32_t address, std::uint32_t count) { return c.peek(address, count); }

    orvocom::test::Calibrated c;
};

class SensorReplay : public orvo::test::TempFolderTest
{
protected:
    SensorReplay() : TempFolderTest("sensorreplay-") {}

    /// Loads the channels and starts the replay at the clock's time.
    void loadAndStart(const std::vector<StfChannel>& channels)
    {
        now = start;
        writeStf(path("log.stf"), channels);
        ASSERT_TRUE(replay.load(path("log.stf"), memory.c.kiv.get()));
        ASSERT_FALSE(replay.isRunning());
        ASSERT_TRUE(replay.start());
    }
    void tickAtMicroseconds(std::int64_t us)
    {
        now = start + us;
        replay.tick(*memory.c.calibration);
    }

    const std::int64_t start = 5'000'000;
    std::int64_t now = start;
    EcuSimSensorReplay replay{[this] { return now; }};
    SimulatedMemory memory;
};

TEST_F(SensorReplay, TheLoaderKeepsChannelsWithASensorAndSamples)
{
    std::vector<StfChannel> channels = {
        {L"rpm", {1, 2}},
        {L"excluded", {1}, 6, 1, 0, 101, {}, true},
        {L"no rate", {1}, 6, 1, 0, 101, {}, false, false},
        {L"other sensor", {1}, 6, 1, 0, 120},
        {L"beyond the period table", {1}, 17},
        {L"function", {1, 2, 3}, 9, 1, 0, 102, 2u},
        {L"bitmask", {}, 0, 0, 0, 126},
    };
    writeStf(path("log.stf"), channels);
    LogData data;
    ASSERT_TRUE(data.load(path("log.stf")));
    EXPECT_EQ(3, data.kind);
    EXPECT_EQ(1000u, data.topValue);
    std::vector<std::string> names;
    for (const auto& o : data.outputs)
        names.push_back(orvo::ToUtf8(o->name));
    EXPECT_EQ((std::vector<std::string>{"rpm", "function", "bitmask"}), names);
    ASSERT_EQ(3u, data.outputs.size());
    EXPECT_EQ(100u, data.outputs[0]->periodMs);
    EXPECT_EQ(1000u, data.outputs[1]->periodMs);
    // The byte count limits the stored bytes.
    EXPECT_EQ(Bytes({1, 2}), data.outputs[1]->samples);
    ASSERT_EQ(1u, data.outputs[1]->sensors.size());
    EXPECT_NE(nullptr, dynamic_cast<const LogDataSensorFunction*>(data.outputs[1]->sensors[0].get()));
    EXPECT_EQ(2.0, dynamic_cast<const LogDataSensorBitmask&>(*data.outputs[2]->sensors[0]).gain);

    writeStf(path("empty.stf"), {{L"rpm", {1}}}, 0);
    EXPECT_FALSE(LogData().load(path("empty.stf")));
    EXPECT_FALSE(LogData().load(path("missing.stf")));
}

TEST_F(SensorReplay, SamplesFollowTheClockAndStopAtTheLast)
{
    loadAndStart({{L"rpm", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {L"not defined", {7, 7}}});
    const Bytes before = memory.at(0x1F0, 0x10);
    struct Case
    {
        std::int64_t ms;
        std::uint8_t expected;
    };
    for (const Case c : {Case{0, 1}, Case{99, 1}, Case{250, 3}, Case{999, 10}, Case{2500, 10}}) {
        SCOPED_TRACE(c.ms);
        tickAtMicroseconds(c.ms * 1000);
        EXPECT_EQ(Bytes{c.expected}, memory.at(0x200, 1));
    }
    // The channel the definition lacks wrote nowhere.
    EXPECT_EQ(before, memory.at(0x1F0, 0x10));
}

TEST_F(SensorReplay, TicksWithinOneMillisecondWriteOnce)
{
    loadAndStart({{L"rpm", {1, 2, 3, 4}}});
    tickAtMicroseconds(300'000);
    EXPECT_EQ(Bytes{4}, memory.at(0x200, 1));
    memory.c.poke(0x200, {0x55});
    tickAtMicroseconds(300'900);
    EXPECT_EQ(Bytes{0x55}, memory.at(0x200, 1));
    tickAtMicroseconds(301'000);
    EXPECT_EQ(Bytes{4}, memory.at(0x200, 1));

    replay.stop();
    memory.c.poke(0x200, {0x55});
    tickAtMicroseconds(400'000);
    EXPECT_EQ(Bytes{0x55}, memory.at(0x200, 1));
    // A new start runs from the log's beginning.
    ASSERT_TRUE(replay.start());
    tickAtMicroseconds(0);
    EXPECT_EQ(Bytes{1}, memory.at(0x200, 1));
}

TEST_F(SensorReplay, SixteenBitSamplesReadWholeWordsOnly)
{
    struct Case
    {
        const char* name;
        Bytes samples;
        std::uint8_t shift;
        std::int64_t ms;
        Bytes expected;
    };
    const Case cases[] = {
        {"the odd last byte is never read", {0x01, 0x02, 0x03}, 0, 5, {0x01, 0x02}},
        {"second word", {0x01, 0x02, 0x0A, 0x0B}, 0, 1, {0x0A, 0x0B}},
        {"shifted by the sensor", {0x12, 0x34}, 4, 0, {0x01, 0x23}},
        {"shift taken modulo 32", {0x12, 0x34}, 36, 0, {0x01, 0x23}},
        {"a single byte is no sample", {0x7F}, 0, 0, {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory.c.poke(0x210, {0xEE, 0xEE});
        loadAndStart({{L"map", c.samples, 0, 0, c.shift}});
        tickAtMicroseconds(c.ms * 1000);
        EXPECT_EQ(c.expected, memory.at(0x210, 2));
    }
}

TEST_F(SensorReplay, ABitFieldTargetKeepsTheOtherBits)
{
    memory.c.poke(0x220, {0xA5});
    loadAndStart({{L"nibble", {0x03}}});
    tickAtMicroseconds(0);
    EXPECT_EQ(Bytes{0x35}, memory.at(0x220, 1));
}

TEST_F(SensorReplay, AFailedLoadKeepsTheLoadedLog)
{
    EXPECT_FALSE(replay.start());
    loadAndStart({{L"rpm", {9}}});
    EXPECT_FALSE(replay.load(path("missing.stf"), memory.c.kiv.get()));
    EXPECT_FALSE(replay.isRunning());
    EXPECT_TRUE(replay.isLoaded());
    EXPECT_EQ(path("log.stf"), replay.path());
    ASSERT_TRUE(replay.start());
    tickAtMicroseconds(0);
    EXPECT_EQ(Bytes{9}, memory.at(0x200, 1));
}

TEST(LogDataSensors, ConvertAsTheirKindSays)
{
    LogDataSensorScalar scalar(nullptr);
    scalar.gain = 0.5;
    scalar.offset = -10;
    LogDataSensorBitmask bitmask(nullptr);
    bitmask.mask = 0x0F0F;
    bitmask.gain = 2;
    bitmask.offset = 1;
    LogDataSensorFunction function(nullptr);
    function.points = {{10, 100.0}, {20, 200.0}, {20, 300.0}, {30, 300.0}, {40, 0.0}};
    LogDataSensorFunction empty(nullptr);
    struct Case
    {
        const char* name;
        const LogDataSensor& sensor;
        double x;
        double expected;
    };
    const Case cases[] = {
        {"scalar", scalar, 40, 10},
        {"bitmask", bitmask, 0x1234, 2 * 0x0204 + 1},
        {"function below the first point", function, 3, 100},
        {"function at the first point", function, 10, 100},
        {"function between points", function, 15, 150},
        {"function at equal x", function, 20, 200},
        {"function on equal y", function, 25, 300},
        {"function falling", function, 35, 150},
        {"function above the last point", function, 50, 0},
        {"function without points", empty, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.expected, c.sensor.convert(c.x));
    }
}

} // namespace
