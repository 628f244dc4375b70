#include "orvocom/orvocom_ecuconnect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "orvo_test_eventloop.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistener.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenerthread.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

orvo::RefCountedGuardedPtr<Kiv> makeConnectDefinition()
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{0x0600, 1, 0});
    serial->setLength(4);
    auto version = std::make_unique<EcuString>(kiv.get(), orvo::String("copro version"), EcuDataRef{0x0700, 1, 0});
    version->setLength(5);
    kiv->addItem(std::move(version));
    return kiv;
}

void loadEcu(NativeEcu& ecu, const char* version = "02x05")
{
    const std::uint8_t serial[] = {0x00, 0x00, 0x30, 0x39};
    for (int i = 0; i < 4; ++i)
        ecu.poke(0x0600 + i, serial[i]);
    for (int i = 0; i < 5; ++i)
        ecu.poke(0x0700 + i, std::uint8_t(version[i]));
}

struct ConnectRun
{
    explicit ConnectRun(std::shared_ptr<CommsFactory> factory) : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        mediator.factory = std::move(factory);
        mediator.definition = makeConnectDefinition();
        connect = new EcuConnect(0);
        observer = std::make_unique<Observer>(options);
    }
    ~ConnectRun() { CommsApi::setDirectDispatch(directDispatch); }
    bool start() { return mediator.runImmediately(connect, options); }
    bool wait() { return pump(*mediator.ecu, [&] { return !observer->finished.empty(); }); }

    bool directDispatch;
    TxnMediator mediator;
    TransactionOptions options;
    orvo::RefCountedGuardedPtr<EcuConnect> connect;
    std::unique_ptr<Observer> observer;
};

void expectFullConnect(ConnectRun& run)
{
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait());
    Ecu& ecu = *run.mediator.ecu;
    EXPECT_EQ((std::vector<EcuError>{0}), run.observer->finished);
    EXPECT_TRUE(run.observer->failed.empty());
    EXPECT_EQ(1, run.mediator.identified);
    EXPECT_EQ(run.mediator.definition.get(), ecu.getKiv());
    EXPECT_TRUE(ecu.isOnline());
    EXPECT_EQ(orvo::String("12345"), ecu.getSerialNumber());
    EXPECT_EQ("02x05", ecu.coProVersion());
    EXPECT_EQ(0x01u | 0x02u | 0x10u, run.connect->connectSteps() & 0x13u);
    for (const char* text : {"Read serial number successfully.", "CoPro version: 02x05",
                             "Disabling comms read/write optimizations due to legacy CoPro firmware.  This will "
                             "result in less efficient bandwidth usage."})
        EXPECT_TRUE(run.mediator.hasText(text)) << text;
    EXPECT_EQ(0, run.mediator.closes);

    ecu.disconnect();
    EXPECT_TRUE(noWorkerLeft(ecu));
}

TEST(EcuConnect, ConnectsThroughEveryStepOverTheInMemoryPort)
{
    NativeEcu ecu;
    loadEcu(ecu);
    ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
    expectFullConnect(run);
}

TEST(EcuConnect, ConnectsThroughEveryStepOverAPseudoTerminal)
{
    NativeEcu ecu;
    loadEcu(ecu);
    PtyEcu pty(ecu);
    ConnectRun run(std::make_shared<PtyFactory>(pty.link()));
    expectFullConnect(run);
}

TEST(EcuConnect, AlreadyConnectedStartsWithTheIdentifyRequest)
{
    NativeEcu ecu;
    loadEcu(ecu);
    auto factory = std::make_shared<SimulatedFactory>(ecu);
    ConnectRun run(factory);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait());
    ASSERT_EQ((std::vector<EcuError>{0}), run.observer->finished);
    const int created = factory->created.load();

    orvo::RefCountedGuardedPtr<EcuConnect> again(new EcuConnect(0));
    TransactionOptions options;
    Observer observer(options);
    ASSERT_TRUE(run.mediator.runImmediately(again, options));
    ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return !observer.finished.empty(); }));
    EXPECT_EQ((std::vector<EcuError>{0}), observer.finished);
    EXPECT_EQ(created, factory->created.load()) << "no new port";
    run.mediator.ecu->disconnect();
    EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
}

// The ECU falls silent after each number of answered requests in turn. The engine keeps
// trying a silent link, so the user gives up (cancel): every cut ends the connect with a
// result that has a text, reaches the caller once, closes the connection and leaves no thread.
TEST(EcuConnect, LinkCutAtEveryPointEndsWithAnError)
{
    int answered = 0;
    {
        NativeEcu ecu;
        loadEcu(ecu);
        ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.wait());
        ASSERT_EQ((std::vector<EcuError>{0}), run.observer->finished);
        answered = ecu.requests.load();
        run.mediator.ecu->disconnect();
        ASSERT_TRUE(noWorkerLeft(*run.mediator.ecu));
    }
    ASSERT_GT(answered, 5);
    // The last requests of a good connect may be keep-alive polls after the finish.
    for (int limit = 0; limit < std::min(answered, 40); ++limit)
    {
        SCOPED_TRACE(limit);
        NativeEcu ecu;
        loadEcu(ecu);
        ecu.answerLimit = limit;
        ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return ecu.silent.load() || !run.observer->finished.empty(); }));
        if (run.observer->finished.empty())
            EXPECT_TRUE(run.connect->cancel());
        ASSERT_TRUE(run.wait());
        if (run.observer->finished.front() == 0)
            continue; // the cut fell after the connect's last request
        const EcuError code = run.observer->finished.front();
        EXPECT_EQ(1u, run.observer->finished.size());
        EXPECT_EQ((std::vector<EcuError>{code}), run.observer->failed);
        EXPECT_FALSE(ecuErrorDescription(code).empty());
        EXPECT_NE(orvo::String("Successful"), ecuErrorDescription(code));
        EXPECT_GE(run.mediator.closes, 1);
        EXPECT_EQ(code, run.connect->status());
        EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
    }
}

TEST(EcuConnect, OpeningFailuresReturnFalseWithTheirTexts)
{
    NativeEcu ecu;
    ConnectRun run(nullptr);
    EXPECT_FALSE(run.start());
    EXPECT_TRUE(run.mediator.hasText("Port could not be opened."));

    struct RefusingMediator : TxnMediator
    {
        bool prepareConnect() override { return false; }
    } refusing;
    refusing.factory = std::make_shared<SimulatedFactory>(ecu);
    orvo::RefCountedGuardedPtr<EcuConnect> connect(new EcuConnect(0));
    EXPECT_FALSE(refusing.runImmediately(connect, TransactionOptions()));
    EXPECT_TRUE(refusing.hasText("Failed to prepare for connecting."));
}

TEST(EcuConnect, NoDefinitionForTheIdentityEndsWithDefinitionError)
{
    NativeEcu ecu;
    ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
    run.mediator.definition.reset();
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait());
    EXPECT_EQ((std::vector<EcuError>{EcuErrorDefinitionFile}), run.observer->finished);
    EXPECT_GE(run.mediator.closes, 1);
    EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
}

TEST(EcuConnect, IdentityMismatchEndsWithIncorrectEcuType)
{
    NativeEcu ecu;
    ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
    run.connect->setExpectedIdentity(EcuIdentity("OTHER", "9.99"));
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait());
    EXPECT_EQ((std::vector<EcuError>{EcuErrorIncorrectEcuType}), run.observer->finished);
    EXPECT_EQ((std::vector<orvo::String>{"ECU identity mismatch."}), run.observer->errors);
    EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
}

TEST(EcuConnect, UpgradeOnlyDefinitionStopsAfterIdentifyUnlessUpgradesAreOff)
{
    for (const bool noUpgrade : {false, true})
    {
        SCOPED_TRACE(noUpgrade ? "no automatic upgrade" : "default options");
        NativeEcu ecu;
        loadEcu(ecu);
        ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
        run.mediator.definition->setUpgradeOnly(true);
        if (noUpgrade)
            run.connect->setConnectOptions(run.connect->connectOptions() | EcuConnect::NoAutomaticUpgrade);
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.wait());
        EXPECT_EQ(1, run.mediator.identified);
        if (noUpgrade)
        {
            EXPECT_EQ((std::vector<EcuError>{0}), run.observer->finished);
            EXPECT_EQ(0, run.mediator.closes);
            run.mediator.ecu->disconnect();
        }
        else
        {
            EXPECT_EQ((std::vector<EcuError>{EcuErrorIspRestricted}), run.observer->finished);
            EXPECT_EQ(0u, run.connect->connectSteps() & 0x02u) << "nothing after the identity step";
            EXPECT_GE(run.mediator.closes, 1);
        }
        EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
    }
}

// The co-processor version decides which comms optimisations stay on.
TEST(EcuConnect, LegacyCoProFirmwareDisablesOptimisations)
{
    const char* readWrite = "Disabling comms read/write optimizations due to legacy CoPro firmware.  This will "
                            "result in less efficient bandwidth usage.";
    const char* multi = "Disabling multiple command packets due to legacy CoPro firmware (< 01x07).  This will "
                        "result in less efficient bandwidth usage.";
    const orvo::String outdated = orvo::String("CoPro version 02x05 is outdated and may have compatibility issues with ") +
                                  EcuIdentity("TESTECU1", "1.02").getDescription() +
                                  ".  Upgrading to at least CoPro version 03x00 is recommended.";
    const struct
    {
        const char* version;
        const char* readOptimize; // META entry's second text; null: no entry
        bool readWriteOff;
        bool multiOff;
    } cases[] = {
        {"02x05", nullptr, true, false},
        {"01x05", nullptr, true, true},
        {"03x00", nullptr, false, false},
        {"01x05", "false", false, false},
        {"01x05", "1", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " " + (c.readOptimize ? c.readOptimize : "-"));
        NativeEcu ecu;
        loadEcu(ecu, c.version);
        ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
        if (c.readOptimize)
            run.mediator.definition->metaEntries().push_back({"COMMS_READ_OPTIMIZE", c.readOptimize});
        run.mediator.definition->metaEntries().push_back({"MIN_COPRO_VERSION", "03x00"});
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.wait());
        EXPECT_EQ((std::vector<EcuError>{0}), run.observer->finished);
        EXPECT_EQ(c.readWriteOff, run.mediator.hasText(readWrite));
        EXPECT_EQ(c.multiOff, run.mediator.hasText(multi));
        if (std::string(c.version) == "02x05")
            EXPECT_TRUE(std::count(run.mediator.texts.begin(), run.mediator.texts.end(), outdated) == 1);
        run.mediator.ecu->disconnect();
        EXPECT_TRUE(noWorkerLeft(*run.mediator.ecu));
    }
}

// --- the transaction base ---

class StepTransaction : public EcuTransaction
{
public:
    explicit StepTransaction(const char* name, bool throws = false) : EcuTransaction(orvo::String(name)), m_throws(throws)
    {
    }
    bool run() override
    {
        ++runs;
        if (m_throws)
            throw orvo::Exception(orvo::String("step broke"));
        return true;
    }
    int runs = 0;

private:
    bool m_throws;
};

TEST(EcuTransactionBase, ChainRunsTheNextWithTheSameOptionsOnSuccessOnly)
{
    for (const EcuError code : {EcuError(0), EcuError(EcuErrorReadFailed)})
    {
        SCOPED_TRACE(code);
        TxnMediator mediator;
        orvo::RefCountedGuardedPtr<StepTransaction> a(new StepTransaction("A"));
        orvo::RefCountedGuardedPtr<StepTransaction> b(new StepTransaction("B"));
        a->setNext(b.get());
        EXPECT_EQ(a.get(), b->parent());
        TransactionOptions options;
        Observer observer(options);
        std::vector<EcuError> aCompleted;
        a->completed.connect([&](EcuError c, EcuTransaction*) { aCompleted.push_back(c); });
        ASSERT_TRUE(mediator.runImmediately(a, options));
        a->complete(code);
        EXPECT_EQ((std::vector<EcuError>{code}), aCompleted);
        if (code == 0)
        {
            EXPECT_EQ(1, b->runs);
            EXPECT_TRUE(observer.finished.empty()) << "the chain goes on";
            EXPECT_TRUE(b->options().sharesWith(options));
            b->complete(0);
            EXPECT_EQ((std::vector<EcuError>{0}), observer.finished);
        }
        else
        {
            EXPECT_EQ(0, b->runs);
            EXPECT_EQ((std::vector<EcuError>{code}), observer.finished);
            EXPECT_EQ((std::vector<EcuError>{code}), observer.failed);
        }
    }
}

TEST(EcuTransactionBase, PrerequisiteRunsFirstAndCancelReachesTheChain)
{
    TxnMediator mediator;
    orvo::RefCountedGuardedPtr<StepTransaction> waiting(new StepTransaction("W"));
    orvo::RefCountedGuardedPtr<StepTransaction> first(new StepTransaction("P"));
    orvo::RefCountedGuardedPtr<EcuTxnControl> control(new EcuTxnControl);
    TransactionOptions options;
    Observer observer(options);
    ASSERT_TRUE(mediator.runImmediately(waiting, options));
    waiting->runBefore(first.get());
    EXPECT_EQ(1, first->runs);
    waiting->setControl(control.get());
    EXPECT_EQ(control.get(), first->control());
    control->cancelAll.emit();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(waiting->isCancelled());
    first->complete(EcuErrorCancelled);
    EXPECT_EQ((std::vector<EcuError>{EcuErrorCancelled}), observer.finished);
    EXPECT_EQ(1, waiting->runs) << "a failed prerequisite does not run the waiting one again";
    EXPECT_EQ(orvo::String("Aborted"), ecuErrorDescription(observer.finished.front()));

    // A cancelled transaction started again completes at once.
    std::vector<EcuError> completed;
    waiting->completed.connect([&](EcuError c, EcuTransaction*) { completed.push_back(c); });
    EXPECT_FALSE(waiting->start(&mediator, options));
    EXPECT_EQ((std::vector<EcuError>{EcuErrorCancelled}), completed);
}

TEST(EcuTransactionBase, ExceptionInAStepBecomesResult14AndFailZeroDoesNothing)
{
    TxnMediator mediator;
    orvo::RefCountedGuardedPtr<StepTransaction> t(new StepTransaction("T", true));
    TransactionOptions options;
    Observer observer(options);
    EXPECT_FALSE(mediator.runImmediately(t, options));
    EXPECT_EQ((std::vector<EcuError>{EcuErrorException}), observer.finished);
    EXPECT_EQ((std::vector<orvo::String>{"step broke"}), observer.errors);

    orvo::RefCountedGuardedPtr<StepTransaction> u(new StepTransaction("U"));
    TransactionOptions o2;
    Observer second(o2);
    ASSERT_TRUE(mediator.runImmediately(u, o2));
    u->fail(0);
    EXPECT_TRUE(second.finished.empty());
    EXPECT_EQ(EcuErrorRunning, u->status());
    u->fail(EcuErrorWriteFailed);
    EXPECT_EQ((std::vector<EcuError>{EcuErrorWriteFailed}), second.finished);
    EXPECT_FALSE(u->waitForEeCommit()) << "no definition";
}

} // namespace

namespace {

using orvocom::test::Bytes;

class EcuConnectOverEthernet : public orvo::test::EventLoopTest
{
protected:
    static void announce(std::uint16_t port, std::uint32_t serial)
    {
        Bytes b(30, 0);
        std::memcpy(b.data(), "ORVOCOM", 7);
        std::memcpy(b.data() + 7, "TESTECU2", 8);
        std::memcpy(b.data() + 15, "01.02", 5);
        for (int i = 0; i < 4; ++i)
            b[21 + i] = std::uint8_t(serial >> (8 * i));
        const std::uint8_t ip[4] = {0x02, 0x01, 0xA8, 0xC0};
        std::memcpy(b.data() + 25, ip, 4);
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(s);
    }
};

TEST_F(EcuConnectOverEthernet, AnnouncementsOfAnotherEcuAreNotedAndTheExpectedOneIsNot)
{
    OrvEthernetBroadcastListenerSvc::setListenPort(0);
    NativeEcu ecu;
    loadEcu(ecu);
    CommsSettings settings = SimulatedFactory::settingsFor();
    settings.portType = comms::PortTypeEthernet;
    settings.serialNumber = 12345;
    ConnectRun run(std::make_shared<SimulatedFactory>(ecu, settings));
    expectFullConnect(run);
    OrvEthernetBroadcastListener* listener = run.connect->announcementListener();
    ASSERT_NE(nullptr, listener);

    const std::uint16_t port = listener->service().thread().localPort();
    announce(port, 12345);
    announce(port, 7);
    ASSERT_TRUE(runLoopUntil([&] { return listener->bySerial().size() == 2; }));
    EXPECT_TRUE(run.mediator.hasText("Note: Detected ECU with serial number 7, trying to connect to 12345"));
    EXPECT_TRUE(run.mediator.hasText("Note: Name TESTECU2, Version 01.02, Serial 7, Device IP 192.168.1.2"));
    const auto notes = std::count_if(run.mediator.texts.begin(), run.mediator.texts.end(),
                                     [](const orvo::String& t) { return t.StartsWith("Note: Detected"); });
    EXPECT_EQ(1, notes);
}

TEST(EcuConnect, OtherLinksMakeNoAnnouncementListener)
{
    NativeEcu ecu;
    loadEcu(ecu);
    ConnectRun run(std::make_shared<SimulatedFactory>(ecu));
    expectFullConnect(run);
    EXPECT_EQ(nullptr, run.connect->announcementListener());
}

} // namespace
