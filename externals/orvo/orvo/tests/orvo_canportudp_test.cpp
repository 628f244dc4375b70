#include "orvo/orvo_canportudp.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "orvo/platform/udpsocket.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CanFrame;
using orvo::CanPortUDP;
using orvo::platform::UdpSocket;

constexpr std::uint32_t kLoopback = 0x7F000001u;

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

std::string datagram(std::initializer_list<int> body)
{
    return "oCAN" + bytes(body);
}

CanFrame frame(std::uint32_t id, orvo::CanMsgType type, std::initializer_list<std::uint8_t> data)
{
    CanFrame f;
    f.id = id;
    f.type = type;
    f.length = std::uint8_t(data.size());
    std::copy(data.begin(), data.end(), f.data);
    return f;
}

TEST(CanUdpDatagram, BuildsOneClassicRecord)
{
    const auto out = orvo::buildCanUdpDatagram(frame(0x123, orvo::CanMsgExtended, {0xAA, 0xBB}));
    EXPECT_EQ(std::string(out.begin(), out.end()),
              datagram({0, 1, 2, 6, 0, 0x23, 0x01, 0x00, 0x80, 0xAA, 0xBB}));
    const auto remote = orvo::buildCanUdpDatagram(frame(0x7FF, orvo::CanMsgRemote, {}));
    EXPECT_EQ(std::string(remote.begin(), remote.end()), datagram({0, 1, 2, 4, 0, 0xFF, 0x07, 0x00, 0x40}));
    CanFrame tooLong = frame(1, orvo::CanMsgStandard, {});
    tooLong.length = 9;
    EXPECT_TRUE(orvo::buildCanUdpDatagram(tooLong).empty());
}

TEST(CanUdpDatagram, Parsing)
{
    struct Case
    {
        const char* name;
        std::string data;
        bool ok;
        std::vector<std::pair<std::uint32_t, orvo::CanMsgType>> frames;
        int lastLength;
    };
    const Case cases[] = {
        {"extended frame", datagram({0, 1, 2, 6, 0, 0x23, 1, 0, 0x80, 0xAA, 0xBB}), true,
         {{0x123, orvo::CanMsgExtended}}, 2},
        {"unknown record skipped", datagram({0, 2, 5, 3, 0, 9, 9, 9, 2, 5, 0, 0x10, 0, 0, 0, 0x42}), true,
         {{0x10, orvo::CanMsgStandard}}, 1},
        {"remote wins over extended", datagram({0, 1, 2, 4, 0, 1, 0, 0, 0xC0}), true, {{1, orvo::CanMsgRemote}}, 0},
        {"bit 29 alone is no extended flag", datagram({0, 1, 2, 4, 0, 5, 0, 0, 0x20}), true,
         {{0x5, orvo::CanMsgStandard}}, 0},
        {"nine data bytes", datagram({0, 1, 2, 13, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), false, {}, 0},
        {"record shorter than its identifier", datagram({0, 1, 2, 3, 0, 1, 0, 0}), false, {}, 0},
        {"ends inside the second record", datagram({0, 2, 2, 5, 0, 7, 0, 0, 0, 1, 2, 5, 0, 8}), false,
         {{7, orvo::CanMsgStandard}}, 1},
        {"fewer records than announced", datagram({0, 2, 2, 4, 0, 7, 0, 0, 0}), false, {{7, orvo::CanMsgStandard}}, 0},
        {"version 1", datagram({1, 0}), false, {}, 0},
        {"wrong magic", "oCAn" + bytes({0, 0}), false, {}, 0},
        {"too short", "oCA", false, {}, 0},
        {"magic only", "oCAN", false, {}, 0},
        {"no records", datagram({0, 0}), true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<CanFrame> queue;
        EXPECT_EQ(orvo::parseCanUdpDatagram(c.data.data(), c.data.size(), queue), c.ok);
        ASSERT_EQ(queue.size(), c.frames.size());
        for (std::size_t i = 0; i < queue.size(); ++i) {
            EXPECT_EQ(queue[i].id, c.frames[i].first);
            EXPECT_EQ(queue[i].type, c.frames[i].second);
        }
        if (!queue.empty()) {
            EXPECT_EQ(queue.back().length, c.lastLength);
        }
    }

    std::string fd = datagram({0, 1, 3, 69, 0, 0x44, 0x33, 0x22, 0x81, 0x05});
    fd.append(64, '\x5A');
    std::deque<CanFrame> queue;
    ASSERT_TRUE(orvo::parseCanUdpDatagram(fd.data(), fd.size(), queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].id, 0x01223344u);
    EXPECT_EQ(queue[0].type, orvo::CanMsgExtended);
    EXPECT_EQ(queue[0].flags, 5);
    EXPECT_EQ(queue[0].length, 64);
    EXPECT_EQ(queue[0].data[63], 0x5A);
    fd[7] = 70; // 65 data bytes
    EXPECT_FALSE(orvo::parseCanUdpDatagram(fd.data(), fd.size(), queue));
}

// Two ports talk through a relay on loopback that loses and reorders datagrams.
class CanPortUdpLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(relay.open(), 0);
        ASSERT_EQ(relay.bind(0), 0);
        a = std::make_unique<CanPortUDP>("127.0.0.1", relay.localPort(), 0);
        b = std::make_unique<CanPortUDP>("", 0, 0);
        a->setCaptureSink(sinkA);
        ASSERT_EQ(a->open(500000), 0u);
        ASSERT_EQ(b->open(125000), 0u);
        ASSERT_NE(b->boundPort(), 0);
    }
    /// The next datagram the relay gets, with its sender.
    std::string relayReceive(std::uint32_t* from = nullptr, std::uint16_t* port = nullptr)
    {
        if (!relay.waitReadable(5000))
            return {};
        char buffer[2048];
        const long n = relay.receive(buffer, sizeof buffer, from, port);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }
    void relaySend(std::uint16_t port, const std::string& d)
    {
        ASSERT_EQ(relay.sendTo(kLoopback, port, d.data(), d.size()), 0);
    }

    UdpSocket relay;
    std::unique_ptr<CanPortUDP> a;
    std::unique_ptr<CanPortUDP> b;
    std::shared_ptr<orvo::test::RecordingSink> sinkA = std::make_shared<orvo::test::RecordingSink>();
};

TEST_F(CanPortUdpLoopback, ExchangeWithLossAndReordering)
{
    EXPECT_EQ(a->remoteAddress(), kLoopback);
    std::vector<std::string> sent;
    for (std::uint8_t i = 1; i <= 6; ++i) {
        ASSERT_EQ(a->writeFrame(frame(0x100 + i, orvo::CanMsgStandard, {i})), 0u);
        sent.push_back(relayReceive());
        ASSERT_FALSE(sent.back().empty());
    }
    // Datagram 3 is lost; 4 and 5 arrive the other way round.
    for (int i : {0, 1, 4, 3, 5})
        relaySend(b->boundPort(), sent[std::size_t(i)]);

    std::vector<std::uint32_t> ids;
    CanFrame got;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(b->readFrame(&got, nullptr, 5000), 0u);
        ids.push_back(got.id);
        EXPECT_EQ(got.data[0], got.id - 0x100);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0x101, 0x102, 0x105, 0x104, 0x106}));
    EXPECT_EQ(b->readFrame(&got, nullptr, 20), 0x20u); // nothing more came: no error

    // Without a remote of its own, b answers whoever sent last: the relay, which passes it on.
    ASSERT_EQ(b->writeFrame(frame(0x1ABCDEF, orvo::CanMsgExtended, {1, 2, 3})), 0u);
    const std::string reply = relayReceive();
    relaySend(a->boundPort(), reply);
    ASSERT_EQ(a->readFrame(&got, nullptr, 5000), 0u);
    EXPECT_EQ(got.id, 0x1ABCDEFu);
    EXPECT_EQ(got.type, orvo::CanMsgExtended);
    EXPECT_EQ(got.length, 3);

    const auto texts = sinkA->textRecords();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Resolving remote host: 127.0.0.1");
    EXPECT_EQ(texts[1], "Resolved remote host: 127.0.0.1");
    EXPECT_EQ(texts[2], "Binding to local port 0, remote port is " + std::to_string(relay.localPort()) + ".");
    EXPECT_EQ(sinkA->texts(orvo::orvcap::RecordKind::Transmitted).size(), 6u);
    EXPECT_EQ(sinkA->texts(orvo::orvcap::RecordKind::Received).size(), 1u);
}

TEST_F(CanPortUdpLoopback, MalformedDatagramsStatusAndFlush)
{
    CanFrame got;
    EXPECT_EQ(b->status(), 0x20u);
    relaySend(b->boundPort(), datagram({0, 1, 2, 13, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(b->readFrame(&got, nullptr, 5000), 0x10000u);
    relaySend(b->boundPort(), datagram({0, 0}));
    EXPECT_EQ(b->readFrame(&got, nullptr, 5000), 0x20u); // a datagram without frames

    relaySend(b->boundPort(), datagram({0, 2, 2, 4, 0, 1, 0, 0, 0, 2, 4, 0, 2, 0, 0, 0}));
    EXPECT_EQ(b->readFrame(nullptr, nullptr, 5000), 0u); // a null frame keeps the queue
    EXPECT_EQ(b->queuedFrames(), 2u);
    EXPECT_EQ(b->status(), 0u);
    relaySend(b->boundPort(), datagram({0, 1, 2, 4, 0, 3, 0, 0, 0}));
    EXPECT_EQ(b->flush(), 0u);
    EXPECT_EQ(b->queuedFrames(), 0u);

    b->close();
    EXPECT_EQ(b->readFrame(&got, nullptr, 0), 0x200u);
    EXPECT_EQ(b->writeFrame(got), 0x200u);
    EXPECT_EQ(b->status(), 0x200u);
    EXPECT_EQ(b->flush(), 0x200u);
}

TEST(CanPortUdp, OpenFailures)
{
    UdpSocket holder;
    ASSERT_EQ(holder.open(), 0);
    ASSERT_EQ(holder.bind(0), 0);
    struct Case
    {
        const char* name;
        std::string host;
        std::uint16_t localPort;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"localhost", "localhost", 0, 0},
        {"unknown host", "no-such-host.invalid", 0, 0x1800},
        {"local port taken", "", holder.localPort(), 0x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanPortUDP port(c.host, 26384, c.localPort);
        EXPECT_EQ(port.open(0), c.result);
        EXPECT_EQ(port.isOpen(), c.result == 0);
        EXPECT_EQ(port.nearestBitRate(123456), 123456u);
    }
    CanPortUDP lonely("", 0, 0);
    ASSERT_EQ(lonely.open(0), 0u);
    EXPECT_EQ(lonely.writeFrame(frame(1, orvo::CanMsgStandard, {})), 0x10000u); // nobody to answer yet
}

} // namespace
