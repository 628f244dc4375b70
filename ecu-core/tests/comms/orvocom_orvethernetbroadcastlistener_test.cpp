#include "orvocom/comms/orvocom_orvethernetbroadcastlistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../externals/orvo/orvo/tests/orvo_test_eventloop.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenerthread.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom_test_ecuresponder.h"

namespace {

using orvocom::OrvEthernetBroadcast;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t fakeNow = 0;
std::uint32_t fakeTick()
{
    return fakeNow;
}
const orvo::ClockSource& fakeClock()
{
    static const orvo::ClockSource source{&fakeTick, orvo::ClockSource::system().counter,
                                          orvo::ClockSource::system().frequency,
                                          orvo::ClockSource::system().timeOfDayUs};
    return source;
}

Bytes announcementBytes(const char (&name)[9], const char (&version)[6], std::uint32_t serial,
                        std::size_t length = 30)
{
    Bytes b(length, 0);
    std::memcpy(b.data(), "ORVOCOM", 7);
    std::memcpy(b.data() + 7, name, 8);
    std::memcpy(b.data() + 15, version, 5);
    b[20] = 0x5A;
    for (int i = 0; i < 4; ++i)
        b[21 + i] = std::uint8_t(serial >> (8 * i));
    const std::uint8_t ip[4] = {0x02, 0x01, 0xA8, 0xC0};
    std::memcpy(b.data() + 25, ip, 4);
    return b;
}

OrvEthernetBroadcast announcement(const char (&name)[9], const char (&version)[6], std::uint32_t serial,
                                  std::uint32_t tick)
{
    const Bytes b = announcementBytes(name, version, serial);
    return *OrvEthernetBroadcast::parse(b.data(), b.size(), "10.0.0.7", 37372, tick);
}

TEST(OrvEthernetBroadcast, ParsesTheFieldsOfAnAcceptedDatagram)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool accepted;
    };
    Bytes wrongMagic = announcementBytes("M1RACE\0\0", "01.02", 7);
    wrongMagic[6] = 'X';
    const Case cases[] = {
        {"29 bytes", announcementBytes("M1RACE\0\0", "01.02", 7, 29), false},
        {"30 bytes", announcementBytes("M1RACE\0\0", "01.02", 7, 30), true},
        {"256 bytes", announcementBytes("M1RACE\0\0", "01.02", 7, 256), true},
        {"other magic", wrongMagic, false},
        {"empty", Bytes(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto b = OrvEthernetBroadcast::parse(c.bytes.data(), c.bytes.size(), "10.0.0.7", 4000, 99);
        ASSERT_EQ(c.accepted, b.has_value());
        if (!b)
            continue;
        EXPECT_EQ(std::string("M1RACE\0\0", 8), b->name);
        EXPECT_EQ("01.02", b->version);
        EXPECT_EQ(0x5A, b->extraByte);
        EXPECT_EQ(7u, b->serial);
        EXPECT_EQ(orvo::String("192.168.1.2"), b->deviceIpText());
        EXPECT_EQ(4000, b->fromPort);
        EXPECT_EQ(99u, b->receivedTick);
    }
    // Zero bytes in the name count: only the same eight bytes are equal.
    EXPECT_EQ(announcement("M1RACE\0\0", "01.02", 7, 1), announcement("M1RACE\0\0", "01.02", 7, 2));
    EXPECT_FALSE(announcement("M1RACE\0\0", "01.02", 7, 1) == announcement("M1RACE\0X", "01.02", 7, 1));
}

class OrvEthernetListenerTest : public orvo::test::EventLoopTest
{
protected:
    void SetUp() override
    {
        orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
        fakeNow = 100000;
        listener = std::make_unique<orvocom::OrvEthernetBroadcastListener>(fakeClock());
        for (auto* s : {&listener->appeared, &listener->received, &listener->changed, &listener->expired})
        {
            const char* tag = s == &listener->appeared   ? "appeared"
                              : s == &listener->received ? "received"
                              : s == &listener->changed  ? "changed"
                                                         : "expired";
            s->connect([this, tag](const OrvEthernetBroadcast& b) { events.push_back(tag + (":" + b.version)); });
        }
    }
    void TearDown() override
    {
        listener.reset();
        drainEvents();
    }

    void sendDatagram(const Bytes& bytes)
    {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(listener->service().thread().localPort());
        ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(s);
    }

    std::unique_ptr<orvocom::OrvEthernetBroadcastListener> listener;
    std::vector<std::string> events;
};

TEST_F(OrvEthernetListenerTest, RepeatedAnnouncementAppearsOnceAndStaysWhileRepeated)
{
    for (int i = 0; i < 30; ++i)
    {
        fakeNow += 1000;
        listener->handleAnnouncement(announcement("M1RACE\0\0", "01.02", 7, fakeNow));
    }
    ASSERT_EQ(1u, listener->announcements().size());
    EXPECT_EQ(fakeNow, listener->announcements()[0].receivedTick);
    EXPECT_EQ(fakeNow, listener->bySerial().at(7).receivedTick);
    const std::vector<std::string> first{"appeared:01.02", "received:01.02", "changed:01.02", "received:01.02"};
    EXPECT_EQ(first, std::vector<std::string>(events.begin(), events.begin() + 4));
    EXPECT_EQ(32u, events.size());
    EXPECT_FALSE(listener->expireOld());
}

TEST_F(OrvEthernetListenerTest, NewVersionAppearsAndChangesAndTheOldEntryExpires)
{
    listener->handleAnnouncement(announcement("M1RACE\0\0", "01.02", 7, fakeNow));
    fakeNow += 1000;
    listener->handleAnnouncement(announcement("M1RACE\0\0", "01.03", 7, fakeNow));
    EXPECT_EQ(2u, listener->announcements().size());
    EXPECT_EQ("01.03", listener->bySerial().at(7).version);
    events.clear();
    fakeNow += 14000; // the old entry is 15,000 ms old: not yet
    EXPECT_FALSE(listener->expireOld());
    fakeNow += 1;
    EXPECT_TRUE(listener->expireOld());
    EXPECT_EQ((std::vector<std::string>{"expired:01.02"}), events);
    ASSERT_EQ(1u, listener->announcements().size());
    EXPECT_EQ("01.03", listener->announcements()[0].version);
    listener->clear();
    EXPECT_TRUE(listener->announcements().empty());
    EXPECT_EQ("expired:01.03", events.back());
}

TEST_F(OrvEthernetListenerTest, SerialZeroNeverChangesAndWrappedTicksExpireOnlyWhenOld)
{
    fakeNow = 0xFFFFF000u;
    listener->handleAnnouncement(announcement("NOSERIAL", "00.01", 0, fakeNow));
    EXPECT_EQ((std::vector<std::string>{"appeared:00.01", "received:00.01"}), events);
    EXPECT_TRUE(listener->bySerial().empty());
    fakeNow = 0x1000; // wrapped: 8192 ms later
    EXPECT_FALSE(listener->expireOld());
    fakeNow = 0x3000; // 16384 ms later
    EXPECT_TRUE(listener->expireOld());

    // A counter a little behind the entry has not wrapped: the entry stays.
    fakeNow = 50000;
    listener->handleAnnouncement(announcement("NOSERIAL", "00.01", 0, 60000));
    EXPECT_FALSE(listener->expireOld());
}

TEST_F(OrvEthernetListenerTest, AnnouncementsOnTheWireReachTheListenerAndTheLink)
{
    sendDatagram(announcementBytes("M1RACE\0\0", "01.02", 0x01020304, 29)); // too short: ignored
    sendDatagram(announcementBytes("M1RACE\0\0", "01.02", 0x01020304));
    ASSERT_TRUE(runLoopUntil([&] { return !listener->announcements().empty(); }));
    const OrvEthernetBroadcast& b = listener->announcements()[0];
    EXPECT_EQ(0x01020304u, b.serial);
    EXPECT_EQ("127.0.0.1", b.fromAddress);
    EXPECT_NE(0, b.fromPort);
    EXPECT_EQ(1u, listener->service().thread().ignoredCount());
    EXPECT_TRUE(listener->service().announcementSeen());

    // A link that has heard nothing while announcements are seen says so with its time-outs.
    orvocom::test::EcuResponder silent;
    silent.setHandler([](const orvocom::test::Datagram&) { return std::vector<Bytes>{}; });
    orvocom::OrvEthernetTimings timings;
    timings.helloWaitMs = 1;
    timings.silentLinkMs = 0;
    orvo::RefCountedGuardedPtr<orvocom::OrvEthernetPort> port(
        new orvocom::OrvEthernetPort("127.0.0.1", silent.port(), timings));
    ASSERT_EQ(0u, port->open());
    port->setTimeoutAdjust(-99);
    std::uint8_t buffer[4];
    EXPECT_EQ(0x4012000u, port->read(buffer, 4, nullptr));
}

TEST_F(OrvEthernetListenerTest, EveryListenerHearsEveryAnnouncementAndLatePostsAreDropped)
{
    auto second = std::make_unique<orvocom::OrvEthernetBroadcastListener>();
    std::vector<std::uint32_t> heard;
    second->received.connect([&](const OrvEthernetBroadcast& b) { heard.push_back(b.serial); });
    sendDatagram(announcementBytes("M1RACE\0\0", "01.02", 11));
    sendDatagram(announcementBytes("M1RACE\0\0", "01.02", 12));
    ASSERT_TRUE(runLoopUntil([&] { return heard.size() == 2 && listener->bySerial().size() == 2; }));
    EXPECT_EQ((std::vector<std::uint32_t>{11, 12}), heard);

    std::vector<orvo::String> texts;
    second->text.connect([&](const orvo::String& t) { texts.push_back(t); });
    orvo::postSignal(second->service().thread().textSignal, orvo::String("relayed"));
    ASSERT_TRUE(runLoopUntil([&] { return !texts.empty(); }));
    EXPECT_EQ(orvo::String("relayed"), texts[0]);
    EXPECT_EQ(orvo::String("relayed"), second->service().lastText());

    // Posted, then the service goes with its last holder: the value is dropped.
    orvo::postSignal(second->service().thread().announcementSignal, announcement("LATE\0\0\0\0", "09.09", 99, 1));
    listener.reset();
    second.reset();
    orvocom::OrvEthernetBroadcastListener third; // over a new service
    std::vector<std::uint32_t> late;
    third.received.connect([&](const OrvEthernetBroadcast& b) { late.push_back(b.serial); });
    drainEvents();
    EXPECT_TRUE(late.empty());
}

TEST_F(OrvEthernetListenerTest, BindFailureIsReportedAndTheServiceStillRuns)
{
    listener.reset();
    drainEvents();
    // A port held without address reuse cannot be shared.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a));
    socklen_t len = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(ntohs(a.sin_port));

    orvocom::OrvEthernetBroadcastListener second;
    std::vector<orvo::String> texts;
    second.text.connect([&](const orvo::String& t) { texts.push_back(t); });
    ASSERT_TRUE(runLoopUntil([&] { return !texts.empty(); }));
    EXPECT_EQ(0u, texts[0].find("Orvocom ethernet listener bind error: ")) << texts[0];
    EXPECT_EQ(texts[0], second.service().lastText());
    EXPECT_EQ(0, second.service().thread().localPort());
    ::close(holder);
}

} // namespace
