#include "orvocom/xcp/orvocom_xcprequestpgm.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "orvo/orvo_zip.h"
#include "orvocom/orvocom_pgmpackage.h"
#include "orvocom/xcp/orvocom_xcprequestzivaziflash.h"
#include "orvocom/xcp/orvocom_xcpseedandkey.h"
#include "orvo_test_tempfolder.h"
#include "orvocom_test_xcprig.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

/// A scratch folder (its path as text) that also makes the packages' zip files.
struct Scratch : orvo::test::ScratchFolder
{
    Scratch() : ScratchFolder("orvo-xcppgm-"), path(dir.string()) {}
    std::string zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) const
    {
        const std::string file = path + "/" + name;
        orvo::ZipWriter w;
        EXPECT_TRUE(w.open(orvo::FromUtf8(file)));
        orvo::ZipEntryInfo info;
        for (const auto& [entry, bytes] : entries)
            EXPECT_TRUE(w.addBuffer(bytes.data(), std::uint32_t(bytes.size()), orvo::FromUtf8(entry), info));
        EXPECT_TRUE(w.close());
        return file;
    }
    const std::string path;
};

std::string image(std::size_t n, std::uint8_t seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char(std::uint8_t(seed + i * 13));
    return s;
}

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Two images at the two sectors of the test slave, one verification.
struct TwoImagePackage
{
    explicit TwoImagePackage(const Scratch& s, const std::string& extra = "")
        : main(image(0x300, 1)), cal(image(0x100, 7))
    {
        const std::string json = R"({"firmware": [
            {"name": "Main", "file": "main.bin", "address": "0x80000"},
            {"name": "Cal", "file": "cal.bin", "address": "0x80400"}],
          "verify": [{"name": "Sum"}])" + extra + "}";
        path = s.zip("two.finx", {{"firmware.json", json}, {"main.bin", main}, {"cal.bin", cal}});
    }
    std::string main, cal, path;
};

/// One firmware-programming request of the engine, with its progress and texts.
struct Outcome
{
    EcuError result = 0xFFFFFFFF;
    std::vector<double> progress;
};

Outcome program(Rig& rig, const std::string& path, bool recovery = false, const EcuIdentity& identity = {},
                const std::function<void(std::uint64_t)>& during = {})
{
    Outcome out;
    const orvo::String file = orvo::FromUtf8(path);
    const std::uint64_t id =
        recovery ? rig.engine->transferBlockRecovery(file, identity) : rig.engine->transferBlock(file, identity);
    if (id == 0)
        return out;
    TransactionOptions options;
    options.progress().connect([&](double p, int) { out.progress.push_back(p); });
    rig.engine->connectRequest(id, options);
    if (during)
        during(id);
    if (rig.wait(id))
        out.result = rig.mediator.finished[id];
    return out;
}

std::vector<std::uint8_t> codes(const XcpSlave& slave)
{
    std::vector<std::uint8_t> out;
    for (const Bytes& b : slave.received())
        if (!b.empty())
            out.push_back(b[0]);
    return out;
}

class XcpPgmLinks : public ::testing::TestWithParam<Kind>
{
};

// The whole sequence over each link: capabilities, sectors, start, erase both sectors before
// programming either (sequence numbers), program, verify, reset; byte for byte at the slave.
TEST_P(XcpPgmLinks, ProgramsEveryImageInSectorOrder)
{
    Scratch s;
    TwoImagePackage package(s);
    Rig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    rig.slave.clearLog();
    const Outcome out = program(rig, package.path);
    ASSERT_EQ(out.result, 0u);
    EXPECT_EQ(rig.slave.readFlash(XcpSlave::kFlashBase, 0x300), bytesOf(package.main));
    EXPECT_EQ(rig.slave.readFlash(XcpSlave::kFlashBase + 0x400, 0x100), bytesOf(package.cal));
    EXPECT_FALSE(rig.slave.programming());
    ASSERT_FALSE(out.progress.empty());
    EXPECT_EQ(out.progress.back(), 1.0);

    const std::size_t pad = GetParam() == Kind::CanUdp ? 8 : 0;
    auto padded = [&](Bytes b) {
        if (b.size() < pad)
            b.resize(pad, 0);
        return b;
    };
    const std::vector<Bytes> log = rig.slave.received();
    std::vector<Bytes> heads;
    for (const Bytes& b : log)
        if (b[0] != 0xD0 && b[0] != 0xC9 && b[0] != 0xFD)
            heads.push_back(b);
    const std::vector<Bytes> expected = {
        padded({0xCE}),
        padded({0xCD, 0, 0}),
        padded({0xCD, 1, 0}),
        padded({0xCD, 0, 1}),
        padded({0xCD, 1, 1}),
        padded({0xD2}),
        padded({0xF6, 0, 0, 0, 0x00, 0x00, 0x08, 0x00}),
        padded({0xD1, 0, 0, 0, 0x00, 0x04, 0x00, 0x00}),
        padded({0xF6, 0, 0, 0, 0x00, 0x04, 0x08, 0x00}),
        padded({0xD1, 0, 0, 0, 0x00, 0x04, 0x00, 0x00}),
        padded({0xF6, 0, 0, 0, 0x00, 0x00, 0x08, 0x00}),
        padded({0xF6, 0, 0, 0, 0x00, 0x04, 0x08, 0x00}),
        padded({0xC8, 0, 4, 0, 0, 0, 0, 0}),
        padded({0xCF}),
    };
    EXPECT_EQ(heads, expected);
    EXPECT_TRUE(rig.mediator.hasText("Step 1 of 9: Get PGM Processor Information"));
    EXPECT_TRUE(rig.mediator.hasText("Step 4 of 9: Erase Main"));
    EXPECT_TRUE(rig.mediator.hasText("Step 7 of 9: Program Cal"));
    EXPECT_TRUE(rig.mediator.hasText("Step 9 of 9: Reset"));
    EXPECT_TRUE(rig.mediator.hasText("PGM Start: mode=00, max_cto=8, max_bs=0, min_st=0, queue_size=0"));
}

INSTANTIATE_TEST_SUITE_P(Loopback, XcpPgmLinks, ::testing::Values(Kind::Tcp, Kind::Udp, Kind::CanUdp),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                             return std::string(i.param == Kind::Tcp ? "Tcp" : i.param == Kind::Udp ? "Udp" : "CanUdp");
                         });

// Faults of the slave, and what the request makes of them. An image counts as programmed only
// when every byte of it was acknowledged.
TEST(XcpPgm, FaultsEndOrRepeatAsTheyShould)
{
    struct Case
    {
        const char* name;
        std::function<void(XcpSlave&)> setup;
        EcuError result;
        bool programmed;
        const char* text;
        /// Further checks at the slave.
        std::function<void(const XcpSlave&)> check = {};
        /// T1 to T7 in ms: short only where a time-out is the case, so a slow run (the
        /// sanitizer build on a loaded machine) does not time out the answers the others expect.
        std::uint32_t timeout = 2000;
    };
    const Case cases[] = {
        {"busy clear is repeated", [](XcpSlave& s) { s.busy[0xD1] = 2; }, 0, true, nullptr,
         [](const XcpSlave& s) { EXPECT_EQ(s.count(0xD1), 4u); }},
        {"PROGRAM_START time-out is repeated", [](XcpSlave& s) { s.drop[0xD2] = 1; }, 0, true, nullptr, {}, 300},
        {"sequence error ends the image", [](XcpSlave& s) { s.sequence[0xD0] = 1; }, 42, false, "Program Failed"},
        {"unanswered PROGRAM ends the image", [](XcpSlave& s) { s.drop[0xD0] = 1; }, 0x4002000, false,
         "Program Failed", {}, 100},
        {"silent slave (dropped link) ends it", [](XcpSlave& s) { s.drop[0xD0] = 1000; }, 0x4002000, false,
         "Program Failed", {}, 100},
        {"clear refused six times gives up", [](XcpSlave& s) { s.busy[0xD1] = 6; }, 45, false, nullptr},
        {"reset without answer is success", [](XcpSlave& s) { s.resetSilently = true; }, 0, true, nullptr, {}, 300},
        {"no PGM processor info: pseudo-sectors", [](XcpSlave& s) { s.pgmInfoUnknown = true; }, 0, true, nullptr},
        {"no sectors reported", [](XcpSlave& s) { s.sectors.clear(); }, 0, true, nullptr,
         [](const XcpSlave& s) { EXPECT_EQ(s.count(0xCD), 0u); }},
        {"master block mode",
         [](XcpSlave& s) {
             s.commModePgm = 1;
             s.maxBsPgm = 16;
         },
         0, true, nullptr, [](const XcpSlave& s) { EXPECT_GT(s.count(0xCA), 0u); }},
        {"master block mode with MAX_BS 0",
         [](XcpSlave& s) {
             s.commModePgm = 1;
             s.maxBsPgm = 0;
         },
         0, true, nullptr},
        {"shared clear sequence", [](XcpSlave& s) { s.sectors[1].clearSequence = 1; }, 45, false,
         "Sector clear sequence 1 used more than once"},
        {"clear equal to program", [](XcpSlave& s) { s.sectors[0].programSequence = 1; }, 45, false,
         "Sector clear sequence 1 used more than once"},
        {"locked, no seed-and-key library", [](XcpSlave& s) { s.locked = XcpSlave::kResourcePgm; }, 9, false,
         nullptr, [](const XcpSlave& s) { EXPECT_LE(s.count(0xD2), 3u); }},
    };
    Scratch s;
    TwoImagePackage package(s);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpSettings settings;
        settings.timeouts.fill(c.timeout);
        Rig rig(Kind::Udp, false, settings);
        c.setup(rig.slave);
        ASSERT_TRUE(rig.connect());
        rig.applySettings();
        const Outcome out = program(rig, package.path);
        EXPECT_EQ(out.result, c.result);
        const bool programmed = rig.slave.readFlash(XcpSlave::kFlashBase, 0x300) == bytesOf(package.main) &&
                                rig.slave.readFlash(XcpSlave::kFlashBase + 0x400, 0x100) == bytesOf(package.cal);
        EXPECT_EQ(programmed, c.programmed);
        if (c.text)
        {
            EXPECT_TRUE(rig.mediator.hasText(c.text));
        }
        if (!c.programmed)
        {
            EXPECT_FALSE(rig.mediator.hasText("Program Succeeded") && rig.mediator.hasText("Step 9 of 9: Reset"));
        }
        if (c.check)
            c.check(rig.slave);
    }
}

// The TCP connection closes in the middle of an image: the request fails and never reports the
// image programmed.
TEST(XcpPgm, DroppedLinkDuringAnImage)
{
    Scratch s;
    TwoImagePackage package(s);
    XcpSettings settings;
    settings.timeouts.fill(100);
    Rig rig(Kind::Tcp, false, settings);
    rig.slave.cut[0xC9] = 1;
    ASSERT_TRUE(rig.connect());
    rig.applySettings();
    const Outcome out = program(rig, package.path);
    EXPECT_NE(out.result, 0u);
    EXPECT_NE(out.result, 0xFFFFFFFFu);
    EXPECT_TRUE(rig.mediator.hasText("Program Failed"));
    EXPECT_FALSE(rig.mediator.hasText("Program Succeeded"));
    EXPECT_NE(rig.slave.readFlash(XcpSlave::kFlashBase, 0x300), bytesOf(package.main));
}

// Two entries without sequence numbers and one with clear 3 / program 4: 5 and 6 clear, 7 and 8
// program; an entry mapped to no sector is reported and the others are still planned.
TEST(XcpPgm, PlansPseudoSectorsAndReportsUnmappedImages)
{
    std::vector<PgmFileEntry> firmware(3);
    firmware[0].name = orvo::String("A");
    firmware[0].file = orvo::String("a.bin");
    firmware[0].address = 0x1000;
    firmware[0].size = 16;
    firmware[1].name = orvo::String("B");
    firmware[1].file = orvo::String("b.BIN");
    firmware[1].address = 0x2000;
    firmware[1].clearSequence = 3;
    firmware[1].programSequence = 4;
    firmware[1].size = 16;
    firmware[1].compressionMethod = 2;
    firmware[2].name = orvo::String("C");
    firmware[2].file = orvo::String("c.bin");
    firmware[2].address = 0x3000;
    firmware[2].clearSize = 64;
    firmware[2].size = 16;
    std::vector<std::string> errors;
    const auto error = [&](const std::string& e) { errors.push_back(e); };
    std::vector<PgmOperation> ops;
    ASSERT_TRUE(XcpRequestPGM::planOperations({}, firmware, ops, error));
    EXPECT_TRUE(errors.empty());
    std::vector<std::tuple<int, bool, std::uint32_t, bool>> got;
    for (const PgmOperation& op : ops)
        got.emplace_back(op.sequence, op.erase, op.programAddress, op.format);
    const std::vector<std::tuple<int, bool, std::uint32_t, bool>> want = {
        {3, true, 0x2000, false}, {4, false, 0x2000, true},  {5, true, 0x1000, false},
        {6, true, 0x3000, false}, {7, false, 0x1000, false}, {8, false, 0x3000, false}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(ops[3].clearSize, 64u);

    // The ECU's own sectors: C matches none.
    const std::vector<PgmSector> sectors = {{0x1000, 0x100, 1, 3, 0}, {0x2000, 0x100, 2, 4, 0}};
    ASSERT_TRUE(XcpRequestPGM::planOperations(sectors, firmware, ops, error));
    EXPECT_EQ(ops.size(), 4u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "PGM File C (c.bin) not mapped to a sector, possibly the address does not match that "
                         "returend in sector list from ECU.");

    errors.clear();
    firmware[0].file = orvo::String("a.hex");
    EXPECT_FALSE(XcpRequestPGM::planOperations(sectors, firmware, ops, error));
    EXPECT_EQ(errors, (std::vector<std::string>{"Unsupported file type: a.hex", "Only .bin format files supported today"}));
    EXPECT_TRUE(ops.empty());
    firmware[0].clearOnly = true;
    errors.clear();
    ASSERT_TRUE(XcpRequestPGM::planOperations(sectors, firmware, ops, error));
    EXPECT_EQ(ops.size(), 3u);
}

// A flash loader is prepared, downloaded to its address and entered before PROGRAM_START; a
// package that cannot be read and a non-.bin image end with 45 and send nothing to program.
TEST(XcpPgm, LoaderAndBadPackages)
{
    Scratch s;
    const std::string loader = image(40, 3);
    const std::string main = image(0x100, 9);
    const std::string withLoader = s.zip(
        "loader.finx",
        {{"firmware.json", R"({"firmware": [{"file": "main.bin", "address": "0x80000"}],
                              "loader": {"name": "Boot", "file": "boot.bin", "address": "0x10100",
                                         "entry_point": "0x10100"}})"},
         {"main.bin", main},
         {"boot.bin", loader}});
    {
        Rig rig(Kind::Tcp);
        ASSERT_TRUE(rig.connect());
        rig.slave.clearLog();
        ASSERT_EQ(program(rig, withLoader).result, 0u);
        EXPECT_EQ(rig.slave.read(0x10100, 40), bytesOf(loader));
        EXPECT_EQ(rig.slave.readFlash(XcpSlave::kFlashBase, 0x100), bytesOf(main));
        EXPECT_EQ(commandsWith(rig.slave, 0xCC).front(), (Bytes{0xCC, 0, 40, 0}));
        const std::vector<std::uint8_t> order = codes(rig.slave);
        const auto prepare = std::find(order.begin(), order.end(), 0xCC);
        const auto start = std::find(order.begin(), order.end(), 0xD2);
        ASSERT_TRUE(prepare < start);
        EXPECT_TRUE(std::find(prepare, start, 0xF0) != start);
        EXPECT_TRUE(rig.mediator.hasText("Step 3 of 8: Program Boot"));
        EXPECT_TRUE(rig.mediator.hasText("Set Entry Point"));
    }
    struct Case
    {
        const char* name;
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {"not a package", s.write("junk.finx", "PK junk"), nullptr},
        {"hex image", s.zip("hex.finx", {{"firmware.json", R"({"firmware": [{"file": "main.hex", "address": "0x80000"}]})"},
                                         {"main.hex", main}}),
         "Only .bin format files supported today"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(Kind::Udp);
        ASSERT_TRUE(rig.connect());
        rig.slave.clearLog();
        EXPECT_EQ(program(rig, c.path).result, 45u);
        EXPECT_EQ(rig.slave.count(0xD1) + rig.slave.count(0xD0), 0u);
        if (c.text)
        {
            EXPECT_TRUE(rig.mediator.hasText(c.text));
        }
    }
}

// --- the external flash library over CAN ---

XcpSettings flashSettings(std::string folder = ORVO_XCP_ZIVAZI_DIR)
{
    XcpSettings s;
    s.flashLibraryFolder = std::move(folder);
    return s;
}

/// Answers the test library's 10 01 on the ECU identifier with 50 01 on the tool identifier.
XcpSlave::RawAnswers toyEcu(std::uint32_t tool, std::uint32_t ecu, std::uint32_t id, const Bytes& data)
{
    if (id == ecu && data.size() >= 2 && data[0] == 0x10 && data[1] == 0x01)
        return {{tool, {0x50, 0x01}}};
    if (id == ecu && data.size() >= 3 && data[0] == 0x02 && data[1] == 0x10 && data[2] == 0x02)
        return {{tool | 0x20000000u, {0x02, 0x50, 0x02}}, {tool, {0x02, 0x50, 0x02}}};
    return {};
}

TEST(XcpZivaziFlash, FlashesThroughTheLibrary)
{
    struct Case
    {
        const char* name;
        std::string script;
        EcuIdentity identity;
        std::uint32_t tool, ecu;
        EcuError result;
        const char* text;
    };
    EcuIdentity vcu(orvo::String("VCU275-B"), orvo::String("1.0"));
    EcuIdentity overridden = vcu;
    overridden.setString("ZivaziEcuID", orvo::String("0x7E0"));
    const Case cases[] = {
        {"default identifiers", "ok", EcuIdentity(), 0xF9, 0xFC, 0, "Test: tool 0xF9 ecu 0xFC"},
        {"VCU275 in flash mode", "ok", vcu, 0x653, 0x603, 0, "Test: tool 0x653 ecu 0x603"},
        {"identity override", "ok", overridden, 0x653, 0x7E0, 0, "Test: tool 0x653 ecu 0x7E0"},
        {"ECU never answers", "noanswer", EcuIdentity(), 0, 0, 45, "Error: No answer"},
        {"library ends without a result", "noresult", EcuIdentity(), 0xF9, 0xFC, 45,
         "The flash library ended without reporting a result"},
    };
    Scratch s;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(Kind::CanUdp, false, flashSettings());
        const std::uint32_t tool = c.tool, ecu = c.ecu;
        rig.slave.raw = [tool, ecu](std::uint32_t id, const Bytes& d) { return toyEcu(tool, ecu, id, d); };
        ASSERT_TRUE(rig.connect());
        rig.slave.clearLog();
        const Outcome out = program(rig, s.write("image.rpg", c.script), false, c.identity);
        EXPECT_EQ(out.result, c.result);
        EXPECT_TRUE(rig.mediator.hasText(c.text));
        if (c.result == 0)
        {
            EXPECT_EQ(std::count(rig.mediator.texts.begin(), rig.mediator.texts.end(), orvo::String("Test: same line")), 1);
            EXPECT_EQ(out.progress, (std::vector<double>{0.0, 0.5, 1.0}));
            const auto raw = rig.slave.rawReceived();
            ASSERT_FALSE(raw.empty());
            EXPECT_EQ(raw.front(), (std::pair<std::uint32_t, Bytes>{ecu, {0x10, 0x01}}));
        }
        // The run ends the session with a DISCONNECT; the slave's thread may take it a moment later.
        for (int i = 0; i < 200 && rig.slave.count(0xFE) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(rig.slave.count(0xFE), 1u);
    }
}

TEST(XcpZivaziFlash, LoadsOnlyFromTheConfiguredFolder)
{
    Scratch s;
    const std::string file = s.write("image.rpg", "ok");
    for (const std::string& folder : {std::string(), std::string("relative/dir"), s.path})
    {
        SCOPED_TRACE(folder);
        Rig rig(Kind::CanUdp, false, flashSettings(folder));
        ASSERT_TRUE(rig.connect());
        EXPECT_EQ(program(rig, file).result, 45u);
    }
}

// Recovery on an engine that never connected: the programming-session request goes out until
// the boot loader answers on the tool identifier with a standard frame (the extended one before
// it does not count), then the library flashes.
TEST(XcpZivaziFlash, RecoveryWaitsForTheBootLoader)
{
    Scratch s;
    Rig rig(Kind::CanUdp, false, flashSettings());
    rig.slave.raw = [](std::uint32_t id, const Bytes& d) { return toyEcu(0x65C, 0x60C, id, d); };
    const Outcome out = program(rig, s.write("image.rpg", "ok"), true, EcuIdentity(orvo::String("VCU275"), {}));
    EXPECT_EQ(out.result, 0u);
    EXPECT_TRUE(rig.mediator.hasText("Sending the recovery command for 12 seconds, please turn on the WakeSwitch and "
                                     "wait for the VCU to connect."));
    EXPECT_TRUE(
        rig.mediator.hasText("Connected.  Please leave the WakeSwitch on and wait for the flash process to complete."));
    EXPECT_FALSE(rig.mediator.hasText("Sending the recovery command for 10 seconds, please turn on the WakeSwitch and "
                                      "wait for the VCU to connect."));
    EXPECT_TRUE(rig.mediator.hasText("Test: tool 0x65C ecu 0x60C"));
    const auto raw = rig.slave.rawReceived();
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.front(), (std::pair<std::uint32_t, Bytes>{0x60C, {0x02, 0x10, 0x02, 0, 0, 0, 0, 0}}));
}

TEST(XcpZivaziFlash, CancelReachesTheLibrary)
{
    Scratch s;
    Rig rig(Kind::CanUdp, false, flashSettings());
    ASSERT_TRUE(rig.connect());
    const Outcome out = program(rig, s.write("image.rpg", "wait"), false, {},
                                [&](std::uint64_t id) { rig.engine->cancelRequest(id); });
    EXPECT_EQ(out.result, EcuError(EcuErrorCancelled));
}

TEST(XcpZivaziFlash, IdentifiersAndStateNames)
{
    EcuIdentity bad;
    bad.setString("ZivaziToolID", orvo::String("tool"));
    std::uint32_t tool = 0, ecu = 0;
    bool recovery = true;
    std::string error;
    EXPECT_FALSE(XcpRequestZivaziFlash::canIdentifiers(bad, 0, tool, ecu, recovery, error));
    EXPECT_EQ(error, "Invalid CAN identifier \"tool\"");
    EcuIdentity recover;
    recover.setString("ZivaziToolID", orvo::String("0x100"));
    recover.setString("ZivaziRecoveryEcuID", orvo::String("$7E1"));
    ASSERT_TRUE(XcpRequestZivaziFlash::canIdentifiers(recover, 1, tool, ecu, recovery, error));
    EXPECT_EQ(tool, 0xF9u);
    EXPECT_EQ(ecu, 0x7E1u);
    EXPECT_TRUE(recovery);
    EXPECT_STREQ(XcpRequestZivaziFlash::stateName(9), "Finished");
    EXPECT_STREQ(XcpRequestZivaziFlash::stateName(12), "");
    EXPECT_STREQ(XcpRequestZivaziFlash::stateName(-1), "");
}

} // namespace
