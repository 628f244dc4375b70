#include "orvocom/comms/orvocom_comms_blockxferrequest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "orvo_test_eventloop.h"
#include "orvocom/comms/orvocom_comms_blockxferhandler.h"
#include "orvocom/comms/orvocom_comms_portadapterserial.h"
#include "orvocom/comms/orvocom_comms_calxferstream.h"
#include "orvocom/comms/orvocom_comms_filexferstream.h"
#include "orvocom/comms/orvocom_comms_xfercalrequest.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_blockecu.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
using comms::OrvoComms;
using Fault = BlockEcu::Fault;

constexpr std::uint32_t kCancelled = 0x1000000;

/// A folder of its own, removed afterwards.
struct Scratch
{
    Scratch()
    {
        char name[] = "/tmp/orvo-blockxfer-XXXXXX";
        if (::mkdtemp(name))
            path = name;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return path + "/" + name; }
    std::string path;
};

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// Answers the question about corrupted log blocks from a script (then "no" as the default).
class AskingMediator : public RecordingMediator
{
public:
    std::vector<int> answers;
    int asks = 0;
    std::function<void()> onAsk;
    int requestIgnoreCorruptedLogBlocks() override
    {
        if (onAsk)
            onAsk();
        const std::size_t at = std::size_t(asks++);
        return at < answers.size() ? answers[at] : RecordingMediator::requestIgnoreCorruptedLogBlocks();
    }
};

/// The cable's serial port, offering windowed receive with the given window.
class WindowedFactory : public PtyFactory
{
public:
    WindowedFactory(const std::string& link, unsigned window) : PtyFactory(link, 0.2), m_link(link), m_window(window) {}
    std::unique_ptr<comms::Port> createPort() override
    {
        class Port : public comms::PortAdapterSerial
        {
        public:
            Port(const orvo::String& name, const orvo::SerialPortBase::Settings& record, unsigned window)
                : PortAdapterSerial(name, record,
                                    [name] { return std::vector<orvo::SerialEnum::PortEntry>{{name, "ECU cable"}}; }),
                  m_window(window)
            {
            }
            unsigned reportLength() override { return m_window; }

        private:
            unsigned m_window;
        };
        orvo::SerialPortBase::Settings record;
        record.baudRate = 115200;
        record.readTimeoutConstantMs = 20;
        record.readTimeoutPerByteMs = 0;
        return std::make_unique<Port>(orvo::FromUtf8(m_link), record, m_window);
    }

private:
    std::string m_link;
    unsigned m_window;
};

/// The engine on a pseudo-terminal with an ECU that speaks the block protocol. The definition
/// has two calibration regions: one whose checksum the ECU computes (left out of transfers) and
/// one of checksum kind 2, moved whole.
class BlockXferRig
{
public:
    /// A window above 0: the port receives windowed.
    explicit BlockXferRig(bool blocks = true, unsigned window = 0)
    {
        ecu.poke(NativeEcu::kIdentityAddress + 20, blocks ? 0x91 : 0x00);
        block.calSpans = {{0x0100, 0x01FE}, {0x0400, 0x0100}};
        if (window > 0)
            factory = std::make_shared<WindowedFactory>(pty.link(), window);
        else
            factory = std::make_shared<PtyFactory>(pty.link(), 0.2);
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
        definition->defaultProtocol().maxReadLength = 2;
        definition->defaultProtocol().maxWriteLength = 2;
        addRegion(L"main", 0x0100, 0x0200, 0);
        addRegion(L"whole", 0x0400, 0x0100, 2);
        calibration = Calibration::create(definition.get());
        definition->setCalibration(calibration.get());
    }
    ~BlockXferRig()
    {
        definition->setCalibration(nullptr);
        engine.reset();
    }

    void addRegion(const wchar_t* name, std::uint32_t start, std::uint32_t length, std::int32_t checksumKind)
    {
        Region* r = definition->createRegion();
        r->setName(name);
        r->setStart(EcuDataRef{start, 1, 0});
        r->setChecksumLocation(EcuDataRef{start + length - 2, 2, 0});
        r->deriveLength();
        r->setKind(checksumKind);
    }

    bool identify()
    {
        if (engine->connect() != 0)
            return false;
        const std::uint64_t id = engine->identify();
        if (!waitFinished(id) || mediator.finished[id] != 0)
            return false;
        engine->onEcuDefinitionLoaded(definition.get());
        return engine->status().has(CommsStatus::Connected | CommsStatus::DefinitionLoaded);
    }
    // A whole calibration in two-byte steps over the pty takes seconds; with sanitizers on a
    // loaded machine more than 30, so the bound only guards against a transfer that never ends.
    bool waitFinished(std::uint64_t id, std::chrono::milliseconds bound = std::chrono::seconds(120))
    {
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, bound);
    }
    EcuError result(std::uint64_t id) { return mediator.finished.at(id); }

    std::vector<std::uint8_t> ecuImage()
    {
        std::vector<std::uint8_t> out;
        for (const auto& s : block.calSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
                out.push_back(ecu.at(s.address + i));
        return out;
    }
    std::vector<std::uint8_t> calImage()
    {
        std::vector<std::uint8_t> out;
        for (const auto& s : block.calSpans)
        {
            std::vector<std::uint8_t> part;
            calibration->readByteVector(EcuDataRef{s.address, s.length, 0}, part);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    void fillEcu(std::uint8_t seed)
    {
        for (const auto& s : block.calSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
                ecu.poke(s.address + i, std::uint8_t(seed + i * 7 + (s.address >> 8)));
    }
    void fillCalibration(std::uint8_t seed)
    {
        for (const auto& s : block.calSpans)
        {
            std::vector<std::uint8_t> bytes(s.length);
            for (std::uint32_t i = 0; i < s.length; ++i)
                bytes[i] = std::uint8_t(seed + i * 3 + (s.address >> 8));
            calibration->writeBytes(EcuDataRef{s.address, s.length, 0}, bytes.data(), 0, false);
        }
    }

    NativeEcu ecu;
    BlockEcu block{ecu};
    PtyEcu pty{ecu};
    AskingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    std::unique_ptr<OrvoComms> engine;
};

class BlockTransfer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_directDispatch = CommsApi::isDirectDispatch();
        CommsApi::setHotplug(true);
        CommsApi::setDirectDispatch(true);
    }
    static void TearDownTestSuite() { CommsApi::setDirectDispatch(s_directDispatch); }
    static inline bool s_directDispatch = false;
};

TEST_F(BlockTransfer, CalibrationStreamSkipsComputedChecksumsAndNeverCrossesARegion)
{
    BlockXferRig rig;
    comms::CalXferStream stream(rig.calibration.get());
    EXPECT_EQ(0x1FEu + 0x100u, stream.size());
    std::uint32_t address = 0, length = 0;
    ASSERT_TRUE(stream.nextRange(0x1000, address, length));
    EXPECT_EQ(0x0100u, address);
    EXPECT_EQ(0x1FEu, length);
    ASSERT_TRUE(stream.nextRange(0x80, address, length));
    EXPECT_EQ(0x0400u, address);
    EXPECT_EQ(0x80u, length);
    ASSERT_TRUE(stream.nextRange(0x1000, address, length));
    EXPECT_EQ(0x0480u, address);
    EXPECT_EQ(0x80u, length);
    EXPECT_FALSE(stream.hasMore());
    EXPECT_FALSE(stream.nextRange(0x1000, address, length));
}

TEST_F(BlockTransfer, BlockSizesAndChecksumKindsFollowTheEcuHeader)
{
    struct Case
    {
        const char* name;
        std::uint8_t form;
        std::uint8_t code;
        std::uint16_t type;
        bool small;
        std::uint32_t size;
        std::uint8_t checksum;
    };
    const Case cases[] = {
        {"plain log", 0x00, 0, 8, false, 256, 2},    {"small blocks", 0x00, 0, 8, true, 64, 2},
        {"firmware", 0x00, 0, 7, false, 64, 2},      {"code", 0x91, 0, 10, false, 64, 2},
        {"crc", 0x93, 0, 8, false, 256, 3},          {"header 128", 0x94, 1, 7, false, 128, 2},
        {"header 512", 0x96, 3, 8, true, 512, 3},    {"header invalid", 0x94, 9, 8, false, 0, 2},
        {"not the form", 0x54, 1, 8, false, 256, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::uint8_t header[21] = {};
        header[19] = c.code;
        header[20] = c.form;
        EXPECT_EQ(c.size, comms::BlockXferHandler::blockSizeFor(c.type, c.small, header));
        EXPECT_EQ(c.checksum, comms::BlockXferHandler::checksumKindFor(header));
    }
}

TEST_F(BlockTransfer, WholeCalibrationMovesWithAndWithoutBlocks)
{
    for (const bool blocks : {true, false})
    {
        SCOPED_TRACE(blocks ? "blocks" : "plain reads and writes");
        BlockXferRig rig(blocks);
        ASSERT_TRUE(rig.identify());
        rig.fillEcu(0x11);
        // The checksum bytes the ECU keeps stay out of the transfer.
        rig.ecu.poke(0x02FE, 0xC1);
        rig.ecu.poke(0x02FF, 0xC2);

        const std::uint64_t read = rig.engine->readCalibration(rig.calibration.get());
        ASSERT_NE(0u, read);
        ASSERT_TRUE(rig.waitFinished(read));
        EXPECT_EQ(0u, rig.result(read));
        EXPECT_EQ(rig.ecuImage(), rig.calImage());
        EXPECT_TRUE(rig.mediator.hasText("Read calibration completed."));
        EXPECT_EQ(blocks ? 3 : 0, rig.block.blocksServed());

        rig.fillCalibration(0x40);
        const std::uint64_t write = rig.engine->writeCalibration(rig.calibration.get(), false);
        ASSERT_TRUE(rig.waitFinished(write));
        EXPECT_EQ(0u, rig.result(write));
        EXPECT_EQ(rig.calImage(), rig.ecuImage());
        EXPECT_EQ(0xC1, rig.ecu.at(0x02FE));
        EXPECT_EQ(0xC2, rig.ecu.at(0x02FF));
        EXPECT_TRUE(rig.mediator.hasText("Write calibration completed."));
        rig.engine->disconnect(1);
    }
}

TEST_F(BlockTransfer, LostAndCorruptedBlocksAreFetchedAgain)
{
    struct Case
    {
        const char* name;
        bool write;
        std::vector<std::pair<int, Fault>> faults;
        int lateBeginMs = 0;
    };
    // The begin waits 1,500 ms for its answer (300 ms here): one that comes later is asked for
    // again while the ECU has already started, as happens on a loaded machine. (A read's begin
    // is answered by a bare count, which cannot be told from the answer to the repeated begin.)
    const Case cases[] = {
        {"read: a block with a bad sum", false, {{0, Fault::Corrupt}}},
        {"read: the same block damaged twice", false, {{2, Fault::Corrupt}, {2, Fault::Corrupt}}},
        {"read: a lost request", false, {{1, Fault::Swallow}}},
        {"write: a damaged block", true, {{1, Fault::Corrupt}}},
        {"write: a block lost on the way", true, {{2, Fault::Swallow}}},
        {"write: the begin answered too late", true, {{2, Fault::Swallow}}, 400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockXferRig rig;
        ASSERT_TRUE(rig.identify());
        for (const auto& [blockNumber, fault] : c.faults)
            rig.block.fault(blockNumber, fault);
        rig.block.lateBeginMs = c.lateBeginMs;
        rig.fillEcu(0x23);
        rig.fillCalibration(0x77);
        const std::uint64_t id = c.write ? rig.engine->writeCalibration(rig.calibration.get(), false)
                                         : rig.engine->readCalibration(rig.calibration.get());
        ASSERT_TRUE(rig.waitFinished(id));
        EXPECT_EQ(0u, rig.result(id));
        EXPECT_EQ(rig.ecuImage(), rig.calImage());
        EXPECT_TRUE(rig.block.ended());
        rig.engine->disconnect(1);
    }
}

TEST_F(BlockTransfer, AnEcuThatNeverAnswersTheBeginEndsTheTransfer)
{
    // A write's begin is answered by its echo, which no late answer of another request passes
    // for; a read's begin answer is a bare count (see the block-count check in the handler).
    BlockXferRig rig;
    ASSERT_TRUE(rig.identify());
    rig.block.ignoreBegin = true;
    rig.fillEcu(0x23);
    rig.fillCalibration(0x77);
    const std::vector<std::uint8_t> ecuBefore = rig.ecuImage(), calBefore = rig.calImage();
    const std::uint64_t id = rig.engine->writeCalibration(rig.calibration.get(), false);
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_NE(0u, rig.result(id));
    EXPECT_TRUE(rig.mediator.hasText("The ECU did not accept the start of the transfer."));
    EXPECT_EQ(1 + comms::BlockXferHandler::kBeginResends, rig.block.begins());
    EXPECT_EQ(ecuBefore, rig.ecuImage());
    EXPECT_EQ(calBefore, rig.calImage());
    rig.engine->disconnect(1);
}

TEST_F(BlockTransfer, FirmwareUploadPadsTheLastBlockAndResetsTheLink)
{
    Scratch scratch;
    const std::string path = scratch.file("image.fin");
    std::vector<std::uint8_t> image(150);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 5 + 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    BlockXferRig rig;
    ASSERT_TRUE(rig.identify());
    const std::uint64_t id = rig.engine->transferBlock(orvo::FromUtf8(path), EcuIdentity());
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.result(id));
    EXPECT_TRUE(rig.mediator.hasText("Sending Firmware (fin)...  Do not disconnect the ECU!"));
    EXPECT_TRUE(rig.mediator.hasText("Block 3 of 3"));
    EXPECT_TRUE(rig.mediator.hasText("Firmware programming (fin) completed."));
    std::vector<std::uint8_t> expected = image;
    expected.resize(3 * 64, 0xFF);
    EXPECT_EQ(expected, rig.block.firmware());
    rig.engine->disconnect(1);
}

TEST_F(BlockTransfer, FirmwareUploadCutAtAnyBlockIsNeverReportedDone)
{
    Scratch scratch;
    const std::string path = scratch.file("image.fin");
    std::ofstream(path, std::ios::binary) << std::string(200, 'A');
    for (const int cutAt : {0, 1, 3})
    {
        SCOPED_TRACE(cutAt);
        BlockXferRig rig;
        ASSERT_TRUE(rig.identify());
        rig.block.fault(cutAt, Fault::Die);
        const std::uint64_t id = rig.engine->transferBlock(orvo::FromUtf8(path), EcuIdentity());
        // The silent ECU gets the block three more times; the transfer stays open meanwhile.
        ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.block.deadBytes() >= 3 * 65; }, std::chrono::seconds(30)));
        EXPECT_EQ(0u, rig.mediator.finished.count(id));
        EXPECT_EQ(cutAt, rig.block.uploadedBlocks());
        rig.engine->cancelRequest(id);
        ASSERT_TRUE(rig.waitFinished(id, std::chrono::seconds(60)));
        EXPECT_EQ(kCancelled, rig.result(id));
        EXPECT_TRUE(rig.mediator.hasText("Firmware upload aborted."));
        EXPECT_FALSE(rig.mediator.hasText("Firmware programming (fin) completed."));
        rig.engine->disconnect(1);
    }
}

TEST_F(BlockTransfer, DownloadsWriteTheFileAndReportAnEmptyLog)
{
    Scratch scratch;
    BlockXferRig rig;
    ASSERT_TRUE(rig.identify());
    rig.block.downloadImage.assign(300, 0);
    for (std::size_t i = 0; i < 300; ++i)
        rig.block.downloadImage[i] = std::uint8_t(i);
    const std::string path = scratch.file("code.bin");
    const std::uint64_t id = rig.engine->transferBlockKind3(orvo::FromUtf8(path));
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.result(id));
    std::vector<std::uint8_t> expected = rig.block.downloadImage;
    expected.resize(5 * 64, 0);
    EXPECT_EQ(expected, readFile(path));
    EXPECT_TRUE(rig.mediator.hasText("Application Code (fin) download completed."));

    rig.block.downloadImage.clear();
    const std::uint64_t empty = rig.engine->transferBlockKind1(orvo::FromUtf8(scratch.file("log.bin")), false);
    ASSERT_TRUE(rig.waitFinished(empty));
    EXPECT_EQ(12u, rig.result(empty));
    EXPECT_TRUE(rig.mediator.hasText("Nothing to download"));
    EXPECT_TRUE(rig.mediator.hasText("Nothing to download; the log is empty."));
    rig.engine->disconnect(1);
}

TEST_F(BlockTransfer, SetUpFailuresEndTheRequest)
{
    Scratch scratch;
    BlockXferRig rig;
    ASSERT_TRUE(rig.identify());
    struct Case
    {
        const char* name;
        std::function<std::uint64_t()> start;
        const char* text;
    };
    const Case cases[] = {
        {"missing firmware file",
         [&] { return rig.engine->transferBlock(orvo::FromUtf8(scratch.file("absent.fin")), EcuIdentity()); },
         nullptr},
        {"file read without a kind", [&] { return rig.engine->transferBlockKind11(-1, orvo::FromUtf8(scratch.file("f"))); },
         "A valid file type was expected"},
        {"firmware (bin) the port cannot take",
         [&] { return rig.engine->transferBlockKind6(orvo::FromUtf8(scratch.path)); }, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::uint64_t id = c.start();
        ASSERT_NE(0u, id);
        ASSERT_TRUE(rig.waitFinished(id));
        EXPECT_EQ(15u, rig.result(id));
        if (c.text)
            EXPECT_TRUE(rig.mediator.hasText(c.text));
    }
    EXPECT_EQ(orvo::String("type 20"), comms::BlockXferRequest::fileKindName(20));
    EXPECT_EQ(orvo::String("ECU Identity"), comms::BlockXferRequest::fileKindName(9));
    EXPECT_EQ(0, comms::BlockXferRequest::typeForOperation(13));
    rig.engine->disconnect(1);
}

TEST_F(BlockTransfer, WindowedReceiveAsksForHalfAWindowAtATime)
{
    Scratch scratch;
    struct Case
    {
        const char* name;
        std::size_t logBlocks; // 0: the calibration read
        std::vector<std::uint32_t> windows;
    };
    const Case cases[] = {
        {"calibration read, three blocks", 0, {3}},
        {"log of twenty blocks", 20, {8, 8, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlockXferRig rig(true, 16);
        ASSERT_TRUE(rig.identify());
        ASSERT_TRUE(rig.engine->gateway().windowedReceive());
        std::uint64_t id = 0;
        const std::string path = scratch.file("log.bin");
        if (c.logBlocks == 0)
        {
            rig.fillEcu(0x5D);
            id = rig.engine->readCalibration(rig.calibration.get());
        }
        else
        {
            rig.block.downloadImage.resize(c.logBlocks * 256);
            for (std::size_t i = 0; i < rig.block.downloadImage.size(); ++i)
                rig.block.downloadImage[i] = std::uint8_t(i * 13 + i / 256);
            id = rig.engine->transferBlockKind1(orvo::FromUtf8(path), false);
        }
        ASSERT_TRUE(rig.waitFinished(id));
        EXPECT_EQ(0u, rig.result(id));
        EXPECT_EQ(c.windows, rig.block.windows());
        if (c.logBlocks == 0)
            EXPECT_EQ(rig.ecuImage(), rig.calImage());
        else
            EXPECT_EQ(rig.block.downloadImage, readFile(path));
        EXPECT_TRUE(rig.block.ended());
        rig.engine->disconnect(1);
    }
}

/// The question about corrupted log blocks goes to the GUI thread through the event loop.
class CorruptedLogBlocks : public orvo::test::EventLoopTest
{
protected:
    static void SetUpTestSuite()
    {
        EventLoopTest::SetUpTestSuite();
        s_directDispatch = CommsApi::isDirectDispatch();
        CommsApi::setHotplug(true);
        CommsApi::setDirectDispatch(true);
    }
    static void TearDownTestSuite() { CommsApi::setDirectDispatch(s_directDispatch); }
    static inline bool s_directDispatch = false;
};

TEST_F(CorruptedLogBlocks, TheUserDecidesWhetherToIgnoreThem)
{
    struct Case
    {
        const char* name;
        std::vector<int> answers;
        std::uint32_t result;
        int asks;
    };
    const Case cases[] = {
        {"ignore", {1}, 0, 1},
        {"keep trying, then ignore", {0, 1}, 0, 2},
        {"give up", {-1}, kCancelled, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        BlockXferRig rig;
        ASSERT_TRUE(rig.identify());
        rig.block.downloadImage.resize(3 * 256);
        for (std::size_t i = 0; i < rig.block.downloadImage.size(); ++i)
            rig.block.downloadImage[i] = std::uint8_t(i * 7 + 1);
        rig.block.fault(1, Fault::Damaged);
        std::vector<int> sendsWhenAsked;
        rig.mediator.answers = c.answers;
        rig.mediator.onAsk = [&] { sendsWhenAsked.push_back(rig.block.sendsOf(1)); };
        const std::string path = scratch.file("log.bin");
        const std::uint64_t id = rig.engine->transferBlockKind1(orvo::FromUtf8(path), false);
        ASSERT_TRUE(pumpUntil(*rig.engine, [&] {
            drainEvents();
            return rig.mediator.finished.count(id) != 0;
        }, std::chrono::seconds(30)));
        EXPECT_EQ(c.result, rig.result(id));
        ASSERT_EQ(c.asks, rig.mediator.asks);
        // Asked on the seventeenth failed check in a row; "keep trying" doubles the limit, and
        // the failures go on counting from where they were.
        EXPECT_GE(sendsWhenAsked.front(), 1 + comms::BlockXferHandler::kCorruptRetryLimit);
        if (c.asks == 2)
            EXPECT_GE(sendsWhenAsked.back(), 1 + 2 * comms::BlockXferHandler::kCorruptRetryLimit);
        const bool ignored = c.result == 0;
        EXPECT_EQ(ignored, rig.mediator.hasText("Ignoring corrupted log blocks"));
        if (ignored)
        {
            // Four more sends after the answer, and the fifth failure is recorded.
            EXPECT_GE(rig.block.sendsOf(1), sendsWhenAsked.back() + 4);
            EXPECT_EQ(rig.block.downloadImage, readFile(path)) << "the block as it arrived";
            EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 0, 0, 1, 0, 0, 0}), readFile(path + ".corrupt"));
        }
        else
            EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
        rig.engine->disconnect(1);
    }
}

TEST_F(BlockTransfer, OutputFileKeepsCorruptBlocksInItsSideFile)
{
    Scratch scratch;
    const std::string path = scratch.file("log.bin");
    std::ofstream(path + ".corrupt") << "stale";
    {
        comms::FileXferOutputStream out(orvo::FromUtf8(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
        const std::uint8_t bytes[3] = {1, 2, 3};
        out.write(bytes, 3);
        out.recordCorruptBlock(4, 256);
        out.recordCorruptBlock(9, 256);
    }
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), readFile(path));
    EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}), readFile(path + ".corrupt"));
    EXPECT_THROW(comms::FileXferOutputStream(orvo::FromUtf8(scratch.file("no/such/dir/x"))), orvo::Exception);
    EXPECT_THROW(comms::FileXferInputStream(orvo::FromUtf8(scratch.file("absent"))), orvo::Exception);
}

} // namespace
