#include "orvocom/comms/orvocom_orvethernetport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <any>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

#include "orvo/orvo_orvcap_sink.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_gpsbeaconstartline.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_orvethernetasync.h"
#include "orvocom/comms/orvocom_orvethernetportcoprofirmwareostream.h"
#include "orvocom/comms/orvocom_orvethernetportlogandsetupistream.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetportfactory.h"
#include "orvocom/comms/orvocom_portadapterorvethernet.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom_test_ecuresponder.h"

namespace {

using orvocom::OrvEthernetPort;
using orvocom::test::Bytes;
using orvocom::test::Datagram;
using orvocom::test::EcuResponder;
using orvocom::test::replyTo;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kTimedOut = orvocom::comms::PortReading | orvocom::comms::PortTimeout;

orvocom::OrvEthernetTimings fastTimings()
{
    orvocom::OrvEthernetTimings t;
    t.helloWaitMs = 20;
    t.sendWaitMs = 1000;
    t.writeFailurePauseMs = 100;
    t.slowCommandTimeoutMs = 300;
    return t;
}

class OrvEthernetPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
        sink = std::make_shared<orvo::test::RecordingSink>();
    }

    void openPort(const orvocom::OrvEthernetTimings& timings = fastTimings())
    {
        port = new OrvEthernetPort("127.0.0.1", ecu.port(), timings);
        port->setCaptureSink(sink);
        ASSERT_EQ(0u, port->open());
    }

    /// One request and the read of its reply.
    std::uint32_t roundTrip(const Bytes& request, Bytes& reply)
    {
        port->setExpectedReplyLength(unsigned(request.size()));
        unsigned sent = 0;
        if (const std::uint32_t r = port->write(request.data(), unsigned(request.size()), &sent))
            return r;
        EXPECT_EQ(request.size(), sent);
        reply.assign(64, 0);
        unsigned got = 0;
        const std::uint32_t r = port->read(reply.data(), unsigned(reply.size()), &got);
        reply.resize(r == 0 ? got : 0);
        return r;
    }

    Datagram lastReceived()
    {
        const auto all = ecu.received();
        return all.back();
    }

    EcuResponder ecu;
    std::shared_ptr<orvo::test::RecordingSink> sink;
    orvo::RefCountedGuardedPtr<OrvEthernetPort> port;
};

TEST_F(OrvEthernetPortTest, HandshakeThenSequencedRequestsAreAnswered)
{
    openPort();
    ASSERT_TRUE(ecu.waitForCount(1));
    const Datagram hello = ecu.received()[0];
    EXPECT_EQ(0xFE, hello.header.type);
    EXPECT_EQ(0u, hello.header.sequence);
    EXPECT_EQ(0, hello.header.replyLength);
    EXPECT_EQ(orvocom::OrvEthernetDatagram::checksum(hello.raw.data()), hello.header.check);
    EXPECT_EQ(8u, hello.raw.size());
    EXPECT_FALSE(port->connection()->helloPending());

    for (std::uint32_t i = 1; i <= 20; ++i)
    {
        SCOPED_TRACE(i);
        const Bytes request{0x10, std::uint8_t(i), 0x30};
        Bytes reply;
        ASSERT_EQ(0u, roundTrip(request, reply));
        EXPECT_EQ((Bytes{0x30, std::uint8_t(i), 0x10}), reply);
        const Datagram sent = lastReceived();
        EXPECT_EQ(0xFF, sent.header.type);
        EXPECT_EQ(i, sent.header.sequence);
        EXPECT_EQ(3, sent.header.replyLength);
        EXPECT_EQ(request, sent.payload);
    }
    const auto info = sink->texts(orvo::orvcap::RecordKind::Information);
    ASSERT_EQ(1u, info.size());
    EXPECT_EQ("Ethernet ECU Connection is using local port: " + std::to_string(port->connection()->localPort()),
              info[0]);
    EXPECT_EQ(20u, sink->texts(orvo::orvcap::RecordKind::Transmitted).size());
    EXPECT_EQ(20u, sink->texts(orvo::orvcap::RecordKind::Received).size());
}

TEST_F(OrvEthernetPortTest, LostReplyTimesOutAndItsLateArrivalLengthensLaterReads)
{
    // Each read waits 100 ms at first.
    struct Case
    {
        const char* name;
        unsigned timeout;
        std::int32_t adjust;
        std::int32_t afterLateReply;
    };
    const Case cases[] = {
        {"grows by 10", 190, -90, -80},
        {"far below zero jumps to -290", 700, -400, -290},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        openPort();
        port->setReadTimeout(c.timeout);
        port->setTimeoutAdjust(c.adjust);
        ecu.setHandler([](const Datagram& d) {
            return d.isHello() || d.payload[0] != 1 ? EcuResponder::reverseEcho(d) : std::vector<Bytes>{};
        });
        Bytes reply;
        unsigned untouched = 77;
        port->write("\x01", 1, nullptr);
        EXPECT_EQ(kTimedOut, port->read(reply.data(), 0, &untouched));
        EXPECT_EQ(77u, untouched);

        // The lost request's answer arrives during the next request.
        const Datagram lost = lastReceived();
        ecu.send(replyTo(lost, {0xEE}));
        ASSERT_EQ(0u, roundTrip({2, 3}, reply));
        EXPECT_EQ((Bytes{3, 2}), reply);
        EXPECT_EQ(1u, port->connection()->staleCount());
        EXPECT_EQ(c.adjust, port->timeoutAdjust());
        ASSERT_EQ(0u, roundTrip({4}, reply));
        EXPECT_EQ(c.afterLateReply, port->timeoutAdjust());
        ecu.setHandler(EcuResponder::reverseEcho);
        port->close();
    }
}

TEST_F(OrvEthernetPortTest, DuplicatedReplyIsDroppedAsStaleWithoutLengtheningReads)
{
    openPort();
    ecu.setHandler([](const Datagram& d) {
        auto replies = EcuResponder::reverseEcho(d);
        if (!d.isHello())
            replies.push_back(replies.front());
        return replies;
    });
    Bytes reply;
    ASSERT_EQ(0u, roundTrip({1, 2}, reply));
    EXPECT_EQ((Bytes{2, 1}), reply);
    ASSERT_EQ(0u, roundTrip({3, 4}, reply));
    EXPECT_EQ((Bytes{4, 3}), reply);
    EXPECT_EQ(1u, port->connection()->staleCount());
    EXPECT_EQ(0u, port->connection()->lateCount());
    EXPECT_EQ(0, port->timeoutAdjust());
}

TEST_F(OrvEthernetPortTest, DamagedOrForeignRepliesRestartTheHelloStaleOnesDoNot)
{
    struct Case
    {
        const char* name;
        std::function<Bytes(const Datagram&)> reply;
        bool restarts;
        std::uint32_t malformed;
    };
    const auto withSequence = [](std::uint32_t delta) {
        return [delta](const Datagram& d) {
            Datagram shifted = d;
            shifted.header.sequence += delta;
            return replyTo(shifted, {9});
        };
    };
    const Case cases[] = {
        {"wrong checksum",
         [](const Datagram& d) {
             Bytes b = replyTo(d, {9});
             b[7] ^= 0x55;
             return b;
         },
         true, 1},
        {"sequence 0x1000000 away", withSequence(0x1000000), true, 1},
        {"not a reply", [](const Datagram& d) { return replyTo(d, {9}, 0x7F); }, true, 1},
        {"three below is stale", withSequence(std::uint32_t(-3)), false, 0},
        {"shorter than a header", [](const Datagram&) { return Bytes{0xFF, 1, 2}; }, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        openPort();
        Bytes reply;
        for (std::uint8_t i = 0; i < 2; ++i)
            ASSERT_EQ(0u, roundTrip({i}, reply)); // the current sequence is then 3 or more
        bool first = true;
        ecu.setHandler([&](const Datagram& d) {
            if (d.isHello() || !first)
                return EcuResponder::reverseEcho(d);
            first = false;
            return std::vector<Bytes>{c.reply(d)};
        });
        const std::size_t before = ecu.received().size();
        EXPECT_EQ(kTimedOut, roundTrip({5}, reply));
        const auto all = ecu.received();
        if (c.restarts)
        {
            ASSERT_EQ(before + 2, all.size());
            EXPECT_TRUE(all.back().isHello());
            EXPECT_EQ(1003u, all.back().header.sequence);
        }
        else
            EXPECT_EQ(before + 1, all.size());
        EXPECT_FALSE(port->connection()->helloPending());
        EXPECT_EQ(c.malformed, port->connection()->malformedCount());
        EXPECT_EQ(1 - c.malformed, port->connection()->staleCount());
        ASSERT_EQ(0u, roundTrip({6, 7}, reply));
        EXPECT_EQ((Bytes{7, 6}), reply);
        EXPECT_EQ(c.restarts ? 1004u : 4u, lastReceived().header.sequence);
        ecu.setHandler(EcuResponder::reverseEcho);
        port->close();
    }
}

TEST_F(OrvEthernetPortTest, UnansweredHelloOpensAndTheFirstReplySaysHelloAgain)
{
    auto timings = fastTimings();
    timings.helloWaitMs = 3;
    bool answerHello = false;
    ecu.setHandler([&](const Datagram& d) {
        if (d.isHello() && !answerHello)
        {
            answerHello = true;
            return std::vector<Bytes>{};
        }
        return EcuResponder::reverseEcho(d);
    });
    openPort(timings);
    EXPECT_TRUE(port->connection()->helloPending());
    Bytes reply;
    ASSERT_EQ(0u, roundTrip({1, 2}, reply));
    EXPECT_EQ((Bytes{2, 1}), reply);
    EXPECT_FALSE(port->connection()->helloPending());
    const auto all = ecu.received();
    ASSERT_EQ(3u, all.size());
    EXPECT_TRUE(all[2].isHello());
    EXPECT_EQ(1001u, all[2].header.sequence);
}

TEST_F(OrvEthernetPortTest, ReadWaitFollowsTheTimeOutAboveThreeHundredLessTwoHundred)
{
    openPort();
    ecu.setHandler([](const Datagram& d) {
        return d.isHello() ? EcuResponder::reverseEcho(d) : std::vector<Bytes>{};
    });
    struct Case
    {
        unsigned timeout;
        std::int32_t adjust;
        unsigned wait;
    };
    const Case cases[] = {
        {300, 0, 300}, {301, 0, 101}, {500, -250, 50}, {100, -100, 1}, {100, -500, 1}, {500, 6000, 5300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.timeout) + " " + std::to_string(c.adjust));
        port->setReadTimeout(c.timeout);
        port->setTimeoutAdjust(c.adjust);
        EXPECT_EQ(c.wait, port->readWaitMs());
    }
    // The read does wait that long; how much longer a loaded machine takes is not the point.
    port->setReadTimeout(500);
    port->setTimeoutAdjust(-250);
    Bytes buffer(4);
    port->write("\x01", 1, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(kTimedOut, port->read(buffer.data(), 4, nullptr));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    port->setTimeoutAdjust(6000);
    ecu.setHandler(EcuResponder::reverseEcho);
    Bytes reply;
    ASSERT_EQ(0u, roundTrip({1}, reply));
    EXPECT_EQ(5000, port->timeoutAdjust());
}

TEST_F(OrvEthernetPortTest, SendFailuresTraceOnceAndSlowDownTheRest)
{
    auto timings = fastTimings();
    timings.helloWaitMs = 1;
    port = new OrvEthernetPort("127.0.0.1", 0, timings);
    port->setCaptureSink(sink);
    EXPECT_EQ(0u, port->open()); // the hello cannot be sent, yet the link exists
    unsigned count = 5;
    const auto start = Clock::now();
    EXPECT_EQ(std::uint32_t(orvocom::EcuErrorWriteFailed), port->write("ab", 2, &count));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(timings.writeFailurePauseMs));
    EXPECT_EQ(5u, count);
    const auto errors = sink->texts(orvo::orvcap::RecordKind::Error);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].rfind("Socket write failure (", 0)) << errors[0];
    EXPECT_EQ(1u, sink->texts(orvo::orvcap::RecordKind::TransmitFailed).size());
}

TEST_F(OrvEthernetPortTest, UnresolvableHostFailsTheOpenWithInvalidPort)
{
    port = new OrvEthernetPort("::1", ecu.port(), fastTimings());
    port->setCaptureSink(sink);
    EXPECT_EQ(2u, port->open());
    EXPECT_EQ(nullptr, port->connection());
    EXPECT_EQ((std::vector<std::string>{"Unable to resolve ECU host"}), sink->texts(orvo::orvcap::RecordKind::Error));
    EXPECT_EQ(2u, port->read(nullptr, 0, nullptr));
    EXPECT_EQ(2u, port->write("a", 1, nullptr));
}

// An ECU holding files of 10 bytes in blocks of 4, as the link commands reach them.
std::vector<Bytes> fileEcu(const Datagram& d, std::uint8_t status)
{
    if (d.isHello() || d.header.type != 0xFB)
        return EcuResponder::reverseEcho(d);
    const Bytes& p = d.payload;
    switch (p[0])
    {
    case OrvEthernetPort::CommandQueryFile: return {replyTo(d, {10, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(p[1] == 9 ? 0x01 : 4), std::uint8_t(p[1] == 9 ? 0x08 : 0), 0, 0})};
    case OrvEthernetPort::CommandReadBlock: return {replyTo(d, {p[5], std::uint8_t(p[5] + 1)})};
    case OrvEthernetPort::CommandBeginWrite: return {replyTo(d, {0, std::uint8_t(status == 0 ? 0x02 : 0x10), 0, 0})};
    case OrvEthernetPort::CommandWriteBlock:
        return {status == 4 ? replyTo(d, {0, 0, 0, 0}) : replyTo(d, {0, 0, 0, 0, status})};
    case OrvEthernetPort::CommandStreamBlocks:
    {
        std::vector<Bytes> out;
        for (std::uint8_t i = 0; i < p[6]; ++i)
            out.push_back(replyTo(d, {std::uint8_t(p[2] + i), 0, 0, 0, 0xB0}));
        return out;
    }
    default: return {replyTo(d, {status})};
    }
}

TEST_F(OrvEthernetPortTest, LinkCommandsCarryTheirArgumentsAndMapTheAnswers)
{
    openPort();
    std::uint8_t status = 0;
    ecu.setHandler([&](const Datagram& d) { return fileEcu(d, status); });

    std::uint64_t size = 0;
    std::uint32_t blockSize = 0;
    EXPECT_EQ(0u, port->queryFile(3, &size, &blockSize));
    EXPECT_EQ(10u, size);
    EXPECT_EQ(4u, blockSize);
    EXPECT_EQ((Bytes{0, 3}), lastReceived().payload);
    EXPECT_EQ(12, lastReceived().header.replyLength);
    EXPECT_EQ(std::uint32_t(orvocom::EcuErrorInvalidResponse), port->queryFile(9, &size, &blockSize));

    Bytes block(4);
    unsigned got = 0;
    EXPECT_EQ(0u, port->readBlock(3, 0x0201, block.data(), 4, &got));
    EXPECT_EQ(2u, got);
    EXPECT_EQ((Bytes{1, 3, 1, 2, 0, 0}), lastReceived().payload);
    EXPECT_EQ(4, lastReceived().header.replyLength);

    struct Case
    {
        std::uint8_t status;
        std::uint32_t writeBlock, endWrite, programSerial, gps;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 28, 28, 29, 17},
        {2, 18, 28, 30, 0x10000000},
        {4, 28, 28, 0x10000000, 0x10000000}, // a write-block answer one byte short
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.status));
        status = c.status;
        EXPECT_EQ(c.writeBlock, port->writeBlock(5, 1, "xyz", 3));
        EXPECT_EQ((Bytes{4, 5, 1, 0, 0, 0, 'x', 'y', 'z'}), lastReceived().payload);
        EXPECT_EQ(c.endWrite, port->endWrite(5, true));
        EXPECT_EQ((Bytes{5, 5, 1}), lastReceived().payload);
        EXPECT_EQ(c.programSerial, port->programSerial(0x01020304));
        EXPECT_EQ((Bytes{6, 4, 3, 2, 1}), lastReceived().payload);
        orvocom::GpsBeaconStartLine line;
        line.startLongitude = 1.0 * M_PI / 180.0;
        line.startLatitude = -2.5 * M_PI / 180.0;
        line.endLongitude = 0.0000001 * M_PI / 180.0;
        line.heading = -90.05 * M_PI / 180.0;
        EXPECT_EQ(c.gps, port->programGpsStartLine(line));
        const Bytes gps = lastReceived().payload;
        ASSERT_EQ(19u, gps.size());
        std::int32_t angles[4];
        std::int16_t heading;
        std::memcpy(angles, gps.data() + 1, 16);
        std::memcpy(&heading, gps.data() + 17, 2);
        EXPECT_EQ(10000000, angles[0]);
        EXPECT_EQ(1, angles[1]);
        EXPECT_EQ(-25000000, angles[2]);
        EXPECT_EQ(0, angles[3]);
        EXPECT_EQ(-900, heading);
    }
    status = 3;
    std::uint32_t code = 0;
    EXPECT_EQ(std::uint32_t(orvocom::EcuErrorOperationFailed), port->eraseFile(6, &code));
    EXPECT_EQ(3u, code);

    status = 0;
    blockSize = 0;
    EXPECT_EQ(0u, port->beginWrite(8, 0x0102030405060708ull, &blockSize));
    EXPECT_EQ(512u, blockSize);
    EXPECT_EQ((Bytes{3, 8, 8, 7, 6, 5, 4, 3, 2, 1}), lastReceived().payload);
    status = 1;
    EXPECT_EQ(std::uint32_t(orvocom::EcuErrorInvalidResponse), port->beginWrite(8, 1, &blockSize));

    // An ECU that does not answer is not taken for one that accepted.
    ecu.setHandler([](const Datagram& d) { return d.isHello() ? EcuResponder::reverseEcho(d) : std::vector<Bytes>{}; });
    EXPECT_EQ(kTimedOut, port->programSerial(1));
    EXPECT_EQ(kTimedOut, port->endWrite(5, false));
}

TEST_F(OrvEthernetPortTest, StreamedBlocksArriveOnePerRead)
{
    openPort();
    ecu.setHandler([](const Datagram& d) { return fileEcu(d, 0); });
    ASSERT_EQ(0u, port->requestBlocks(1, 7, 3, 1));
    ASSERT_TRUE(ecu.waitForCount(2));
    EXPECT_EQ((Bytes{7, 1, 7, 0, 0, 0, 3, 0}), lastReceived().payload);
    EXPECT_EQ(5, lastReceived().header.replyLength);
    for (std::uint8_t i = 0; i < 3; ++i)
    {
        Bytes block(5);
        unsigned got = 0;
        ASSERT_EQ(0u, port->read(block.data(), 5, &got));
        EXPECT_EQ((Bytes{std::uint8_t(7 + i), 0, 0, 0, 0xB0}), block);
    }
}

TEST_F(OrvEthernetPortTest, AddressChangeStartsOneThousandFurtherOnAndPlainReopenDoesNot)
{
    EcuResponder other;
    orvocom::OrvEthernetSettings settings;
    settings.port = ecu.port();
    orvocom::PortAdapterOrvEthernet adapter(settings, fastTimings());
    ASSERT_EQ(0u, adapter.open());
    EXPECT_TRUE(adapter.isAvailable());
    std::vector<std::uint8_t> reply;
    orvo::PortCanRunCheckerAlways always;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(0u, adapter.writeAll({1, 2, 3}));
        reply.clear();
        ASSERT_EQ(0u, adapter.readAppend(reply, 8, always));
        EXPECT_EQ((std::vector<std::uint8_t>{3, 2, 1}), reply);
    }
    ASSERT_EQ(0u, adapter.setAddress("127.0.0.1", ecu.port()));
    EXPECT_EQ(0u, lastReceived().header.sequence); // same address: reconnected, same base
    ASSERT_EQ(0u, adapter.writeAll({1}));
    ASSERT_EQ(0u, adapter.setAddress("127.0.0.1", other.port()));
    ASSERT_TRUE(other.waitForCount(1));
    EXPECT_TRUE(other.received()[0].isHello());
    EXPECT_EQ(1001u, other.received()[0].header.sequence);
    std::string host;
    std::uint16_t portNumber = 0;
    EXPECT_TRUE(adapter.getAddress(&host, &portNumber));
    EXPECT_EQ(other.port(), portNumber);

    adapter.setTimeout(80);
    EXPECT_EQ(100u, adapter.timeout());
    adapter.setTimeout(500);
    EXPECT_EQ(500u, adapter.timeout());
    EXPECT_EQ(0u, adapter.close());
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_EQ(2u, adapter.writeAll({1}));
}

TEST_F(OrvEthernetPortTest, TheBeaconCommandCarriesItsStartLineOrNothing)
{
    ecu.setHandler([](const Datagram& d) { return fileEcu(d, 0); });
    orvocom::OrvEthernetSettings settings;
    settings.port = ecu.port();
    orvocom::PortAdapterOrvEthernet adapter(settings, fastTimings());
    ASSERT_EQ(0u, adapter.open());
    orvo::PortCanRunCheckerAlways always;

    orvocom::Operation beacon;
    beacon.command.kind = orvocom::comms::CommandGpsBeacon;
    orvocom::GpsBeaconStartLine line;
    line.heading = M_PI / 2;
    beacon.command.extra = line;
    EXPECT_EQ(0u, adapter.executeSpecial(beacon, always));
    const Bytes sent = lastReceived().payload;
    ASSERT_EQ(19u, sent.size());
    EXPECT_EQ(OrvEthernetPort::CommandProgramGpsStartLine, sent[0]);
    std::int16_t heading = 0;
    std::memcpy(&heading, sent.data() + 17, 2);
    EXPECT_EQ(900, heading);

    const std::size_t before = ecu.received().size();
    orvocom::Operation wrong = beacon;
    wrong.command.extra = std::uint64_t(5); // the form of the value commands
    EXPECT_THROW(adapter.executeSpecial(wrong, always), std::bad_any_cast);
    wrong.command.extra.reset();
    EXPECT_THROW(adapter.executeSpecial(wrong, always), std::bad_any_cast);
    EXPECT_EQ(before, ecu.received().size()) << "nothing sent";

    orvocom::Operation other;
    other.command.kind = orvocom::comms::CommandPortExchange;
    EXPECT_EQ(1u, adapter.executeSpecial(other, always)) << "not the link's";
}

TEST_F(OrvEthernetPortTest, LinkNeverSharesItsPortWithASocketThatAllowsReuse)
{
    // Other programs' sockets that allow address reuse: were the link to allow it too, the kernel
    // could give it one of their ports and each would take the other's replies. Holding 500 of
    // them, 200 opens meet one with near certainty if sharing is possible.
    struct Sockets
    {
        std::vector<int> fds;
        ~Sockets()
        {
            for (const int s : fds)
                ::close(s);
        }
    } others;
    std::set<std::uint16_t> taken;
    for (int i = 0; i < 500; ++i)
    {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(s, 0);
        others.fds.push_back(s);
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        taken.insert(ntohs(a.sin_port));
    }
    openPort();
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(0u, port->open());
        ASSERT_EQ(0u, taken.count(port->connection()->localPort())) << port->connection()->localPort();
    }
    port->close();
}

} // namespace

namespace {

TEST(OrvEthernetPortFactory, MakesClosedAdaptersOverItsSettingsAndNativeEngines)
{
    orvocom::OrvEthernetSettings ethernet;
    ethernet.host = "10.1.2.3";
    ethernet.port = 4000;
    ethernet.timeoutAdjust = 25;
    ethernet.serial = 77;
    auto factory = std::make_shared<orvocom::OrvEthernetPortFactory>(orvocom::CommsSettings(), ethernet);
    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    auto* adapter = dynamic_cast<orvocom::PortAdapterOrvEthernet*>(port.get());
    ASSERT_NE(nullptr, adapter);
    EXPECT_FALSE(adapter->isAvailable());
    std::string host;
    std::uint16_t number = 0;
    EXPECT_TRUE(adapter->getAddress(&host, &number));
    EXPECT_EQ("10.1.2.3", host);
    EXPECT_EQ(4000, number);
    EXPECT_EQ(25, adapter->port()->timeoutAdjust());
    EXPECT_EQ(77u, adapter->serial());
    EXPECT_EQ(10, adapter->port()->protocolTag);
    EXPECT_NE(port.get(), factory->createPort().get());

    std::unique_ptr<orvocom::Comms> engine = factory->createComms(orvocom::CommsParameters{});
    auto* native = dynamic_cast<orvocom::comms::OrvoComms*>(engine.get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(factory.get(), native->factory().get());
}

} // namespace

namespace {

// Every readable and writable kind gets its own stream class; the rest get none.
TEST(PortAdapterOrvEthernet, HandsOutTheStreamOfEachFileKind)
{
    orvocom::PortAdapterOrvEthernet adapter{orvocom::OrvEthernetSettings()};
    for (int kind = 0; kind <= 15; ++kind)
    {
        SCOPED_TRACE(kind);
        const orvo::RCPtr<orvocom::comms::PortCustomFileIStream> reader = adapter.openFileReader(kind);
        EXPECT_EQ(adapter.canReadFile(kind), reader.get() != nullptr);
        if (reader)
        {
            const bool combined = dynamic_cast<orvocom::OrvEthernetPortLogAndSetupIStream*>(reader.get()) != nullptr;
            EXPECT_EQ(kind == orvocom::comms::FileLog, combined);
            EXPECT_EQ(kind == orvocom::comms::FileLog, reader->isLogFile());
        }
        const orvo::RCPtr<orvocom::comms::PortCustomFileOStream> writer = adapter.openFileWriter(kind);
        EXPECT_EQ(adapter.canWriteFile(kind), writer.get() != nullptr);
        if (writer)
        {
            const bool firmware = dynamic_cast<orvocom::OrvEthernetPortCoProFirmwareOStream*>(writer.get()) != nullptr;
            EXPECT_EQ(kind == orvocom::comms::FileFirmware, firmware);
        }
    }
}

} // namespace
