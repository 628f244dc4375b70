#include "teskv4/ecusimulation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_ecucomcode.h"

#include "ecusim_testdefinition.h"
#include "ecusim_testlinks.h"
#include "orvo_test_ptydevice.h"
#include "orvocom/orvocom_enumeration.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace ecusimtest;

std::uint8_t xorOf(const Bytes& b)
{
    std::uint8_t x = 0;
    for (std::uint8_t v : b)
        x ^= v;
    return x;
}

/// The simulator served pass by pass, without its thread.
struct Sim
{
    explicit Sim(std::int32_t protocol = 1) : kiv(makeDefinition(protocol))
    {
        sim.setReadWait(std::chrono::milliseconds(2));
        sim.loadDefinition("COM", kiv.get());
        sim.setIdentity(makeIdentity());
        for (std::uint32_t i = 0; i < kRegionLength; ++i)
            poke(kRegionStart + i, std::uint8_t(i * 3 + 1));
        for (std::size_t i = 0; i < 6; ++i)
            poke(kPassword + std::uint32_t(i), kPasswordBytes[i]);
    }

    void poke(std::uint32_t address, std::uint8_t value)
    {
        sim.memory().writeBytes(orvocom::EcuDataRef{address, 1, 0}, &value, orvocom::KeepState, false);
    }
    std::uint8_t peek(std::uint32_t address)
    {
        std::uint8_t b = 0;
        sim.memory().readBytes(orvocom::EcuDataRef{address, 1, 0}, &b, nullptr);
        return b;
    }

    /// Sends the bytes as the engine would and returns everything answered.
    Bytes exchange(const Bytes& request)
    {
        sim.write(request.data(), unsigned(request.size()), nullptr);
        for (int i = 0; i < 256 && sim.queuedRequestBytes() > 0; ++i)
            sim.serveOnce();
        // A download announces its block count on the pass after its command.
        if (sim.state() >= EcuSimulation::CalibrationDownload)
            sim.serveOnce();
        return sim.takeAnswers();
    }

    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv;
    EcuSimulation sim{EcuSimulation::SerialKind};
};

const Bytes kError{0xFF, 0xFF, 0xFF, 0xFF};

TEST(EcuSimulation, AnswersRequestsByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<void(Sim&)> setup;
        Bytes request;
        std::function<Bytes(Sim&)> expected;
        int comokAfter = -1;
    };
    const EcuSimulation::Identity id = makeIdentity();
    const std::vector<Case> cases = {
        {"identity byte while secured", [](Sim& s) { s.sim.setSecured(true); }, {0xDF, 0x05},
         [&](Sim&) { return Bytes{0xDF, 0x05, 0x00, id[5]}; }},
        {"region read while secured is refused", [](Sim& s) {
             s.sim.setSecured(true);
             s.poke(kComok, 3);
         },
         {0xC1, 0x00}, [](Sim&) { return kError; }, 31},
        {"two bytes of a 13-bit read", {}, {0xE1, 0x00}, [](Sim& s) {
             return Bytes{0xE1, 0x00, s.peek(0x100), s.peek(0x101)};
         }},
        {"extended read of four bytes", {}, {0x32, 0x01, 0x04}, [](Sim& s) {
             Bytes b{0x32, 0x01, 0x04, s.peek(0x104), s.peek(0x105), s.peek(0x106), s.peek(0x107)};
             b.push_back(xorOf(b));
             return b;
         }},
        {"a good answer counts comok down", [](Sim& s) { s.poke(kComok, 3); }, {0xC0, 0x11},
         [](Sim&) { return Bytes{0xC0, 0x11, 0x00, 0x03}; }, 2},
        {"13-bit write of one byte is echoed", {}, {0x81, 0x20, 0x00, 0xAB},
         [](Sim&) { return Bytes{0x81, 0x20, 0x00, 0xAB}; }},
        {"extended write answers with the request's last byte", {}, {0x21, 0x00, 0x20, 0x12, 0x34, 0x00},
         [](Sim&) { return Bytes{0x21, 0x00, 0x20, 0x00}; }},
        {"region write while secured is refused", [](Sim& s) { s.sim.setSecured(true); }, {0x81, 0x10, 0x00, 0x01},
         [](Sim&) { return kError; }},
        {"command byte while comok is not 0", [](Sim& s) { s.poke(kComok, 1); }, {0x4C},
         [](Sim&) { return kError; }},
        {"command byte while secured", [](Sim& s) { s.sim.setSecured(true); }, {0x4C}, [](Sim&) { return kError; }},
        {"command byte with no transfer bit", {}, {0x00}, [](Sim&) { return kError; }},
        {"upload whose block count misses the region", {}, {0x5C, 0x00, 0x00, 0x01},
         [](Sim&) { return kError; }},
        {"upload whose block count fits is acknowledged", {}, {0x5C, 0x00, 0x00, 0x02},
         [](Sim&) { return Bytes{0x5C, 0x00, 0x00, 0x02}; }},
        {"data stream index past the entries", {}, {0x7F}, [](Sim&) { return kError; }},
        {"data stream from entry 2", [](Sim& s) {
             // Entry 2 names the two bytes of RPM; entry 3 is empty and adds nothing.
             const std::uint16_t code = orvocom::EcuComCode::fromDataRef(orvocom::EcuDataRef{kRpm, 2, 0}).getCode16();
             s.poke(kLogBuffer + 4, std::uint8_t(code >> 8));
             s.poke(kLogBuffer + 5, std::uint8_t(code));
             s.poke(kRpm, 0x12);
             s.poke(kRpm + 1, 0x34);
         },
         {0x62}, [](Sim&) { return Bytes{0x62, 0x12, 0x34}; }},
        {"block read one byte past the block", {}, {0x03, 0x21, 0x00, 0x00, 0x00, 0x3F},
         [](Sim&) { return kError; }},
        {"block of an unknown number", {}, {0x03, 0x50, 0x00, 0x00, 0x00, 0x00}, [](Sim&) { return kError; }},
        {"block write then answer", {}, {0x02, 0x21, 0x00, 0x00, 0x00, 0x3E, 0x0A, 0x0B, 0x77},
         [](Sim&) { return Bytes{0x02, 0x21, 0x00, 0x00, 0x00, 0x3E, 0x77}; }},
        {"block command is echoed", {}, {0x02, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x2D},
         [](Sim&) { return Bytes{0x02, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x2D}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sim s;
        if (c.setup)
            c.setup(s);
        const Bytes want = c.expected(s);
        EXPECT_EQ(want, s.exchange(c.request));
        if (c.comokAfter >= 0)
        {
            EXPECT_EQ(c.comokAfter, s.peek(kComok));
        }
    }
}

TEST(EcuSimulation, WritesLandInMemoryUnlessReadOnly)
{
    Sim s;
    EXPECT_EQ((Bytes{0xA0, 0x20, 0x12, 0x34}), s.exchange({0xA0, 0x20, 0x12, 0x34}));
    EXPECT_EQ(0x12, s.peek(0x20));
    EXPECT_EQ(0x34, s.peek(0x21));
    EXPECT_EQ((Bytes{0x21, 0x00, 0x40, 0x55}), s.exchange({0x21, 0x00, 0x40, 0x66, 0x77, 0x55}));
    EXPECT_EQ(0x66, s.peek(0x40));
    EXPECT_EQ(0x77, s.peek(0x41));

    // Read-only: the 13-bit write answers what is stored, the extended one is refused.
    s.sim.setReadOnly(true);
    EXPECT_EQ((Bytes{0xA0, 0x20, 0x12, 0x34}), s.exchange({0xA0, 0x20, 0x99, 0x98}));
    EXPECT_EQ((Bytes{0x80, 0x20, 0x00, 0x12}), s.exchange({0x80, 0x20, 0x00, 0x01}));
    EXPECT_EQ(kError, s.exchange({0x21, 0x00, 0x40, 0x01, 0x02, 0x55}));
    EXPECT_EQ(0x12, s.peek(0x20));
    EXPECT_EQ(0x66, s.peek(0x40));
}

TEST(EcuSimulation, BlockMemoryKeepsWhatWasWritten)
{
    Sim s;
    const Bytes write{0x02, 0x21, 0x00, 0x00, 0x00, 0x10, 0xDE, 0xAD, 0x42};
    EXPECT_EQ((Bytes{0x02, 0x21, 0x00, 0x00, 0x00, 0x10, 0x42}), s.exchange(write));
    Bytes want{0x03, 0x21, 0x00, 0x00, 0x00, 0x10, 0xDE, 0xAD};
    want.push_back(xorOf(want));
    EXPECT_EQ(want, s.exchange({0x03, 0x21, 0x00, 0x00, 0x00, 0x10}));
    // The last two bytes of the block are still in it.
    EXPECT_EQ(9u, s.exchange({0x03, 0x21, 0x00, 0x00, 0x00, 0x3E}).size());
}

TEST(EcuSimulation, PasswordUnsecuresAfterTheSixthByteInOrder)
{
    Sim s;
    s.sim.setSecured(true);
    ASSERT_TRUE(s.sim.isSecured());
    const auto enter = [&](std::size_t i, std::uint8_t value) {
        const Bytes frame{0x81, std::uint8_t(kPassword + i), 0x00, value};
        EXPECT_EQ(frame, s.exchange(frame)) << "password bytes are echoed";
    };
    // A wrong value at the expected place changes nothing; nothing is stored.
    enter(0, 's');
    enter(1, 'X');
    enter(1, 'e');
    EXPECT_EQ('e', s.peek(kPassword + 1));
    // The third address while the second is expected restarts the count.
    Sim t;
    t.sim.setSecured(true);
    const auto enterT = [&](std::size_t i, std::uint8_t value) {
        t.exchange({0x81, std::uint8_t(kPassword + i), 0x00, value});
    };
    enterT(0, 's');
    enterT(2, 'c');
    for (std::size_t i = 1; i < 6; ++i)
        enterT(i, kPasswordBytes[i]);
    EXPECT_TRUE(t.sim.isSecured());
    for (std::size_t i = 0; i < 6; ++i)
        enterT(i, kPasswordBytes[i]);
    EXPECT_FALSE(t.sim.isSecured());
    EXPECT_EQ(0, t.peek(kSecstat) & 0x80);

    for (std::size_t i = 2; i < 5; ++i)
        enter(i, kPasswordBytes[i]);
    EXPECT_TRUE(s.sim.isSecured()) << "five of six";
    enter(5, kPasswordBytes[5]);
    EXPECT_FALSE(s.sim.isSecured());
    EXPECT_EQ((Bytes{0xC1, 0x00, 0x00, s.peek(0x100)}), s.exchange({0xC1, 0x00}));
}

TEST(EcuSimulation, DownloadResendsAndPadsWithZeroBlocks)
{
    Sim s;
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x02}), s.exchange({0x4C}));
    ASSERT_EQ(EcuSimulation::CalibrationDownload, s.sim.state());
    const auto block = [&](std::uint32_t n) {
        Bytes b(257, 0);
        std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            const std::uint32_t at = n * 256 + i;
            b[i] = at < kRegionLength ? s.peek(kRegionStart + at) : 0;
            sum = std::uint8_t(sum + b[i]);
        }
        b[256] = sum;
        return b;
    };
    EXPECT_EQ(block(0), s.exchange({0x47}));
    EXPECT_EQ(block(0), s.exchange({0x66}));
    EXPECT_EQ(block(1), s.exchange({0x47}));
    EXPECT_EQ(Bytes(257, 0), s.exchange({0x47})) << "after the end";
    EXPECT_EQ(Bytes{}, s.exchange({0x31})) << "other bytes are ignored";
    EXPECT_EQ(Bytes{0x5A}, s.exchange({0x5A}));
    EXPECT_EQ(EcuSimulation::Idle, s.sim.state());
}

TEST(EcuSimulation, UploadStoresGoodBlocksAndAsksAgainForBadOnes)
{
    Sim s;
    EXPECT_EQ((Bytes{0x5C, 0x00, 0x00, 0x02}), s.exchange({0x5C, 0x00, 0x00, 0x02}));
    EXPECT_EQ(kError, s.exchange({0x31})) << "only G starts the blocks";
    EXPECT_EQ(Bytes{0x47}, s.exchange({0x47}));
    Bytes block(257, 0);
    for (int i = 0; i < 256; ++i)
        block[std::size_t(i)] = std::uint8_t(0xA0 + i);
    std::uint8_t sum = 0;
    for (int i = 0; i < 256; ++i)
        sum = std::uint8_t(sum + block[std::size_t(i)]);
    block[256] = std::uint8_t(sum + 1);
    EXPECT_EQ(Bytes{0x66}, s.exchange(block)) << "wrong checksum";
    EXPECT_NE(0xA0, s.peek(kRegionStart));
    block[256] = sum;
    EXPECT_EQ(Bytes{0x47}, s.exchange(block));
    EXPECT_EQ(0xA0, s.peek(kRegionStart));
    EXPECT_EQ(Bytes{0x5A}, s.exchange(block));
    EXPECT_EQ(0xA0, s.peek(kRegionStart + 256));
    EXPECT_EQ(EcuSimulation::Idle, s.sim.state());

    // The host gives up before the blocks: the ECU answers requests again. The refused byte
    // above restarted the COMOK count, which the host waits out.
    s.poke(kComok, 0);
    EXPECT_EQ((Bytes{0x5C, 0x00, 0x00, 0x02}), s.exchange({0x5C, 0x00, 0x00, 0x02}));
    EXPECT_EQ(Bytes{0x58}, s.exchange({0x58}));
    EXPECT_EQ(EcuSimulation::Idle, s.sim.state());
}

TEST(EcuSimulation, FirmwareUploadNeedsTheIspEnableCode)
{
    Sim s;
    addChannel(*s.kiv, L"ISP Enable Code", 0x50, 1);
    s.sim.loadDefinition("COM", s.kiv.get());
    s.sim.setIdentity(makeIdentity());
    EXPECT_EQ(kError, s.exchange({0x58, 0x00, 0x00, 0x01}));
    EXPECT_EQ(31, s.peek(kComok));
    s.poke(kComok, 0);
    s.poke(0x50, EcuSimulation::kIspEnableCode);
    EXPECT_EQ((Bytes{0x58, 0x00, 0x00, 0x01}), s.exchange({0x58, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Bytes{0x47}, s.exchange({0x47}));
    Bytes block(257, 0x11);
    block[256] = 0;
    for (int i = 0; i < 256; ++i)
        block[256] = std::uint8_t(block[256] + 0x11);
    EXPECT_EQ(Bytes{0x5A}, s.exchange(block));
    EXPECT_EQ(Bytes(256, 0x11), s.sim.uploadedFirmware());
}

TEST(EcuSimulation, LogDownloadSendsTheDefaultLogOrTheFiles)
{
    Sim s;
    addChannel(*s.kiv, L"Run Time", 0x30, 2);
    s.sim.loadDefinition("COM", s.kiv.get());
    s.sim.setIdentity(makeIdentity());
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x80}), s.exchange({0x48})) << "32768 bytes in 256-byte blocks";
    const Bytes first = s.exchange({0x47});
    ASSERT_EQ(257u, first.size());
    EXPECT_EQ("ECU LOGGING FILE V0.01", std::string(first.begin(), first.begin() + 22));
    EXPECT_EQ((Bytes{0x1A, 0x0F, 0x04, 0x04}), Bytes(first.begin() + 22, first.begin() + 26));
    const std::uint16_t code = orvocom::EcuComCode::fromDataRef(orvocom::EcuDataRef{0x30, 2, 0}).getCode16();
    const Bytes entry0(first.begin() + 26, first.begin() + 30);
    const Bytes entry7(first.begin() + 26 + 28, first.begin() + 26 + 32);
    EXPECT_EQ((Bytes{std::uint8_t(code >> 8), std::uint8_t(code)}), Bytes(entry0.begin(), entry0.begin() + 2));
    EXPECT_EQ(Bytes(entry0.begin(), entry0.begin() + 2), Bytes(entry7.begin(), entry7.begin() + 2));
    EXPECT_EQ((Bytes{0, 1}), Bytes(entry0.begin() + 2, entry0.end()));
    EXPECT_EQ((Bytes{0, 8}), Bytes(entry7.begin() + 2, entry7.end()));
    EXPECT_EQ(Bytes{0x58}, s.exchange({0x58}));

    char pattern[] = "/tmp/ecusimlogXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string dir = pattern;
    const orvo::String setup = orvo::FromUtf8(dir + "/setup.bin");
    const orvo::String log = orvo::FromUtf8(dir + "/log.bin");
    const Bytes setupBytes{1, 2, 3};
    const Bytes logBytes{9, 8};
    orvo::WriteFileBytes(setup, setupBytes.data(), setupBytes.size());
    orvo::WriteFileBytes(log, logBytes.data(), logBytes.size());
    s.sim.setRawSetupPath(setup);
    s.sim.setRawLogPath(log);
    EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x01}), s.exchange({0x48}));
    const Bytes combined = s.exchange({0x47});
    EXPECT_EQ("ECU LOG AND SETUP 00v01", std::string(combined.begin(), combined.begin() + 23));
    const Bytes header(combined.begin() + 23, combined.begin() + 49);
    EXPECT_EQ((Bytes{0x1A, 44, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 47, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 9, 8}), header);
    s.exchange({0x5A});
    std::filesystem::remove_all(dir);
}

TEST(EcuSimulation, OneShotSwitchesBendTheNextRequest)
{
    Sim s;
    s.poke(0xC0, 0x5E);
    // The first byte is lost once: 00 C0 11 reads as C0 11, a read of COMOK.
    s.sim.dropNextByte();
    EXPECT_EQ((Bytes{0xC0, 0x11, 0x00, 0x00}), s.exchange({0x00, 0xC0, 0x11}));
    // The first byte arrives twice once: C0 becomes C0 C0, a read at 0x00C0.
    s.sim.repeatNextByte();
    EXPECT_EQ((Bytes{0xC0, 0xC0, 0x00, 0x5E}), s.exchange({0xC0}));
    EXPECT_EQ((Bytes{0xC0, 0x11, 0x00, 0x00}), s.exchange({0xC0, 0x11}));
}

TEST(EcuSimulation, ProgrammedFirmwareBecomesTheEcuWhenItsDefinitionIsInstalled)
{
    char pattern[] = "/tmp/ecusimfwXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string dir = pattern;
    orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, orvo::FromUtf8(dir));
    const auto upload = [](Sim& s, const std::string& text) {
        EXPECT_EQ((Bytes{0x58, 0x00, 0x00, 0x01}), s.exchange({0x58, 0x00, 0x00, 0x01}));
        EXPECT_EQ(Bytes{0x47}, s.exchange({0x47}));
        Bytes block(257, 0);
        std::copy(text.begin(), text.end(), block.begin());
        for (int i = 0; i < 256; ++i)
            block[256] = std::uint8_t(block[256] + block[std::size_t(i)]);
        EXPECT_EQ(Bytes{0x5A}, s.exchange(block));
    };
    {
        Sim s;
        int asked = 0;
        s.sim.setDefinitionLookup([&](const orvocom::EcuIdentity&) {
            ++asked;
            return orvo::RefCountedGuardedPtr<orvocom::Kiv>();
        });
        upload(s, "no identity in here");
        // As the GUI thread delivers it.
        s.sim.firmwareUploaded.emit();
        EXPECT_EQ(0, asked);
        EXPECT_EQ(s.kiv.get(), s.sim.definition());
        EXPECT_TRUE(s.sim.isRunning());
        EXPECT_TRUE(std::filesystem::exists(dir + "/Orvo/Teskv4/SimISP.fin") ||
                    std::filesystem::exists(orvo::ToUtf8(orvo::GetProductFolder(orvo::FolderRoamingAppData, false)) +
                                            "/SimISP.fin"));
    }
    {
        Sim s;
        auto installed = makeDefinition();
        installed->setIdentity(orvocom::EcuIdentity("NEWECU01", "2.00"));
        installed->setEcuName("NEWECU01");
        installed->setEcuVersion("V2.00");
        s.sim.setDefinitionLookup([&](const orvocom::EcuIdentity&) { return installed; });
        upload(s, R"({"Name":"NEWECU01","Version":"2.00"})");
        s.sim.firmwareUploaded.emit();
        EXPECT_EQ(installed.get(), s.sim.definition());
        EXPECT_EQ("NEWECU01V2.00", std::string(s.sim.identity().begin(), s.sim.identity().begin() + 13));
        EXPECT_TRUE(s.sim.isRunning());
    }
    orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, orvo::String());
    std::filesystem::remove_all(dir);
}

TEST(EcuSimulation, InstancesExistForTheTwoLinkKindsOnly)
{
    EXPECT_EQ(nullptr, EcuSimulation::instance(2));
    EXPECT_EQ(nullptr, EcuSimulation::instance(-1));
    EcuSimulation* serial = EcuSimulation::instance(0);
    ASSERT_NE(nullptr, serial);
    EXPECT_EQ(serial, EcuSimulation::instance(0));
    EXPECT_EQ(orvo::String("COM"), serial->getNamePrefix());
    EXPECT_EQ(5u, serial->open()) << "no definition";
    EcuSimulation::shutdownAll();
}

} // namespace

namespace {

/// Counts what the simulator asks of its Ethernet server.
struct FakeLink : EcuSimEthernetLink
{
    struct Counts
    {
        int created = 0;
        int started = 0;
        int stopped = 0;
        int serials = 0;
    };
    explicit FakeLink(Counts& c) : counts(c) { ++counts.created; }
    void start() override { ++counts.started; }
    void stopService() override { ++counts.stopped; }
    bool tunnelRead(std::uint8_t*, unsigned) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }
    bool tunnelWrite(const std::uint8_t*, unsigned) override { return true; }
    void tunnelPurge() override {}
    void refreshSerial() override { ++counts.serials; }
    Counts& counts;
};

TEST(EcuSimulation, EachStartOfTheEthernetSimulatorMakesItsServerAnew)
{
    FakeLink::Counts counts;
    EcuSimulation sim(EcuSimulation::EthernetKind);
    EXPECT_EQ(orvo::String("Ethernet"), sim.getNamePrefix());
    sim.setEthernetLinkFactory([&](EcuSimulation&, const orvo::String&) { return std::make_unique<FakeLink>(counts); });
    auto kiv = makeDefinition();
    sim.loadDefinition("Ethernet", kiv.get());
    sim.start();
    sim.start();
    sim.setSerialNumber(7, 0);
    sim.stop();
    EXPECT_EQ(2, counts.created);
    EXPECT_EQ(2, counts.started);
    EXPECT_GE(counts.stopped, 2) << "the first server is stopped before the second is made";
    EXPECT_EQ(1, counts.serials);
}

TEST(EcuSimulation, TeskBaudExMovesTheExternalPortAndFallsBackToTheDefault)
{
    Sim s;
    orvocom::Parameter* baud = addChannel(*s.kiv, L"TeskBaudEx", 0x60, 1);
    orvocom::Enumeration* e = s.kiv->createEnumeration();
    e->KivItem::setName(L"rates");
    e->addItem(L"115200", orvocom::Var(3, orvocom::Var::UInt8));
    e->addItem(L"fast", orvocom::Var(4, orvocom::Var::UInt8));
    baud->setEnumerationIndex(e->getIndex());
    s.sim.loadDefinition("COM", s.kiv.get());
    orvo::test::PtyDevice pty("ttyBAUD0");
    auto port = std::make_unique<MasterPort>(pty.master());
    MasterPort* external = port.get();
    s.sim.setExternalPort(std::move(port));
    s.poke(0x60, 3);
    s.sim.handleTeskBaudEx();
    EXPECT_EQ(115200u, external->baudRate());
    // "fast" is no number: back to the default rate.
    s.poke(0x60, 4);
    s.sim.handleTeskBaudEx();
    EXPECT_EQ(38400u, external->baudRate());
    s.poke(0x60, 3);
    s.sim.handleTeskBaudEx();
    s.poke(0x60, 9);
    s.sim.handleTeskBaudEx();
    EXPECT_EQ(38400u, external->baudRate()) << "a value the enumeration does not have";

    // A silent host: the port goes back to the default rate once the limit has passed, and
    // not before.
    s.poke(0x60, 3);
    s.sim.handleTeskBaudEx();
    s.sim.setInactivityLimit(std::chrono::milliseconds(1000));
    s.sim.serveOnce();
    EXPECT_EQ(115200u, external->baudRate());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    s.sim.serveOnce();
    EXPECT_EQ(38400u, external->baudRate());
}

} // namespace

namespace {

TEST(EcuSimulation, WritesThatTheEcuReactsTo)
{
    Sim s;
    s.kiv->getRegister(0)->setDataRef(orvocom::EcuDataRef{0x70, 1, 0});
    s.kiv->getRegister(1)->setDataRef(orvocom::EcuDataRef{0x72, 1, 0});
    s.kiv->getFixedString(orvocom::FeatureCtrlId)->setDataRef(orvocom::EcuDataRef{0x0800, 1, 0});
    s.kiv->getFixedString(orvocom::FeatureCtrlId)->setLength(4);
    addChannel(*s.kiv, L"FTR_ACK", 0x74, 1);
    s.sim.loadDefinition("COM", s.kiv.get());
    s.poke(0x70, 0x99);

    // The first register: cleared, checksums made good, and the value goes to the second.
    EXPECT_EQ((Bytes{0x80, 0x70, 0x00, 0x55}), s.exchange({0x80, 0x70, 0x00, 0x55}));
    EXPECT_EQ(0x00, s.peek(0x70));
    EXPECT_EQ(0x55, s.peek(0x72));
    std::int64_t sum = -1;
    ASSERT_TRUE(s.sim.memory().computeChecksum(0, sum));
    const std::uint32_t at = kRegionStart + kRegionLength - 2;
    EXPECT_EQ(std::uint64_t(sum) & 0xFFFF, std::uint64_t(s.peek(at)) << 8 | s.peek(at + 1));

    // A write of the feature acknowledgement is acknowledged by the ECU itself.
    EXPECT_EQ((Bytes{0x80, 0x74, 0x00, 0x07}), s.exchange({0x80, 0x74, 0x00, 0x07}));
    EXPECT_EQ(0x01, s.peek(0x74));
}

TEST(EcuSimulation, CalibrationFilesSaveAndLoadTheSimulatedMemory)
{
    char pattern[] = "/tmp/ecusimcalXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string dir = pattern;
    const orvo::String file = orvo::FromUtf8(dir + "/sim.cal");
    Sim s;
    const std::uint8_t first = s.peek(kRegionStart + 5);
    ASSERT_TRUE(s.sim.saveCalibration(file));
    s.poke(kRegionStart + 5, std::uint8_t(first + 1));
    ASSERT_TRUE(s.sim.loadCalibration(file));
    EXPECT_EQ(first, s.peek(kRegionStart + 5));

    // Another ECU's file, and no file at all, leave the memory as it is.
    s.poke(kRegionStart + 5, 0x42);
    auto other = makeDefinition();
    other->setEcuName("OTHERECU");
    EcuSimulation foreign(EcuSimulation::SerialKind);
    foreign.loadDefinition("COM", other.get());
    const orvo::String otherFile = orvo::FromUtf8(dir + "/other.cal");
    ASSERT_TRUE(foreign.saveCalibration(otherFile));
    EXPECT_FALSE(s.sim.loadCalibration(otherFile));
    EXPECT_FALSE(s.sim.loadCalibration(orvo::FromUtf8(dir + "/missing.cal")));
    EXPECT_EQ(0x42, s.peek(kRegionStart + 5));
    std::filesystem::remove_all(dir);
}

} // namespace
