#include "orvocom/orvocom_ecuarrayxfer.h"

#include <gtest/gtest.h>

#include <any>
#include <cstring>
#include <mutex>

#include "orvo/orvo_timerservice.h"
#include "orvo/orvo_timerserviceimpl.h"
#include "orvo_fakeclock.h"
#include "orvo_test_eventloop.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuchecknotrunning.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

constexpr std::uint32_t kSerialAt = 0x0600;
constexpr std::uint32_t kFeatureAt = 0x0680;
constexpr std::uint32_t kAckAt = 0x06A0;
constexpr std::uint32_t kStatusAt = 0x06B0;
constexpr std::uint32_t kRunTimeAt = 0x06C0;
constexpr std::uint32_t kPinAt = 0x06C2;
constexpr std::uint32_t kCodeAt = 0x06C4;

/// One 13-bit read or write the ECU was asked for.
struct Frame
{
    bool write;
    std::uint32_t address;
    Bytes data; // what a write carried: one byte, or two for a pair
    bool operator==(const Frame& o) const { return write == o.write && address == o.address && data == o.data; }
};

/// The serial port of the cable, which also hands a serial number to the co-processor.
class CoProPort : public comms::PortAdapterSerial
{
public:
    CoProPort(const orvo::String& name, const orvo::SerialPortBase::Settings& settings, std::string link,
              std::shared_ptr<std::vector<std::uint32_t>> handed, std::uint32_t answer)
        : PortAdapterSerial(name, settings,
                            [name, link] {
                                std::error_code ignored;
                                if (!std::filesystem::exists(link, ignored))
                                    return std::vector<orvo::SerialEnum::PortEntry>{};
                                return std::vector<orvo::SerialEnum::PortEntry>{{name, "ECU cable"}};
                            }),
          m_handed(std::move(handed)), m_answer(answer)
    {
    }
    std::uint32_t executeSpecial(Operation& packet, orvo::PortCanRunChecker&) override
    {
        if (packet.command.kind != comms::CommandPortExchange)
            return 1;
        m_handed->push_back(std::any_cast<std::uint32_t>(packet.command.extra));
        return m_answer;
    }

private:
    std::shared_ptr<std::vector<std::uint32_t>> m_handed;
    std::uint32_t m_answer;
};

class CoProFactory : public PtyFactory
{
public:
    CoProFactory(const std::string& link, std::uint32_t answer) : PtyFactory(link, 0.2), m_link(link), m_answer(answer)
    {
    }
    std::unique_ptr<comms::Port> createPort() override
    {
        orvo::SerialPortBase::Settings record;
        record.baudRate = 115200;
        record.readTimeoutConstantMs = 20;
        record.readTimeoutPerByteMs = 0;
        return std::make_unique<CoProPort>(orvo::FromUtf8(m_link), record, m_link, handed, m_answer);
    }
    /// Written by the engine's worker, read once the transaction has finished.
    std::shared_ptr<std::vector<std::uint32_t>> handed = std::make_shared<std::vector<std::uint32_t>>();

private:
    std::string m_link;
    std::uint32_t m_answer;
};

Parameter* addChannel(Kiv& kiv, const wchar_t* name, std::uint32_t address, std::uint32_t size)
{
    Parameter* p = kiv.createParameter();
    p->KivItem::setName(name);
    p->setDataRef(EcuDataRef{address, size, 0});
    return p;
}

orvo::RefCountedGuardedPtr<Kiv> makeDefinition(const char* name = "TESTECU1")
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity(name, "1.02"));
    kiv->setEcuName(orvo::String(name));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{kSerialAt, 1, 0});
    serial->setLength(5);
    EcuString* feature = kiv->getFixedString(FeatureCtrlId);
    feature->setDataRef(EcuDataRef{kFeatureAt, 1, 0});
    feature->setLength(8);
    return kiv;
}

/// The ECU on a pseudo-terminal, the application's ECU object, and every 13-bit frame the ECU
/// was sent. `answer` may change the ECU's memory before a frame is served, or swallow it.
struct ArrayRun : orvo::test::EventLoopTest
{
    using Answer = std::function<bool(const Frame&, std::array<std::uint8_t, 8192>&)>;

    ArrayRun() : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        ecu.poke(NativeEcu::kIdentityAddress + 20, 0x00); // no block transfers
        mediator.factory = std::make_shared<PtyFactory>(pty.link(), 0.2);
        mediator.definition = makeDefinition();
        ecu.setFrameHook([this](const Bytes& inbox, std::size_t at, Bytes&, std::array<std::uint8_t, 8192>& memory) {
            const std::uint8_t b0 = inbox[at];
            const std::size_t length = (b0 & 0xC0) == 0xC0 ? 2 : (b0 & 0x80) ? 4 : 1;
            if (length == 1)
                return NativeEcu::kNotMine;
            if (inbox.size() - at < length)
                return std::size_t(0);
            const bool pair = (b0 & 0x20) != 0;
            Frame f{length == 4, (std::uint32_t(b0 & 0x1F) << 8) | inbox[at + 1], {}};
            if (f.write)
                f.data = pair ? Bytes{inbox[at + 2], inbox[at + 3]} : Bytes{inbox[at + 3]};
            std::lock_guard lock(framesLock);
            // The engine's own link checks read the identity now and then; they are not the
            // transaction's.
            if (f.write || f.address < NativeEcu::kIdentityAddress)
                frames.push_back(f);
            if (answer && !answer(f, memory))
                return length; // swallowed: nothing answers
            return NativeEcu::kNotMine;
        });
    }
    ~ArrayRun() override
    {
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
        ecu.setFrameHook({});
        CommsApi::setDirectDispatch(directDispatch);
    }

    /// Connected, with what the connect sent and reported forgotten.
    bool connect()
    {
        if (!mediator.ecu->isOnline() && runOnly(new EcuConnect(0)) != 0)
            return false;
        std::lock_guard lock(framesLock);
        frames.clear();
        mediator.texts.clear();
        return true;
    }
    /// The result of the transaction, run once connected; -2 when the connect failed.
    std::int64_t run(EcuTransaction* transaction)
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        return connect() ? runOnly(keep.get()) : -2;
    }
    std::int64_t runOnly(EcuTransaction* transaction)
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(keep, options);
        if (!pump(*mediator.ecu, [&] { return !observer.finished.empty(); }))
            return -1;
        return observer.finished.back();
    }
    std::vector<Frame> sent()
    {
        std::lock_guard lock(framesLock);
        return frames;
    }
    std::vector<Frame> writes()
    {
        std::vector<Frame> out;
        for (const Frame& f : sent())
            if (f.write)
                out.push_back(f);
        return out;
    }
    std::vector<std::uint32_t> readAddresses()
    {
        std::vector<std::uint32_t> out;
        for (const Frame& f : sent())
            if (!f.write)
                out.push_back(f.address);
        return out;
    }

    bool directDispatch;
    NativeEcu ecu;
    PtyEcu pty{ecu};
    TxnMediator mediator;
    std::mutex framesLock;
    std::vector<Frame> frames;
    Answer answer;
};

using EcuArrayXfer = ArrayRun;

TEST_F(EcuArrayXfer, ReadArrayReadsEachElementIntoTheBytesAndTheCalibration)
{
    for (int i = 0; i < 6; ++i)
        ecu.poke(0x0300 + i, std::uint8_t(0x11 * (i + 1)));
    orvo::RefCountedGuardedPtr<EcuReadArray> none(new EcuReadArray("none", EcuDataRef{0x0300, 2, 0}, 0));
    ASSERT_EQ(0, run(none.get()));
    EXPECT_TRUE(none->arrayBytes().empty());
    EXPECT_TRUE(sent().empty());

    Region* region = mediator.definition->createRegion();
    region->setStart(EcuDataRef{0x0300, 1, 0});
    region->setLength(0x10);
    auto cal = Calibration::create(mediator.definition.get());
    const Bytes marks{1, 2, 1, 2, 1, 2};
    cal->writeBytesWithStates(EcuDataRef{0x0300, 6, 0}, Bytes(6, 0).data(), marks.data(), false);
    mediator.ecu->setCalibration(cal.get());
    orvo::RefCountedGuardedPtr<EcuReadArray> three(new EcuReadArray("three", EcuDataRef{0x0300, 2, 0}, 3));
    ASSERT_EQ(0, run(three.get()));
    EXPECT_EQ((std::vector<std::uint32_t>{0x0300, 0x0302, 0x0304}), readAddresses());
    const Bytes wanted{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    EXPECT_EQ(wanted, three->arrayBytes());
    Bytes bytes(6), states(6);
    ASSERT_TRUE(cal->readBytes(EcuDataRef{0x0300, 6, 0}, bytes.data(), states.data()));
    EXPECT_EQ(wanted, bytes);
    EXPECT_EQ(marks, states) << "the reads keep the states (uniform 0x3F)";
}

TEST_F(EcuArrayXfer, ClearArrayWritesZerosAndStopsAtTheFirstFailure)
{
    for (int i = 0; i < 16; ++i)
        ecu.poke(0x0400 + i, 0xEE);
    ASSERT_EQ(0, run(new EcuClearArray("clear", EcuDataRef{0x0400, 4, 0}, 4)));
    std::vector<Frame> expected;
    for (std::uint32_t a = 0x0400; a < 0x0410; a += 2)
        expected.push_back(Frame{true, a, {0, 0}});
    EXPECT_EQ(expected, writes());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, ecu.at(0x0400 + i)) << i;

    // The ECU stops answering writes into the third element: the fourth is never asked for.
    for (int i = 0; i < 16; ++i)
        ecu.poke(0x0400 + i, 0xEE);
    answer = [](const Frame& f, auto&) { return !(f.write && f.address >= 0x0408 && f.address < 0x040C); };
    const std::int64_t code = run(new EcuClearArray("clear", EcuDataRef{0x0400, 4, 0}, 4));
    EXPECT_NE(0, code);
    EXPECT_GT(code, 0);
    for (const Frame& f : writes())
        EXPECT_LT(f.address, 0x040Cu) << "nothing after the failed element";
    EXPECT_EQ(0xEE, ecu.at(0x040C));
    EXPECT_EQ(0, ecu.at(0x0407));
}

TEST_F(EcuArrayXfer, FeatureCodeIsWrittenByteByByteAndAcknowledged)
{
    const Bytes code{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    ASSERT_EQ(0, run(new EcuWriteFeatureCtrl(mediator.definition.get(), code)));
    std::vector<Frame> expected;
    for (std::uint32_t i = 0; i < 8; ++i)
        expected.push_back(Frame{true, kFeatureAt + i, {code[i]}});
    EXPECT_EQ(expected, writes());
    EXPECT_TRUE(mediator.hasText("Writing feature code..."));
    EXPECT_FALSE(mediator.hasText("Programming feature..."));

    // With "FTR_ACK" the ECU programs on FF FF and is polled: 5, 5, then 1.
    addChannel(*mediator.definition, L"FTR_ACK", kAckAt, 2);
    int polls = 0;
    const std::uint8_t acks[] = {5, 5, 1};
    answer = [&](const Frame& f, std::array<std::uint8_t, 8192>& memory) {
        if (!f.write && f.address == kAckAt)
            memory[kAckAt + 1] = acks[std::min(polls++, 2)];
        return true;
    };
    ASSERT_EQ(0, run(new EcuWriteFeatureCtrl(mediator.definition.get(), code)));
    expected.push_back(Frame{true, kAckAt, {0xFF, 0xFF}});
    EXPECT_EQ(expected, writes());
    EXPECT_EQ(3, polls);
    for (const char* text : {"Programming feature...", "Waiting for acknowledge...", "Program feature succeeded."})
        EXPECT_TRUE(mediator.hasText(text)) << text;

    // An ECU that answers 0 failed to program the feature.
    answer = [](const Frame& f, std::array<std::uint8_t, 8192>& memory) {
        if (!f.write && f.address == kAckAt)
            memory[kAckAt + 1] = 0;
        return true;
    };
    EXPECT_EQ(EcuWriteFeatureCtrl::kProgramFailed, run(new EcuWriteFeatureCtrl(mediator.definition.get(), code)));
    EXPECT_TRUE(mediator.hasText("Program feature failed."));

    // Without a placed "Feature Ctrl" nothing is written.
    mediator.definition->getFixedString(FeatureCtrlId)->setDataRef(EcuDataRef{0xFFFFFFFFu, 1, 0});
    EXPECT_EQ(16, run(new EcuWriteFeatureCtrl(mediator.definition.get(), code)));
    EXPECT_TRUE(writes().empty());
}

TEST_F(EcuArrayXfer, SerialNumberRunsTheTestCodeSequence)
{
    Kiv& kiv = *mediator.definition;
    addChannel(kiv, L"Run Time", kRunTimeAt, 1);
    addChannel(kiv, L"Test Out Pin", kPinAt, 1);
    addChannel(kiv, L"TEST Out CODE", kCodeAt, 1);
    ecu.poke(kRunTimeAt, 0x77);
    orvo::test::FakeClock::reset();
    orvo::TimerService timers(orvo::test::FakeClock::source());
    const Bytes serial{0x00, 0x01, 0xE2, 0x40, 0x07};
    orvo::RefCountedGuardedPtr<EcuProgramSerial> program(new EcuProgramSerial(&kiv, serial));
    program->setTimerService(&timers);
    ASSERT_TRUE(connect());

    TransactionOptions options;
    Observer observer(options);
    mediator.runImmediately(program, options);
    ASSERT_TRUE(pump(*mediator.ecu, [&] { return timers.pendingCount() == 1 || !observer.finished.empty(); }));
    ASSERT_TRUE(observer.finished.empty());
    std::vector<Frame> expected;
    for (std::uint32_t i = 0; i < serial.size(); ++i)
        expected.push_back(Frame{true, kSerialAt + i, {serial[i]}});
    expected.push_back(Frame{true, kRunTimeAt, {std::uint8_t(EcuProgramSerial::kTestRunTime)}});
    expected.push_back(Frame{true, kPinAt, {std::uint8_t(EcuProgramSerial::kTestOutPin)}});
    expected.push_back(Frame{true, kCodeAt, {std::uint8_t(EcuProgramSerial::kTestOutCode)}});
    const auto written = [&] {
        std::vector<Frame> out;
        for (const Frame& f : writes())
            if (f.address >= kSerialAt)
                out.push_back(f);
        return out;
    };
    EXPECT_EQ(expected, written());
    EXPECT_EQ(0xA5, ecu.at(kCodeAt));

    // The code is held for 3000 ms, then cleared.
    orvo::test::FakeClock::tick = EcuProgramSerial::kTestCodeHoldMs - 1;
    timers.impl().timer().Notify();
    EXPECT_EQ(1u, timers.pendingCount());
    orvo::test::FakeClock::tick = EcuProgramSerial::kTestCodeHoldMs;
    timers.impl().timer().Notify();
    ASSERT_TRUE(pump(*mediator.ecu, [&] { return !observer.finished.empty(); }));
    EXPECT_EQ(0, observer.finished.back());
    expected.push_back(Frame{true, kCodeAt, {0}});
    EXPECT_EQ(expected, written());
    EXPECT_EQ(0, ecu.at(kCodeAt));
    EXPECT_EQ(serial, mediator.ecu->serialBytes());
}

TEST_F(EcuArrayXfer, SerialNumberWithoutATestChannelGoesToTheCoProcessorStep)
{
    Kiv& kiv = *mediator.definition;
    addChannel(kiv, L"Run Time", kRunTimeAt, 1);
    addChannel(kiv, L"TEST Out CODE", kCodeAt, 1);
    const Bytes serial{0x0A, 0x0B};
    ASSERT_EQ(0, run(new EcuProgramSerial(&kiv, serial)));
    EXPECT_EQ((std::vector<Frame>{{true, kSerialAt, {0x0A}}, {true, kSerialAt + 1, {0x0B}}, {true, kRunTimeAt, {0}}}),
              writes());
    EXPECT_EQ(serial, mediator.ecu->serialBytes());

    // No serial-number address and no co-processor: nothing to program.
    kiv.getFixedString(SerialNumberId)->setDataRef(EcuDataRef{0xFFFFFFFFu, 1, 0});
    EXPECT_EQ(EcuProgramSerial::kNothingToProgram, run(new EcuProgramSerial(&kiv, serial)));
    EXPECT_TRUE(writes().empty());
}

TEST_F(EcuArrayXfer, SerialNumberGoesToTheCoProcessor)
{
    struct Case
    {
        const char* what;
        const char* ecuName;
        bool meta;
        Bytes serial;
        std::uint32_t portAnswer;
        std::uint32_t handed;
        std::int64_t result;
    };
    const Case cases[] = {
        {"by name, five bytes", "ZQ80TEST", false, {0x01, 0x02, 0x03, 0x04, 0x05}, 0, 0x01020304u, 0},
        {"by name, two bytes", "ZQ80TEST", false, {0x0A, 0x0B}, 0, 0x00000A0Bu, 0},
        {"by META entry, no bytes", "TESTECU1", true, {}, 0, 0, 0},
        {"already set counts as done", "ZQ80TEST", false, {0x0A, 0x0B}, EcuProgramSerial::kCoProAlreadySet,
         0x00000A0Bu, 0},
        {"a refusal is the result", "ZQ80TEST", false, {0x0A, 0x0B}, 7, 0x00000A0Bu, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < 8; ++i)
            ecu.poke(NativeEcu::kIdentityAddress + std::uint32_t(i), std::uint8_t(c.ecuName[i]));
        auto factory = std::make_shared<CoProFactory>(pty.link(), c.portAnswer);
        mediator.factory = factory;
        mediator.definition = makeDefinition(c.ecuName);
        Kiv& kiv = *mediator.definition;
        kiv.getFixedString(SerialNumberId)->setDataRef(EcuDataRef{0xFFFFFFFFu, 1, 0});
        if (c.meta)
            kiv.setMetaValue(L"HAS_COPROCESSOR_ISP", L"1");
        EXPECT_EQ(c.result, run(new EcuProgramSerial(&kiv, c.serial)));
        EXPECT_TRUE(writes().empty()) << "the co-processor command only";
        EXPECT_EQ(std::vector<std::uint32_t>{c.handed}, *factory->handed);
        EXPECT_EQ(c.portAnswer == EcuProgramSerial::kCoProAlreadySet,
                  mediator.hasText("Co-processor serial number already set to the requested value."));
        EXPECT_EQ(c.serial, mediator.ecu->serialBytes()) << "handed to the ECU object whatever the answer";
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
    }
}

TEST_F(EcuArrayXfer, NotRunningCheckReadsTheStatus)
{
    mediator.definition->getRegister(2)->setDataRef(EcuDataRef{kStatusAt, 1, 0});
    struct Case
    {
        std::uint8_t status;
        bool interactive;
        std::int64_t result;
        const char* text;
    };
    for (const Case& c : {Case{0x01, false, 0, "System is not running."}, Case{0x21, false, 11, "System is running."},
                          Case{0x21, true, 11, "System is running."}})
    {
        SCOPED_TRACE(int(c.status));
        ecu.poke(kStatusAt, c.status);
        orvo::RefCountedGuardedPtr<EcuCheckNotRunning> check(new EcuCheckNotRunning());
        check->setNonInteractive(!c.interactive);
        EXPECT_EQ(c.result, run(check.get()));
        EXPECT_TRUE(mediator.hasText(c.text));
        EXPECT_EQ(std::vector<std::uint32_t>{kStatusAt}, readAddresses()) << "the stop was refused: read once";
    }
}

} // namespace
