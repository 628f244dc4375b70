#include "orvo/orvo_tandrixcanport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_fakeclock.h"
#include "orvo_test_fakeftdidevice.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CanFrame;
using orvo::TandrixCanPort;
using orvo::orvcap::RecordKind;
using orvo::test::FakeClock;
using Bytes = std::vector<std::uint8_t>;

Bytes withSum(Bytes packet)
{
    packet.push_back(TandrixCanPort::checksum(packet.data(), packet.size()));
    return packet;
}

Bytes framePacket(std::uint8_t info, std::uint32_t word, std::initializer_list<std::uint8_t> data)
{
    Bytes p = {0xC1, info, std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16),
               std::uint8_t(word >> 24)};
    Bytes d(data);
    d.resize(8);
    p.insert(p.end(), d.begin(), d.end());
    return withSum(p);
}

Bytes statusPacket(std::uint8_t major, std::uint8_t minor, std::uint8_t tec, std::uint8_t rec, std::uint32_t timeMs)
{
    return withSum({0xC2, major, minor, tec, rec, 0, std::uint8_t(timeMs), std::uint8_t(timeMs >> 8),
                    std::uint8_t(timeMs >> 16), std::uint8_t(timeMs >> 24), 0, 0, 0, 0});
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TandrixCanPortFake : public ::testing::Test
{
protected:
    TandrixCanPortFake()
    {
        FakeClock::reset();
        // The adapter's read waits out its time-out when bytes are missing.
        library.device.idle = [] { FakeClock::tick += 10; };
        library.addNode("Tandrix CAN-USB", "TX1");
        port = std::make_unique<TandrixCanPort>(0, library, FakeClock::source());
        port->setCaptureSink(sink);
    }
    void queue(const Bytes& b)
    {
        library.device.queue(b.data(), b.size());
    }
    /// The host packets written so far, each 19 bytes.
    std::vector<Bytes> written()
    {
        std::vector<Bytes> out;
        const std::string& tx = library.device.tx;
        for (std::size_t i = 0; i + 19 <= tx.size(); i += 19)
            out.emplace_back(tx.begin() + std::ptrdiff_t(i), tx.begin() + std::ptrdiff_t(i + 19));
        return out;
    }

    orvo::test::FakeFtdiDeviceLibrary library;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    std::unique_ptr<TandrixCanPort> port;
};

TEST_F(TandrixCanPortFake, OpenStartsTheBusAtTheNearestRate)
{
    EXPECT_EQ(port->status(), 0x200u);
    EXPECT_EQ(port->nearestBitRate(300000), 250000u);
    ASSERT_EQ(port->open(300000), 0u);
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(library.device.baudRate, TandrixCanPort::kLinkBaudRate);
    EXPECT_EQ(port->status(), 0u);
    const auto packets = written();
    ASSERT_EQ(packets.size(), 1u);
    Bytes expected(19, 0);
    expected[0] = 0xCE;
    expected[1] = 15;
    expected[8] = 1;
    expected[14] = std::uint8_t(0xCE + 15 + 1);
    EXPECT_EQ(packets[0], expected);

    port->close();
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(library.device.open);
    library.device.gone = true;
    EXPECT_EQ(port->open(500000), 0x400u);
}

TEST_F(TandrixCanPortFake, WritesFramePacketsAndKeepsTheLinkAlive)
{
    ASSERT_EQ(port->open(500000), 0u);
    CanFrame f;
    f.id = 0x18DA10F1;
    f.type = orvo::CanMsgExtended;
    f.length = 3;
    for (int i = 0; i < 8; ++i)
        f.data[i] = std::uint8_t(0x10 + i);
    ASSERT_EQ(port->writeFrame(f), 0u);
    FakeClock::tick += 1001;
    ASSERT_EQ(port->writeFrame(f), 0u);
    FakeClock::tick += 1001;
    port->readFrame(nullptr, nullptr, 0);

    const auto packets = written();
    ASSERT_EQ(packets.size(), 5u); // start, frame, keep-alive, frame, keep-alive
    Bytes frame = {0xCF, 0x03, 0, 0, 0, 0, 0xF1, 0x10, 0xDA, 0x38, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    frame.push_back(TandrixCanPort::checksum(frame.data(), frame.size()));
    EXPECT_EQ(packets[1], frame);
    EXPECT_EQ(packets[3], frame);
    // Keep-alives send the stored packet; its last checksum takes part in the next sum.
    EXPECT_EQ(packets[2][8], 0);
    EXPECT_EQ(packets[2][14], std::uint8_t(0xCE + 7));
    EXPECT_EQ(packets[4][14], std::uint8_t(2 * (0xCE + 7)));

    const auto events = sink->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].record.kind, RecordKind::Transmitted);
    EXPECT_FALSE(events[0].record.hasCanId);
    EXPECT_EQ(events[0].payload, "\x10\x11\x12");

    f.length = 9;
    EXPECT_EQ(port->writeFrame(f), 0x8000u);
}

TEST_F(TandrixCanPortFake, ReadsPacketsFromTheStream)
{
    struct Case
    {
        const char* name;
        Bytes stream;
        std::uint32_t result;
        std::uint32_t id;
        orvo::CanMsgType type;
        std::uint8_t length;
        std::uint32_t statusAfter;
    };
    const Bytes frame = framePacket(0x13, 0x20000123, {1, 2, 3});
    Bytes badSum = frame;
    badSum[14] ^= 0xFF;
    Bytes echo(19, 0);
    echo[0] = 0xCF;
    const Case cases[] = {
        {"extended frame", frame, 0, 0x123, orvo::CanMsgExtended, 3, 0},
        {"standard frame", framePacket(0x18, 0x7FF, {}), 0, 0x7FF, orvo::CanMsgStandard, 8, 0},
        {"remote bit cleared by old firmware", framePacket(0x10, 0x40000010, {}), 0, 0x10, orvo::CanMsgStandard, 0,
         0},
        {"remote with firmware 2.7", statusPacket(2, 7, 0, 0, 0) + framePacket(0x10, 0x40000010, {}), 0, 0x10,
         orvo::CanMsgRemote, 0, 0},
        {"status frame", framePacket(0x10, 0x80000005, {}), 0, 5, orvo::CanMsgStatus, 0, 0},
        {"not a received frame", framePacket(0x03, 0x123, {}), 0x20, 0, orvo::CanMsgStandard, 0, 0},
        {"wrong checksum", badSum, 0x20, 0, orvo::CanMsgStandard, 0, 0},
        {"echo skipped", echo + frame, 0, 0x123, orvo::CanMsgExtended, 3, 0},
        {"garbage before a frame", Bytes{0x00, 0x55} + frame, 0, 0x123, orvo::CanMsgExtended, 3, 0},
        {"bus off", statusPacket(2, 7, 255, 0, 0) + frame, 0x10 | 0x10000, 0x123, orvo::CanMsgExtended, 3, 0x10},
        {"bus warning", statusPacket(2, 7, 100, 0, 0) + frame, 0x4 | 0x10000, 0x123, orvo::CanMsgExtended, 3, 0x4},
        {"error passive only", statusPacket(2, 7, 0, 200, 0) + frame, 0x8 | 0x10000, 0x123, orvo::CanMsgExtended, 3,
         0x8},
        {"nothing", {}, 0x20, 0, orvo::CanMsgStandard, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(port->open(500000), 0u);
        sink->clear();
        queue(c.stream);
        CanFrame got;
        EXPECT_EQ(port->readFrame(&got, nullptr, 100), c.result);
        if (c.result == 0) {
            EXPECT_EQ(got.id, c.id);
            EXPECT_EQ(got.type, c.type);
            EXPECT_EQ(got.length, c.length);
        }
        EXPECT_EQ(port->status(), c.statusAfter);
        const auto events = sink->events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].record.kind, c.result == 0 ? RecordKind::Received : RecordKind::ReceiveFailed);
        library.device.rx.clear();
    }
}

TEST_F(TandrixCanPortFake, TimeStampsDrainAndFlush)
{
    ASSERT_EQ(port->open(500000), 0u);
    queue(statusPacket(2, 7, 0, 0, 123456) + framePacket(0x11, 1, {9}));
    std::uint64_t stamp = 0;
    CanFrame got;
    ASSERT_EQ(port->readFrame(&got, &stamp, 100), 0u);
    EXPECT_EQ(stamp, 123456000u);

    port->setDrainOnBusOff(true);
    queue(statusPacket(2, 7, 255, 0, 0) + framePacket(0x11, 1, {9}));
    EXPECT_EQ(port->readFrame(&got, nullptr, 100), 0x30u); // the frame went with the drain

    queue(framePacket(0x11, 1, {9}) + framePacket(0x11, 2, {9}));
    EXPECT_EQ(port->flush(), 0u);
    EXPECT_TRUE(library.device.rx.empty());
}

TEST_F(TandrixCanPortFake, ClosedAndUnpluggedLinks)
{
    CanFrame f;
    EXPECT_EQ(port->writeFrame(f), 0x1400u);
    EXPECT_EQ(port->readFrame(&f, nullptr, 0), 0x1400u);
    EXPECT_EQ(port->flush(), 0x1400u);
    EXPECT_EQ(port->restartBus(), 0x1400u);
    ASSERT_EQ(sink->events().size(), 1u);
    EXPECT_EQ(sink->events()[0].record.kind, RecordKind::TransmitFailed);

    ASSERT_EQ(port->open(1000000), 0u);
    ASSERT_EQ(port->restartBus(), 0u);
    const auto packets = written();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1][1], 3);
    EXPECT_EQ(packets[1][8], 1);

    library.device.gone = true;
    EXPECT_NE(port->writeFrame(f), 0u);
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(port->isBusOk());
    EXPECT_EQ(port->readFrame(&f, nullptr, 0), 0x1400u);
    EXPECT_EQ(port->status(), 0x1400u);
}

TEST(TandrixCanPort, ListsOnlyItsInterfaces)
{
    orvo::test::FakeFtdiDeviceLibrary library;
    library.addNode("Tandrix CAN-USB", "TX1");
    library.addNode("Tandrix Serial", "TX2");
    library.addNode("USB CAN adapter", "UC1");
    library.addNode("tandrix can", "TX3");
    const auto list = TandrixCanPort::listDevices(library);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].serialNumber, "TX1");
}

} // namespace
