// The application's own engine against the simulator: connect, whole calibrations, live values,
// the log download, the security unlock, a pseudo-terminal link and injected faults.

#include "teskv4/ecusimulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvo/orvo_filesystem.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecucalxfer.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_eculogxfer.h"
#include "orvocom/orvocom_ecutransaction.h"
#include "ecusim_testdefinition.h"
#include "ecusim_testlinks.h"
#include "orvo_test_ptydevice.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
using namespace ecusimtest;
using Bytes = std::vector<std::uint8_t>;

/// The calibration bytes the engine moves: the region without its checksum.
constexpr std::uint32_t kMoved = kRegionLength - 2;

class SimMediator : public TxnMediator
{
public:
    std::map<std::uint64_t, Bytes> data;
    int mismatches = -1;
    orvo::RefCountedGuardedPtr<ICalibration> expected;
    std::function<std::vector<std::uint8_t>()> ecuImage;
    std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
    std::string password;

    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        active.push_back(t);
        return TxnMediator::runImmediately(t, o);
    }
    void onRequestData(std::uint64_t id, const EcuOperation& op) override
    {
        data[id] = Bytes(op.data.begin(), op.data.end());
    }
    void askPassword(orvo::String& text, int& c, int) override
    {
        ++asked;
        text = orvo::FromUtf8(password);
        c = password.empty() ? PasswordCancel : choice;
    }
    int reportVerification(ICalibration* readBack) override
    {
        mismatches = 0;
        ICalibration* working = expected ? expected.get() : ecu->getCalibration();
        if (!working || !readBack)
            return 19;
        for (std::uint32_t i = 0; i < kMoved; ++i)
        {
            std::uint8_t a = 0, b = 0;
            readBack->readBytes(EcuDataRef{kRegionStart + i, 1, 0}, &a, nullptr);
            working->readBytes(EcuDataRef{kRegionStart + i, 1, 0}, &b, nullptr);
            mismatches += a != b;
        }
        return mismatches == 0 ? 0 : 19;
    }
};

/// The simulator with its thread, and the application's ECU object connected to it.
struct Bench
{
    explicit Bench(bool overPty = false, std::uint8_t flags = 0x91) : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        definition = makeDefinition();
        // The simulator keeps its own copy, as it loads its own installed definition.
        simDefinition = orvo::RefCountedGuardedPtr<Kiv>(new Kiv(*definition));
        sim.loadDefinition("COM", simDefinition.get());
        sim.setIdentity(makeIdentity(flags));
        sim.setSerialNumber(12345, 0);
        fill(0x31);
        mediator.definition = definition;
        if (overPty)
        {
            pty = std::make_unique<orvo::test::PtyDevice>("ttySIM0");
            auto port = std::make_unique<MasterPort>(pty->master());
            master = port.get();
            sim.setExternalPort(std::move(port));
            mediator.factory = std::make_shared<PtyFactory>(pty->link(), 0.2);
        }
        else
            mediator.factory = std::make_shared<InProcessFactory>(sim);
        sim.start();
    }
    ~Bench()
    {
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
        sim.stop();
        CommsApi::setDirectDispatch(directDispatch);
    }

    std::int64_t run(EcuTransaction* transaction, std::chrono::seconds bound = std::chrono::seconds(20))
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(keep, options);
        if (!pump(*mediator.ecu, [&] { return !observer.finished.empty(); }, bound))
        {
            // Given up: the transaction is cancelled, so the next one starts on a quiet engine.
            keep->cancel();
            pump(*mediator.ecu, [&] { return !observer.finished.empty(); }, std::chrono::seconds(5));
            return -1;
        }
        return observer.finished.back();
    }

    void fill(std::uint8_t seed)
    {
        for (std::uint32_t i = 0; i < kRegionLength; ++i)
        {
            const std::uint8_t b = std::uint8_t(seed + i * 7);
            sim.memory().writeBytes(EcuDataRef{kRegionStart + i, 1, 0}, &b, KeepState, false);
        }
        for (std::size_t i = 0; i < 6; ++i)
            sim.memory().writeBytes(EcuDataRef{std::uint32_t(kPassword + i), 1, 0}, &kPasswordBytes[i], KeepState,
                                    false);
    }
    Bytes simImage()
    {
        Bytes out(kMoved);
        sim.memory().readBytes(EcuDataRef{kRegionStart, kMoved, 0}, out.data(), nullptr);
        return out;
    }
    static Bytes image(ICalibration& cal)
    {
        Bytes out(kMoved);
        cal.readBytes(EcuDataRef{kRegionStart, kMoved, 0}, out.data(), nullptr);
        return out;
    }
    orvo::RefCountedGuardedPtr<Calibration> edited(std::uint8_t seed)
    {
        orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::createFrom(*mediator.ecu->getCalibration());
        for (std::uint32_t i = 0; i < kMoved; ++i)
        {
            const std::uint8_t b = std::uint8_t(seed + i * 3);
            cal->writeBytes(EcuDataRef{kRegionStart + i, 1, 0}, &b, 0, false);
        }
        return cal;
    }
    /// Reads the range through the engine; empty when no answer came.
    Bytes readLive(std::uint32_t address, std::uint32_t size)
    {
        Ecu& ecu = *mediator.ecu;
        const std::uint64_t id = ecu.readRange(EcuDataRef{address, size, 0});
        if (id == 0)
            return {};
        pump(ecu, [&] { return mediator.finished.count(id) != 0; }, std::chrono::seconds(5));
        const auto it = mediator.data.find(id);
        return it == mediator.data.end() ? Bytes{} : it->second;
    }

    bool directDispatch;
    orvo::RefCountedGuardedPtr<Kiv> definition;
    orvo::RefCountedGuardedPtr<Kiv> simDefinition;
    EcuSimulation sim{EcuSimulation::SerialKind};
    std::unique_ptr<orvo::test::PtyDevice> pty;
    MasterPort* master = nullptr;
    SimMediator mediator;
};

TEST(EcuSimEngine, ConnectsReadsWritesAndVerifiesAWholeCalibration)
{
    for (const std::uint8_t flags : {std::uint8_t(0x91), std::uint8_t(0x00)})
    {
        SCOPED_TRACE(flags ? "block transfers" : "reads and writes");
        Bench b(false, flags);
        ASSERT_EQ(0, b.run(new EcuConnect(0)));
        Ecu& ecu = *b.mediator.ecu;
        EXPECT_TRUE(ecu.isOnline());
        EXPECT_EQ(orvo::String("12345"), ecu.getSerialNumber());

        ASSERT_EQ(0, b.run(new EcuDownloadCal(0)));
        ASSERT_NE(nullptr, ecu.getCalibration());
        EXPECT_EQ(b.simImage(), Bench::image(*ecu.getCalibration()));

        const auto edited = b.edited(0x55);
        ASSERT_EQ(0, b.run(new EcuUploadCal(edited.get())));
        EXPECT_EQ(Bench::image(*edited), b.simImage());

        b.mediator.expected = edited.get();
        ASSERT_EQ(0, b.run(new EcuVerifyCal()));
        EXPECT_EQ(0, b.mediator.mismatches);
    }
}

TEST(EcuSimEngine, LiveValuesFollowTheSimulatedMemory)
{
    Bench b;
    ASSERT_EQ(0, b.run(new EcuConnect(0)));
    const std::uint8_t first[2] = {0x12, 0x34};
    b.sim.memory().writeBytes(EcuDataRef{kRpm, 2, 0}, first, KeepState, true);
    EXPECT_EQ((Bytes{0x12, 0x34}), b.readLive(kRpm, 2));
    const std::uint8_t second[2] = {0x0F, 0xA0};
    b.sim.memory().writeBytes(EcuDataRef{kRpm, 2, 0}, second, KeepState, true);
    EXPECT_EQ((Bytes{0x0F, 0xA0}), b.readLive(kRpm, 2));
}

TEST(EcuSimEngine, DownloadsTheInternalLog)
{
    Bench b;
    char pattern[] = "/tmp/ecusimengineXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string dir = pattern;
    ASSERT_EQ(0, b.run(new EcuConnect(0)));
    const orvo::String file = orvo::FromUtf8(dir + "/raw.bin");
    orvo::RefCountedGuardedPtr<EcuDownloadLog> t(new EcuDownloadLog(file));
    EXPECT_EQ(0, b.run(t.get()));
    std::error_code ignored;
    ASSERT_TRUE(std::filesystem::exists(dir + "/raw.bin"));
    const std::string bytes = orvo::ReadFileBytes(file);
    EXPECT_GE(bytes.size(), std::size_t(EcuSimulation::kDefaultLogSize));
    EXPECT_EQ("ECU LOGGING FILE V0.01", bytes.substr(0, 22));
    EXPECT_EQ(EcuSimulation::Idle, b.sim.state());
    std::filesystem::remove_all(dir, ignored);
}

TEST(EcuSimEngine, TheEnginesUnlockOpensTheSecuredEcu)
{
    Bench b;
    b.sim.setSecured(true);
    b.mediator.password = "secret";
    b.mediator.choice = 0;
    ASSERT_EQ(0, b.run(new EcuConnect(0)));
    EXPECT_GE(b.mediator.asked, 1);
    EXPECT_TRUE(pump(*b.mediator.ecu, [&] { return !b.sim.isSecured(); }, std::chrono::seconds(5)));
    ASSERT_EQ(0, b.run(new EcuDownloadCal(0)));
    EXPECT_EQ(b.simImage(), Bench::image(*b.mediator.ecu->getCalibration()));
}

TEST(EcuSimEngine, ConnectsAndReadsOverAPseudoTerminal)
{
    Bench b(true);
    ASSERT_EQ(0, b.run(new EcuConnect(0)));
    EXPECT_TRUE(b.mediator.ecu->isOnline());
    ASSERT_EQ(0, b.run(new EcuDownloadCal(0)));
    EXPECT_EQ(b.simImage(), Bench::image(*b.mediator.ecu->getCalibration()));
}

TEST(EcuSimEngine, RecoversFromFaultsOnTheSimulatorSide)
{
    struct Case
    {
        const char* name;
        bool overPty;
        std::function<void(Bench&)> inject;
    };
    const std::vector<Case> cases = {
        {"drop next byte", false, [](Bench& b) { b.sim.dropNextByte(); }},
        {"repeat next byte", false, [](Bench& b) { b.sim.repeatNextByte(); }},
        {"slow comms", false, [](Bench& b) { b.sim.setSlowComms(true); }},
        {"a block with a wrong checksum", true, [](Bench& b) { b.master->damageNextBlock = true; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bench b(c.overPty);
        ASSERT_EQ(0, b.run(new EcuConnect(0)));
        c.inject(b);
        const std::int64_t read = b.run(new EcuDownloadCal(0), std::chrono::seconds(3));
        b.sim.setSlowComms(false);
        if (read != 0)
        {
            // A failed read may close the link; the user connects again and reads again.
            if (!b.mediator.ecu->isOnline())
            {
                ASSERT_EQ(0, b.run(new EcuConnect(0)));
            }
            ASSERT_EQ(0, b.run(new EcuDownloadCal(0)));
        }
        EXPECT_EQ(b.simImage(), Bench::image(*b.mediator.ecu->getCalibration()));
    }
}

TEST(EcuSimEngine, ACutLinkNeverLooksLikeAWrittenCalibration)
{
    Bench b(true);
    ASSERT_EQ(0, b.run(new EcuConnect(0)));
    ASSERT_EQ(0, b.run(new EcuDownloadCal(0)));
    const Bytes before = b.simImage();
    const auto edited = b.edited(0xA0);
    // The line goes dead once the first block has reached the simulator.
    b.master->cutAfterNextBlock = true;
    orvo::RefCountedGuardedPtr<EcuUploadCal> upload(new EcuUploadCal(edited.get()));
    TransactionOptions options;
    Observer observer(options);
    b.mediator.runImmediately(upload, options);
    ASSERT_TRUE(pump(*b.mediator.ecu, [&] { return b.master->cut.load(); }, std::chrono::seconds(5)));
    pump(*b.mediator.ecu, [&] { return !observer.finished.empty(); }, std::chrono::seconds(2));
    if (observer.finished.empty())
        upload->cancel();
    ASSERT_TRUE(pump(*b.mediator.ecu, [&] { return !observer.finished.empty(); }, std::chrono::seconds(5)));
    EXPECT_NE(0u, observer.finished.back()) << "a write the ECU did not finish is not reported as written";
    EXPECT_NE(before, b.simImage()) << "the first block went in";
    EXPECT_NE(Bench::image(*edited), b.simImage());

    // The line is joined again; the user connects and verifies against what the ECU holds.
    b.master->cut = false;
    if (!b.mediator.ecu->isOnline())
    {
        ASSERT_EQ(0, b.run(new EcuConnect(0)));
    }
    b.mediator.expected = edited.get();
    EXPECT_EQ(19, b.run(new EcuVerifyCal()));
    EXPECT_GT(b.mediator.mismatches, 0);
}

} // namespace
