#include "orvocom/comms/orvocom_comms_portadaptercan.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

#include "orvo/orvo_orvcap_sink.h"
#include "orvocom/comms/orvocom_comms_canportfactory.h"
#include "orvocom_test_fakecanport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvocom::test::FakeCanPort;
using Clock = std::chrono::steady_clock;

// Stops after a number of questions.
class CountdownChecker : public orvo::PortCanRunChecker
{
public:
    explicit CountdownChecker(int allowed) : m_allowed(allowed) {}
    bool canRun() override
    {
        return m_allowed-- > 0;
    }

private:
    int m_allowed;
};

constexpr orvo::CanId kRx(7000, true);
constexpr orvo::CanId kTx(7001, true);

class PortAdapterCanTest : public ::testing::Test
{
protected:
    PortAdapterCanTest() : fake(new FakeCanPort), holder(fake), adapter(holder, 500000, kRx, kTx)
    {
        adapter.setTimeout(40);
    }

    orvo::CanFrame rxFrame(Bytes data)
    {
        return FakeCanPort::frame(7000, orvo::CanMsgExtended, std::move(data));
    }
    std::uint32_t read(unsigned length, Bytes& out, orvo::PortCanRunChecker& checker)
    {
        out.assign(length, 0xEE);
        unsigned got = 99;
        const std::uint32_t result = adapter.read(out.data(), length, &got, checker);
        out.resize(got);
        return result;
    }

    FakeCanPort* fake;
    orvo::RefCountedGuardedPtr<orvo::CanPort> holder;
    orvocom::comms::PortAdapterCan adapter;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterCanTest, WriteSplitsIntoFramesOfEightZeroFilled)
{
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    unsigned sent = 0;
    EXPECT_EQ(0u, adapter.write(data.data(), 10, &sent));
    EXPECT_EQ(10u, sent);
    ASSERT_EQ(2u, fake->written.size());
    const orvo::CanFrame& a = fake->written[0];
    const orvo::CanFrame& b = fake->written[1];
    EXPECT_EQ(7001u, a.id);
    EXPECT_EQ(orvo::CanMsgExtended, a.type);
    EXPECT_EQ(8, a.length);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Bytes(a.data, a.data + 8));
    EXPECT_EQ(2, b.length);
    EXPECT_EQ((Bytes{9, 10, 0, 0, 0, 0, 0, 0}), Bytes(b.data, b.data + 8));
}

TEST_F(PortAdapterCanTest, WriteRetriesAFullQueueAndGivesUpOnOtherFailures)
{
    const Bytes data{1, 2, 3};
    fake->writeStatuses = {orvo::CanQxmtFull, orvo::CanQxmtFull, orvo::CanXmtFull};
    unsigned sent = 0;
    EXPECT_EQ(0u, adapter.write(data.data(), 3, &sent));
    EXPECT_EQ(3u, sent);
    ASSERT_EQ(4u, fake->written.size()) << "the same frame four times";
    for (const orvo::CanFrame& f : fake->written)
        EXPECT_EQ(data, Bytes(f.data, f.data + f.length));

    fake->written.clear();
    fake->writeStatuses = {orvo::CanBusOff};
    EXPECT_EQ(0u, adapter.write(data.data(), 3, &sent)) << "the protocol layer notices the missing reply";
    EXPECT_EQ(0u, sent);
    EXPECT_EQ(1u, fake->written.size());
}

TEST_F(PortAdapterCanTest, WriteGivesUpOnAQueueThatStaysFull)
{
    fake->writeStatuses = {orvo::CanQxmtFull};
    fake->keepLastWriteStatus = true;
    const Bytes data{1, 2};
    unsigned sent = 9;
    EXPECT_EQ(0u, adapter.write(data.data(), 2, &sent));
    EXPECT_EQ(0u, sent);
    EXPECT_EQ(orvocom::comms::PortAdapterCan::kMaxSendAttempts, fake->written.size());
}

TEST_F(PortAdapterCanTest, FrameTypeFollowsTheTransmitIdentifierFlags)
{
    struct Case
    {
        const char* name;
        orvo::CanId id;
        std::uint32_t frameId;
        orvo::CanMsgType type;
    };
    const Case cases[] = {
        {"standard", orvo::CanId(0x123, false), 0x123, orvo::CanMsgStandard},
        {"extended", orvo::CanId(0x1ABCDEF, true), 0x1ABCDEF, orvo::CanMsgExtended},
        {"remote", orvo::CanId(0x40000123), 0x123, orvo::CanMsgRemote},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fake->written.clear();
        orvocom::comms::PortAdapterCan other(holder, 500000, kRx, c.id);
        const std::uint8_t byte = 7;
        other.write(&byte, 1, nullptr);
        ASSERT_EQ(1u, fake->written.size());
        EXPECT_EQ(c.frameId, fake->written[0].id);
        EXPECT_EQ(c.type, fake->written[0].type);
    }
}

TEST_F(PortAdapterCanTest, BytesOfAFrameBeyondTheReadStayForTheNext)
{
    fake->deliver(rxFrame({1, 2, 3, 4, 5, 6, 7, 8}));
    Bytes out;
    EXPECT_EQ(0u, read(3, out, always));
    EXPECT_EQ((Bytes{1, 2, 3}), out);
    const int reads = fake->reads;
    EXPECT_EQ(0u, read(5, out, always));
    EXPECT_EQ((Bytes{4, 5, 6, 7, 8}), out);
    EXPECT_EQ(reads, fake->reads) << "served from what was stored";

    fake->deliver(rxFrame({9, 9}));
    Bytes tail{0xAA};
    EXPECT_EQ(0u, adapter.readAppend(tail, 2, always));
    EXPECT_EQ((Bytes{0xAA, 9, 9}), tail);
}

TEST_F(PortAdapterCanTest, ReadAcceptsOnlyTheReceiveIdentifierAndItsType)
{
    fake->deliver(FakeCanPort::frame(7001, orvo::CanMsgExtended, {0xBA}));
    fake->deliver(FakeCanPort::frame(7000, orvo::CanMsgStandard, {0xBB}));
    fake->deliver(FakeCanPort::frame(7000 | 0x20000000, orvo::CanMsgExtended, {0x01}));
    fake->deliver(FakeCanPort::frame(7000, orvo::CanMsgStatus, {0xBC}));
    Bytes out;
    EXPECT_EQ(0u, read(1, out, always));
    EXPECT_EQ((Bytes{0x01}), out) << "bits above the 29 of an extended identifier are not compared";
}

TEST_F(PortAdapterCanTest, ReadTimesOutWhenOnlyOtherIdentifiersArrive)
{
    for (int i = 0; i < 3; ++i)
        fake->deliver(FakeCanPort::frame(0x100, orvo::CanMsgStandard, {1}));
    Bytes out;
    const auto start = Clock::now();
    EXPECT_EQ(0x4002000u, read(4, out, always));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(out.empty());
    for (std::uint32_t w : fake->waits)
    {
        EXPECT_GE(w, 1u);
        EXPECT_LE(w, 40u);
    }
}

TEST_F(PortAdapterCanTest, ReadEndsAtTheTimeOutOnABusBusyWithOtherIdentifiers)
{
    fake->otherTraffic = 5000;
    Bytes out;
    EXPECT_EQ(0x4002000u, read(1, out, always));
    EXPECT_GT(fake->otherTraffic, 0) << "ended by the time-out, not by the traffic";
}

TEST_F(PortAdapterCanTest, ReadStopsWhenTheCheckerSaysSo)
{
    fake->deliver(rxFrame({1, 2}));
    fake->deliver(rxFrame({3, 4}));
    CountdownChecker checker(1);
    Bytes out;
    EXPECT_EQ(0u, read(4, out, checker));
    EXPECT_EQ((Bytes{1, 2}), out);
}

TEST_F(PortAdapterCanTest, ReadFailureIsTranslatedAndFlushes)
{
    fake->deliver(rxFrame({1}));
    fake->deliverStatus(orvo::CanBusOff);
    Bytes out;
    EXPECT_EQ(0x4000800u, read(3, out, always));
    EXPECT_EQ((Bytes{1}), out);
    EXPECT_EQ(1, fake->flushes);

    fake->deliverStatus(orvo::CanNoDriver);
    EXPECT_EQ(0x4000002u, read(1, out, always));
}

TEST_F(PortAdapterCanTest, PurgeDropsStoredBytesAndFlushes)
{
    fake->deliver(rxFrame({1, 2, 3, 4}));
    Bytes out;
    ASSERT_EQ(0u, read(1, out, always));
    adapter.purge();
    EXPECT_EQ(1, fake->flushes);
    EXPECT_EQ(0x4002000u, read(1, out, always));
    adapter.purgeAndDrain(500, true, always);
    EXPECT_EQ(2, fake->flushes);
}

TEST_F(PortAdapterCanTest, OpenTracesIdentifiersAndRate)
{
    auto sink = std::make_shared<orvo::test::RecordingSink>();
    adapter.setCaptureSink(sink);
    ASSERT_EQ(0u, adapter.open());
    EXPECT_EQ(500000u, fake->openedAt);
    EXPECT_EQ((std::vector<std::string>{"RX: 7000, TX: 7001", "Rate: 500000"}), sink->textRecords());
    EXPECT_TRUE(adapter.isAvailable());
    fake->busOk = false;
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_EQ(0u, adapter.close());
    EXPECT_FALSE(fake->isOpen());
}

TEST_F(PortAdapterCanTest, OpenFailuresAreTranslated)
{
    struct Case
    {
        const char* name;
        std::uint32_t status;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"caution only succeeds", orvo::CanCaution, 0},
        {"no driver", orvo::CanNoDriver, 2},
        {"bind failed", orvo::CanBindFailed, 0x10000804},
        {"initialize", orvo::CanInitialize, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fake->openStatus = c.status;
        EXPECT_EQ(c.expected, adapter.reopen());
    }
}

TEST_F(PortAdapterCanTest, AnswersTheQueriesOfACanLink)
{
    EXPECT_FALSE(adapter.usesSmallBlocks());
    EXPECT_FALSE(adapter.isPacketLink());
    EXPECT_FALSE(adapter.isHidLink());
    EXPECT_EQ(0u, adapter.reportLength());
    adapter.setBaudRate(9600);
    EXPECT_EQ(0u, adapter.baudRate());
    EXPECT_EQ(orvo::String("PCAN"), adapter.getNamePrefix());
    EXPECT_EQ(6, adapter.portType());
    EXPECT_EQ(8u, adapter.packetSize());
    EXPECT_EQ(10, fake->protocolTag);
    adapter.setProtocolTag(19);
    EXPECT_EQ(19, fake->protocolTag);
    EXPECT_EQ(40u, adapter.timeout());
}

TEST(PortAdapterCan, GonePortGivesInvalidPortNeverACrash)
{
    orvo::RefCountedGuardedPtr<orvo::CanPort> none;
    orvocom::comms::PortAdapterCan adapter(none, 500000, kRx, kTx);
    orvo::PortCanRunCheckerAlways always;
    std::uint8_t buf[2] = {};
    unsigned n = 9;
    EXPECT_EQ(2u, adapter.open());
    EXPECT_EQ(0x4000002u, adapter.read(buf, 2, &n, always));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(0x2000002u, adapter.write(buf, 2, &n));
    EXPECT_FALSE(adapter.isAvailable());
    adapter.purge();
    adapter.setProtocolTag(19);
    EXPECT_EQ(0u, adapter.close());
}

TEST(PortAdapterCan, DestructorClosesTheCanPort)
{
    auto* fake = new FakeCanPort;
    orvo::RefCountedGuardedPtr<orvo::CanPort> holder(fake);
    {
        orvocom::comms::PortAdapterCan adapter(holder, 250000, kRx, kTx);
        ASSERT_EQ(0u, adapter.open());
    }
    EXPECT_FALSE(fake->isOpen());
    EXPECT_EQ(1, fake->closes);
}

TEST(CanPortFactory, MakesAnAdapterOnlyOverALivePort)
{
    auto* fake = new FakeCanPort;
    orvo::RefCountedGuardedPtr<orvo::CanPort> holder(fake);
    orvocom::comms::CanPortSettings can;
    EXPECT_EQ(500000u, can.bitRate);
    EXPECT_EQ(0x20001B58u, can.rxId.value());
    EXPECT_EQ(0x20001B59u, can.txId.value());
    can.bitRate = 1000000;

    auto live = std::make_shared<orvocom::comms::CanPortFactory>(orvocom::CommsSettings(), [&] { return holder; }, can);
    std::unique_ptr<orvocom::comms::Port> port = live->createPort();
    ASSERT_NE(nullptr, dynamic_cast<orvocom::comms::PortAdapterCan*>(port.get()));
    EXPECT_EQ(0u, port->open());
    EXPECT_EQ(1000000u, fake->openedAt);

    auto none = std::make_shared<orvocom::comms::CanPortFactory>(
        orvocom::CommsSettings(), [] { return orvo::RefCountedGuardedPtr<orvo::CanPort>(); }, can);
    EXPECT_EQ(nullptr, none->createPort());
    auto noMaker = std::make_shared<orvocom::comms::CanPortFactory>(orvocom::CommsSettings(), nullptr, can);
    EXPECT_EQ(nullptr, noMaker->createPort());
}

} // namespace
