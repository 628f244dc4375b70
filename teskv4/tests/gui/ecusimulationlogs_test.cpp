// The simulator's own logs: the raw internal log it builds from its memory is what its log
// download then serves, and a recorded log replays into its memory on the engine's reads.

#include "teskv4/ecusimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logprocessor.h"
#include "teskv4/ecusimrawlog.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_tempfolder.h"
#include "orvo_test_wxenvironment.h"
#include "orvocom_test_objects.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// A linear-log definition logging a byte at 0x1100 and a word at 0x1102 at rate 10.
struct LoggingDefinition
{
    LoggingDefinition()
    {
        c.kiv->setMetaValue(orvo::String("LOG_TYPE"), orvo::String("linear"));
        orvocom::test::addOption(c, L"log rate", 0x1000, 1);
        c.poke(0x1000, {10});
        const std::uint32_t addresses[] = {0x1100, 0x1102};
        const std::uint32_t sizes[] = {1, 2};
        for (int i = 0; i < 2; ++i) {
            const std::wstring name = L"ch" + std::to_wstring(i);
            orvocom::test::addChannel(c, name.c_str(), addresses[i], sizes[i]);
            orvocom::EcuComCode code;
            code.setAddress(addresses[i]);
            code.setByteSize(sizes[i]);
            const std::wstring option = L"log code " + std::to_wstring(i + 1);
            orvocom::test::addOption(c, option.c_str(), 0x1010 + 4 * std::uint32_t(i), 2);
            const std::uint16_t code16 = code.getCode16();
            c.poke(0x1010 + 4 * std::uint32_t(i), {std::uint8_t(code16 >> 8), std::uint8_t(code16)});
        }
    }

    orvocom::test::Calibrated c;
};

struct SimulatorLogs : ::testing::Test
{
    SimulatorLogs()
    {
        sim.setReadWait(std::chrono::milliseconds(2));
        sim.loadDefinition("COM", def.c.kiv.get());
        // The simulated memory starts as the definition's calibration, with ch0 = 0x20 and
        // ch1 = 0x1234.
        Bytes image = def.c.peek(0x1000, 0x400);
        image[0x100] = 0x20;
        image[0x102] = 0x12;
        image[0x103] = 0x34;
        sim.memory().writeBytes(orvocom::EcuDataRef{0x1000, 0x400, 0}, image.data(), orvocom::KeepState, false);
    }

    std::uint8_t peek(std::uint32_t address)
    {
        std::uint8_t b = 0;
        sim.memory().readBytes(orvocom::EcuDataRef{address, 1, 0}, &b, nullptr);
        return b;
    }

    /// The log download's image, gathered block by block as the engine would.
    Bytes download()
    {
        const auto exchange = [this](std::uint8_t byte) {
            sim.write(&byte, 1, nullptr);
            for (int i = 0; i < 8; ++i)
                sim.serveOnce();
            return sim.takeAnswers();
        };
        const Bytes count = exchange(0x48);
        EXPECT_EQ(4u, count.size());
        if (count.size() != 4)
            return {};
        const std::uint32_t blocks = std::uint32_t(count[0]) << 24 | count[1] << 16 | count[2] << 8 | count[3];
        Bytes image;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const Bytes block = exchange(0x47);
            EXPECT_EQ(257u, block.size());
            if (block.size() != 257)
                return {};
            image.insert(image.end(), block.begin(), block.end() - 1);
        }
        exchange(0x5A);
        return image;
    }

    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder folder{"ecusimlogs-"};
    LoggingDefinition def;
    EcuSimulation sim{EcuSimulation::SerialKind};
};

TEST_F(SimulatorLogs, TheBuiltLogIsWhatTheLogDownloadServes)
{
    bool called = false;
    CreateRawLogResult result;
    CreateRawLogRequest request;
    request.duration = 200;
    request.completion = [&](const CreateRawLogResult& r) {
        result = r;
        called = true;
    };
    sim.createLog(std::move(request));
    ASSERT_TRUE(orvo::test::pumpUntil([&] { return called; }));
    ASSERT_TRUE(result.ok) << orvo::ToUtf8(result.error);

    const std::string text = orvo::ReadFileBytes(result.rawLogPath);
    const Bytes file(text.begin(), text.end());
    ASSERT_GT(file.size(), 512u);
    EXPECT_EQ("ECU LINEAR LOG FILE V0.01", std::string(file.begin(), file.begin() + 25));
    // The first sample counts each channel one up from its simulated value.
    EXPECT_EQ((Bytes{0x01, 0x00, 0x21, 0x00, 0x12, 0x35}), Bytes(file.begin() + 512, file.begin() + 518));

    sim.setRawLogPath(result.rawLogPath);
    Bytes served = download();
    ASSERT_GE(served.size(), file.size());
    EXPECT_TRUE(std::all_of(served.begin() + std::ptrdiff_t(file.size()), served.end(), [](std::uint8_t b) { return b == 0; }));
    served.resize(file.size());
    EXPECT_EQ(file, served);
    std::filesystem::remove(orvo::ToUtf8(result.rawLogPath));
}

TEST_F(SimulatorLogs, ARecordedLogReplaysIntoMemoryOnTheEnginesReads)
{
    const orvo::String raw = folder.path("raw.log");
    const CreateRawLogResult built = buildSimulatedRawLog(*def.c.calibration, 200,
                                                          [&](const orvo::String&) { return raw; });
    ASSERT_TRUE(built.ok) << orvo::ToUtf8(built.error);
    const orvo::String stf = folder.path("replay.stf");
    {
        orvocom::EcuLogFile file(raw);
        orvocom::LogProcessor processor(file.kind, std::uint64_t(file.size), def.c.calibration.get(), nullptr);
        processor.process(file.stream, raw, stf);
    }

    EXPECT_FALSE(sim.startSensorReplay()) << "nothing loaded yet";
    ASSERT_TRUE(sim.loadSensorLog(stf));
    sim.onBeforeRead();
    EXPECT_EQ(0x20, peek(0x1100)) << "a loaded replay stays stopped";
    ASSERT_TRUE(sim.startSensorReplay());
    sim.onBeforeRead();
    // The definition's calibration held 0 in both channels: the first logged sample is 1.
    EXPECT_EQ(0x01, peek(0x1100));
    EXPECT_EQ(0x00, peek(0x1102));
    EXPECT_EQ(0x01, peek(0x1103));
    sim.stopSensorReplay();
    sim.memory().writeBytes(orvocom::EcuDataRef{0x1100, 1, 0}, Bytes{0x55}.data(), orvocom::KeepState, false);
    sim.onBeforeRead();
    EXPECT_EQ(0x55, peek(0x1100));
}

} // namespace
