#include "orvo/orvo_pcanport.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "orvo/platform/can.h"
#include "orvo/platform/pcanbasic.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CanFrame;
using orvo::PCanPort;
using orvo::orvcap::RecordKind;
namespace platform = orvo::platform;

// The loopback bus's interfaces take the USB handles: vcan0 is 0x51, vcan1 0x52.
class PCanPortLoopback : public ::testing::Test
{
protected:
    PCanPortLoopback()
    {
        backend.addInterface("vcan0", true, 0);
        backend.addInterface("vcan1", true, 250000);
        port.setCaptureSink(sink);
        port.protocolTag = 10;
    }
    std::unique_ptr<platform::CanChannel> peer(const char* name = "vcan0")
    {
        std::unique_ptr<platform::CanChannel> c;
        EXPECT_EQ(backend.open(name, 0, c), platform::CanResult::Ok);
        return c;
    }

    platform::LoopbackCanBackend backend;
    platform::PCanBasic library{backend};
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    PCanPort port{0x51, library};
};

TEST_F(PCanPortLoopback, OpenTracesVersionsAndUsesTheNearestRate)
{
    // 97,619 lies as far from 100,000 as from 95,238: the lower rate wins.
    EXPECT_EQ(port.nearestBitRate(97619), 95238u);
    ASSERT_EQ(port.open(97619), 0u);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.isBusOk());
    const auto texts = sink->textRecords();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "API: 4.0.0");
    // The first line of the channel's version only; the idle bus took the requested rate.
    EXPECT_EQ(texts[1], "Driver: Loopback CAN bus 1.0");
    std::unique_ptr<platform::CanChannel> other = peer();
    EXPECT_EQ(other->bitRate(), 95238u);

    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(backend.openChannels("vcan0"), 1);
}

TEST_F(PCanPortLoopback, OpenFailures)
{
    struct Case
    {
        const char* name;
        std::int32_t channel;
        std::uint32_t result;
        bool open;
    };
    const Case cases[] = {
        {"no channel", -1, 0x8000, false},
        {"no interface behind the handle", 0x58, 0x1400, false},
        {"an interface running at another rate opens with a caution", 0x52, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        PCanPort p(c.channel, library);
        p.setCaptureSink(sink);
        EXPECT_EQ(p.open(500000), c.result);
        EXPECT_EQ(p.isOpen(), c.open);
    }
    const auto errors = sink->texts(RecordKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "CAUTION: Channel has been initialized but at a different bit rate to the requested rate.");
}

TEST_F(PCanPortLoopback, EmptyQueueReadsTraceNothing)
{
    ASSERT_EQ(port.open(500000), 0u);
    sink->clear();
    CanFrame f;
    EXPECT_EQ(port.readFrame(&f, nullptr, 0), 0x20u);
    EXPECT_EQ(port.readFrame(&f, nullptr, 20), 0x20u); // waits once, then gives up
    EXPECT_TRUE(sink->events().empty());
}

TEST_F(PCanPortLoopback, FramesBothWaysWithTracedIdentifiers)
{
    ASSERT_EQ(port.open(500000), 0u);
    std::unique_ptr<platform::CanChannel> bus = peer();
    sink->clear();

    CanFrame out;
    out.id = 0x1234; // a standard frame with bits above bit 10
    out.type = orvo::CanMsgStandard;
    out.length = 2;
    out.data[0] = 0xAA;
    out.data[1] = 0xBB;
    ASSERT_EQ(port.writeFrame(out), 0u);
    out.id = 0x1ABCDEF;
    out.type = orvo::CanMsgExtended;
    ASSERT_EQ(port.writeFrame(out), 0u);
    platform::CanBusFrame seen;
    ASSERT_EQ(bus->read(seen), platform::CanResult::Ok);
    EXPECT_EQ(seen.id, 0x234u);

    platform::CanBusFrame in;
    in.id = 0x18DAF110;
    in.extended = true;
    in.length = 3;
    in.data[2] = 0x42;
    ASSERT_EQ(bus->write(in), platform::CanResult::Ok);
    CanFrame got;
    std::uint64_t stamp = 0;
    ASSERT_EQ(port.readFrame(&got, &stamp, 1000), 0u);
    EXPECT_EQ(got.id, 0x18DAF110u);
    EXPECT_EQ(got.type, orvo::CanMsgExtended);
    EXPECT_EQ(got.length, 3);
    EXPECT_EQ(got.data[2], 0x42);
    EXPECT_NE(stamp, 0u);

    const auto events = sink->events();
    ASSERT_EQ(events.size(), 3u);
    struct Expect
    {
        RecordKind kind;
        std::uint32_t id;
        std::string payload;
    };
    const Expect expected[] = {
        {RecordKind::Transmitted, 0x234, "\xAA\xBB"},
        {RecordKind::Transmitted, 0x81ABCDEF, "\xAA\xBB"},
        {RecordKind::Received, 0x98DAF110, std::string("\0\0\x42", 3)},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].record.kind, expected[i].kind);
        EXPECT_TRUE(events[i].record.hasCanId);
        EXPECT_EQ(events[i].record.canId, expected[i].id);
        EXPECT_EQ(events[i].record.tag, 10);
        EXPECT_EQ(events[i].payload, expected[i].payload);
    }
}

TEST_F(PCanPortLoopback, WriteFailuresAndBusStatus)
{
    ASSERT_EQ(port.open(500000), 0u);
    sink->clear();
    CanFrame out;
    out.length = 1;
    backend.setWriteResult("vcan0", platform::CanResult::TxFull);
    EXPECT_EQ(port.writeFrame(out), 0x80u);
    backend.setWriteResult("vcan0", platform::CanResult::Ok);
    backend.setBusState("vcan0", platform::CanBusState::BusOff);
    EXPECT_EQ(port.writeFrame(out), 0x10u);
    const auto events = sink->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].record.kind, RecordKind::TransmitFailed);
    EXPECT_EQ(events[1].record.kind, RecordKind::TransmitFailed);

    EXPECT_EQ(port.status(), 0x10u); // bus-off auto reset restarts it
    EXPECT_EQ(port.status(), 0u);
    backend.setBusState("vcan0", platform::CanBusState::Warning);
    EXPECT_EQ(port.status(), 0x4u);
}

TEST_F(PCanPortLoopback, CancelReadWakesAWaitingReader)
{
    ASSERT_EQ(port.open(500000), 0u);
    std::uint32_t result = 0;
    std::thread reader([&] { result = port.readFrame(nullptr, nullptr, 60000); });
    port.cancelRead();
    reader.join();
    EXPECT_EQ(result, 0x20u);
}

TEST_F(PCanPortLoopback, ListsTheChannelsPresent)
{
    const auto list = PCanPort::listChannels(library);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].channel, 0x51u);
    EXPECT_EQ(list[0].name, "vcan0");
    EXPECT_EQ(list[1].channel, 0x52u);

    struct Case
    {
        std::uint32_t handle;
        const char* name;
        bool isa;
        bool dongle;
    };
    const Case cases[] = {
        {0x21, "PCAN-ISA interface, channel 1", true, false},
        {0x28, "PCAN-ISA interface, channel 8", true, false},
        {0x31, "PCAN-Dongle/LPT interface, channel 1", false, true},
        {0x45, "PCAN-PCI interface, channel 5", false, false},
        {0x51, "PCAN-USB interface, channel 1", false, false},
        {0x62, "PCAN-PC Card interface, channel 2", false, false},
        {0x63, "", false, false},
        {0x29, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(PCanPort::builtInChannelName(c.handle), c.name);
        EXPECT_EQ(PCanPort::isIsaChannel(c.handle), c.isa);
        EXPECT_EQ(PCanPort::isDongleChannel(c.handle), c.dongle);
    }
    EXPECT_EQ(PCanPort::kProbedHandles.size(), 27u);
}

} // namespace
