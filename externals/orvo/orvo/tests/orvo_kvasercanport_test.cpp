#include "orvo/orvo_kvasercanport.h"

#include <thread>

#include <gtest/gtest.h>

#include "orvo/platform/can.h"
#include "orvo/platform/canlib.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CanFrame;
using orvo::KvaserCanPort;
using orvo::orvcap::RecordKind;
namespace platform = orvo::platform;

class KvaserCanPortLoopback : public ::testing::Test
{
protected:
    KvaserCanPortLoopback()
    {
        backend.addInterface("vcan0", true);
        backend.addInterface("", false);
        library.initializeLibrary();
        port.setCaptureSink(sink);
        port.protocolTag = 10;
    }
    std::unique_ptr<platform::CanChannel> peer()
    {
        std::unique_ptr<platform::CanChannel> c;
        EXPECT_EQ(backend.open("vcan0", 0, c), platform::CanResult::Ok);
        return c;
    }

    platform::LoopbackCanBackend backend;
    platform::CanLib library{backend};
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    KvaserCanPort port{0, library};
};

TEST(KvaserCanPort, StatusTranslationAndRates)
{
    struct Case
    {
        int canlib;
        std::uint32_t word;
    };
    const Case cases[] = {
        {0, 0},       {-1, 0x8000},  {-43, 0x8000}, {-3, 0x1400}, {-24, 0x1400}, {-16, 0x200},
        {-23, 0x200}, {-13, 0x1},    {-2, 0x20},    {-7, 0x20},   {-4, 0x2000},  {-5, 0x2000},
        {-6, 0x10000}, {-99, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canlib);
        EXPECT_EQ(KvaserCanPort::translateStatus(c.canlib), c.word);
    }
    platform::LoopbackCanBackend backend;
    platform::CanLib library(backend);
    KvaserCanPort port(0, library);
    EXPECT_EQ(port.nearestBitRate(70000), 62000u);
    EXPECT_EQ(port.nearestBitRate(90000), 83000u);
    EXPECT_EQ(port.nearestBitRate(2000000), 1000000u);
}

TEST(KvaserCanPort, NoLibraryNoChannels)
{
    struct Unavailable : platform::LoopbackCanBackend
    {
        bool isAvailable() const override { return false; }
    } backend;
    backend.addInterface("vcan0");
    platform::CanLib library(backend);
    library.initializeLibrary();
    EXPECT_EQ(KvaserCanPort::channelCount(library), 0);
    EXPECT_TRUE(KvaserCanPort::listChannels(library).empty());
}

TEST_F(KvaserCanPortLoopback, ListsChannelsByDescription)
{
    const auto list = KvaserCanPort::listChannels(library);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "vcan0");
    EXPECT_EQ(list[1].channel, 1u);
    EXPECT_EQ(list[1].name, "Kvaser CAN Port 2"); // an empty description
    EXPECT_EQ(KvaserCanPort::channelName(library, 7), "Kvaser CAN Port 8");
    EXPECT_TRUE(KvaserCanPort::isVirtualChannel(library, 0));
    EXPECT_FALSE(KvaserCanPort::isVirtualChannel(library, 1));
    EXPECT_FALSE(KvaserCanPort::isVirtualChannel(library, 5));
}

TEST_F(KvaserCanPortLoopback, OpenCloseAndFailures)
{
    ASSERT_EQ(port.open(500000), 0u);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.isBusOk());
    EXPECT_EQ(backend.openChannels("vcan0"), 1);
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.isBusOk());
    EXPECT_EQ(backend.openChannels("vcan0"), 0);

    KvaserCanPort none(-1, library);
    EXPECT_EQ(none.open(500000), 0x8000u);
    KvaserCanPort missing(9, library);
    EXPECT_EQ(missing.open(500000), 0x4000000u);
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(KvaserCanPortLoopback, FramesAndTheirTraces)
{
    ASSERT_EQ(port.open(500000), 0u);
    std::unique_ptr<platform::CanChannel> bus = peer();
    CanFrame f;
    EXPECT_EQ(port.readFrame(&f, nullptr, 0), 0x20u);
    EXPECT_EQ(port.readFrame(&f, nullptr, 20), 0x20u);
    EXPECT_TRUE(sink->events().empty()); // time-outs trace nothing

    platform::CanBusFrame remote;
    remote.id = 0x7F3;
    remote.remote = true;
    platform::CanBusFrame extended;
    extended.id = 0x123;
    extended.extended = true;
    extended.length = 2;
    extended.data[0] = 0xAA;
    extended.data[1] = 0xBB;
    bus->write(remote);
    bus->write(extended);
    std::uint64_t stamp = 0;
    ASSERT_EQ(port.readFrame(&f, &stamp, 1000), 0u);
    EXPECT_EQ(f.type, orvo::CanMsgRemote);
    EXPECT_EQ(f.id, 0x7F3u);
    ASSERT_EQ(port.readFrame(&f, &stamp, 1000), 0u);
    EXPECT_EQ(f.type, orvo::CanMsgExtended);
    EXPECT_EQ(f.id, 0x123u);
    EXPECT_EQ(f.length, 2);
    EXPECT_EQ(stamp % 1000, 0u);

    CanFrame out;
    out.id = 0x456;
    out.type = orvo::CanMsgExtended;
    out.length = 1;
    ASSERT_EQ(port.writeFrame(out), 0u);
    platform::CanBusFrame seen;
    ASSERT_EQ(bus->read(seen), platform::CanResult::Ok);
    EXPECT_TRUE(seen.extended);

    const auto events = sink->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].record.canId, 0x400007F3u);
    EXPECT_EQ(events[1].record.canId, 0x80000123u);
    EXPECT_EQ(events[1].payload, "\xAA\xBB");
    EXPECT_EQ(events[2].record.kind, RecordKind::Transmitted);
    EXPECT_EQ(events[2].record.canId, 0x80000456u);
}

TEST_F(KvaserCanPortLoopback, ErrorFrameResetsTheBusAndIsNoDataFrame)
{
    ASSERT_EQ(port.open(500000), 0u);
    CanFrame f;
    f.id = 0x111;
    f.type = orvo::CanMsgStandard;
    f.length = 8;
    platform::CanBusFrame error;
    error.error = true;
    backend.inject("vcan0", error);
    EXPECT_EQ(port.readFrame(&f, nullptr, 1000), 0u);
    // The earlier frame's identifier must not look like a new frame.
    EXPECT_EQ(f.type, orvo::CanMsgStatus);
    EXPECT_EQ(f.length, 0);
    EXPECT_GE(backend.restarts("vcan0"), 1);
    const auto events = sink->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].record.kind, RecordKind::ReceiveFailed);
}

TEST_F(KvaserCanPortLoopback, WriteFailuresAndBusOff)
{
    ASSERT_EQ(port.open(500000), 0u);
    CanFrame out;
    out.length = 1;
    backend.setWriteResult("vcan0", platform::CanResult::TxFull);
    EXPECT_EQ(port.writeFrame(out), 0x1u);
    backend.setWriteResult("vcan0", platform::CanResult::Io);
    EXPECT_EQ(port.writeFrame(out), 0x1400u);
    const auto events = sink->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].record.kind, RecordKind::TransmitFailed);

    backend.setWriteResult("vcan0", platform::CanResult::Ok);
    backend.setBusState("vcan0", platform::CanBusState::BusOff);
    const int before = backend.restarts("vcan0");
    EXPECT_EQ(port.status(), 0x10u);
    EXPECT_EQ(backend.restarts("vcan0"), before + 1);
    EXPECT_EQ(port.status(), 0u);
    EXPECT_EQ(port.flush(), 0u);
}

TEST_F(KvaserCanPortLoopback, CancelReadWakesAWaitingReader)
{
    ASSERT_EQ(port.open(500000), 0u);
    std::uint32_t result = 0;
    std::thread reader([&] { result = port.readFrame(nullptr, nullptr, 60000); });
    port.cancelRead();
    reader.join();
    EXPECT_EQ(result, 0x20u);
}

} // namespace
