#include "orvo/orvo_hidport.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_hiddevice.h"
#include "orvo/orvo_portcanrunchecker.h"
#include "orvo_test_fakehid.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CommsErrors;
using orvo::HidDevice;
using orvo::orvcap::RecordKind;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

TEST(HidDevice, InputQueueSizeCountsDownToTheFirstAccepted)
{
    struct Case
    {
        const char* name;
        unsigned deviceMax;
        unsigned requests;
        unsigned held;
    } cases[] = {
        {"takes the first request", 1000, 1, 512},
        {"accepts only 64", 64, 1 + 200 - 64 + 1, 64},
        {"accepts only 1", 1, 201, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvo::test::FakeHidBackend backend;
        auto& d = backend.add("/dev/hidraw0", 0x1234, 6);
        d.maxInputBuffers = c.deviceMax;
        HidDevice device(backend);
        ASSERT_EQ(HidDevice::Done, device.open(L"/dev/hidraw0"));
        ASSERT_EQ(c.requests, d.bufferRequests.size());
        EXPECT_EQ(512u, d.bufferRequests.front());
        if (c.requests > 1)
        {
            EXPECT_EQ(200u, d.bufferRequests[1]);
        }
        EXPECT_EQ(c.held, d.bufferRequests.back());
        EXPECT_EQ(c.held, device.numInputBuffers());
    }
}

TEST(HidDevice, ResultCodes)
{
    orvo::test::FakeHidBackend backend;
    auto& d = backend.add("/dev/hidraw0", 0x1234, 6, L"SN42", L"Box [Tesk]");
    d.lengths = {5, 3, 0, false};
    HidDevice device(backend);
    std::uint8_t report[8] = {};
    EXPECT_EQ(HidDevice::NotOpen, device.close());
    EXPECT_EQ(HidDevice::NotOpen, device.read(report, 10));
    EXPECT_EQ(HidDevice::NotOpen, device.write(report));
    EXPECT_EQ(orvo::String(), device.productString());
    EXPECT_EQ(HidDevice::CannotOpen, device.open(L"/dev/hidraw9"));

    ASSERT_EQ(HidDevice::Done, device.open(L"/dev/hidraw0"));
    EXPECT_EQ(5u, device.inputReportLength());
    EXPECT_EQ(3u, device.outputReportLength());
    EXPECT_EQ(orvo::String(L"SN42"), device.serialNumberString());
    EXPECT_EQ(orvo::String(L"Box [Tesk]"), device.productString());

    // A read that times out leaves the report that comes later to the next read.
    EXPECT_EQ(HidDevice::TimedOut, device.read(report, 10));
    d.input.push_back({1, 2, 3, 4});
    EXPECT_EQ(HidDevice::Done, device.read(report, 10));
    EXPECT_EQ((Bytes{0, 1, 2, 3, 4}), Bytes(report, report + 5));

    const std::uint8_t out[3] = {0, 7, 8};
    EXPECT_EQ(HidDevice::Done, device.write(out));
    EXPECT_EQ((Bytes{0, 7, 8}), d.output.at(0));
    d.writeResult = orvo::platform::HidIo::TimedOut;
    EXPECT_EQ(HidDevice::TimedOut, device.write(out));
    EXPECT_EQ(1, d.cancels);
    d.writeResult = orvo::platform::HidIo::Failed;
    EXPECT_EQ(HidDevice::IoFailure, device.write(out));

    d.gone = true;
    EXPECT_EQ(HidDevice::IoFailure, device.read(report, 10));
    EXPECT_EQ(HidDevice::Done, device.close());
    EXPECT_FALSE(d.open);
}

class HidPortFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = &backend.add("/dev/hidraw0", 0x1234, 6);
        port = std::make_unique<orvo::HidPort>(backend);
        port->setCaptureSink(sink);
    }
    void openPort()
    {
        ASSERT_EQ(CommsErrors(), port->open(L"/dev/hidraw0"));
        sink->clear();
        device->flushes = 0;
    }

    orvo::test::FakeHidBackend backend;
    orvo::test::FakeHidDevice* device = nullptr;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    std::unique_ptr<orvo::HidPort> port;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(HidPortFake, OpenAndClose)
{
    unsigned waiting = 3;
    EXPECT_EQ(orvo::ErrorInvalidPort, port->status(waiting));
    EXPECT_EQ(orvo::ErrorFailed, port->open(L"/dev/hidraw7"));
    EXPECT_FALSE(port->isOpen());

    device->input.push_back(bytes("stale"));
    ASSERT_EQ(CommsErrors(), port->open(L"/dev/hidraw0"));
    EXPECT_TRUE(device->input.empty()) << "opening purges";
    EXPECT_EQ(orvo::String(L"/dev/hidraw0"), port->devicePath());
    EXPECT_EQ(9u, port->outputReportLength());
    EXPECT_EQ(64u, port->numInputBuffers());
    EXPECT_EQ(100u, port->readTimeout());
    EXPECT_EQ(5.0, port->byteTimeMs());
    EXPECT_EQ(CommsErrors(), port->status(waiting));
    EXPECT_EQ(0u, waiting);
    port->close();
    EXPECT_FALSE(device->open);
}

TEST_F(HidPortFake, WritesSplitIntoZeroPaddedReports)
{
    openPort();
    unsigned written = 0;
    EXPECT_EQ(CommsErrors(), port->writeLocked("ABCDEFGHIJKLMNOPQRST", 20, &written));
    EXPECT_EQ(20u, written);
    ASSERT_EQ(3u, device->output.size());
    EXPECT_EQ((Bytes{0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}), device->output[0]);
    EXPECT_EQ((Bytes{0, 'Q', 'R', 'S', 'T', 0, 0, 0, 0}), device->output[2]);

    EXPECT_EQ(CommsErrors(), port->writeLocked(nullptr, 0, &written));
    EXPECT_EQ(3u, device->output.size()) << "nothing sent for 0 bytes";

    const auto events = sink->events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(RecordKind::Transmitted, events[0].record.kind);
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", events[0].payload);
    EXPECT_EQ(RecordKind::Transmitted, events[1].record.kind);
    EXPECT_EQ("", events[1].payload);
}

TEST_F(HidPortFake, FailedReportStopsTheWrite)
{
    openPort();
    device->failWriteAt = 1;
    unsigned written = 0;
    EXPECT_EQ(orvo::ErrorFailed, port->writeLocked("ABCDEFGHIJKL", 12, &written));
    EXPECT_EQ(8u, written) << "the data of completed reports";
    const auto events = sink->events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(RecordKind::TransmitFailed, events[0].record.kind);
}

TEST_F(HidPortFake, Reads)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> reports;
        unsigned length;
        bool allowed;
        CommsErrors expected;
        unsigned got;
        std::string data;
        RecordKind kind;
        bool purged;
        std::size_t left; // reports not taken
    } cases[] = {
        {"across two reports", {"01234567", "89abcdef"}, 12, true, CommsErrors(), 12, "0123456789ab",
         RecordKind::Received, false, 0},
        {"the rest of a report is dropped", {"01234567", "89abcdef"}, 3, true, CommsErrors(), 3, "012",
         RecordKind::Received, false, 1},
        {"time-out after some bytes", {"0123"}, 10, true, orvo::ErrorTimeout | orvo::ErrorIncomplete, 0, "",
         RecordKind::ReceiveFailed, true, 0},
        {"time-out with nothing", {}, 4, true, orvo::ErrorTimeout, 0, "", RecordKind::ReceiveFailed, true, 0},
        {"checker stops at once", {"0123"}, 4, false, orvo::ErrorTimeout, 0, "", RecordKind::ReceiveFailed, false, 1},
        {"0 bytes", {"0123"}, 0, true, CommsErrors(), 0, "", RecordKind::Received, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        openPort();
        for (const auto& r : c.reports)
            device->input.push_back(bytes(r));
        bool allowed = c.allowed;
        orvo::PortCanRunCheckerBool checker(&allowed);
        char buffer[32] = {};
        unsigned got = 99;
        EXPECT_EQ(c.expected, port->readLocked(buffer, c.length, &got, checker));
        EXPECT_EQ(c.got, got);
        EXPECT_EQ(c.data, std::string(buffer, c.got));
        EXPECT_EQ(c.purged, device->flushes > 0);
        EXPECT_EQ(c.left, device->input.size());
        const auto events = sink->events();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.kind, events[0].record.kind);
        EXPECT_EQ(c.kind == RecordKind::Received ? c.data : std::string("ERROR"), events[0].payload);
        device->input.clear();
    }
}

TEST_F(HidPortFake, UnpluggedMidTransfer)
{
    openPort();
    device->input.push_back(bytes("01234567"));
    char buffer[16] = {};
    unsigned got = 0;
    ASSERT_EQ(CommsErrors(), port->readLocked(buffer, 4, &got, always));

    device->input.push_back(bytes("abcdefgh"));
    device->gone = true;
    EXPECT_EQ(orvo::ErrorFailed, port->readLocked(buffer, 4, &got, always));
    EXPECT_EQ(0u, got);
    unsigned written = 9;
    EXPECT_EQ(orvo::ErrorFailed, port->writeLocked("xyz", 3, &written));
    EXPECT_EQ(0u, written);
    const auto events = sink->events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(RecordKind::ReceiveFailed, events[1].record.kind);
    EXPECT_EQ(RecordKind::TransmitFailed, events[2].record.kind);
    port->close();
    EXPECT_EQ(orvo::ErrorFailed, port->open(L"/dev/hidraw0"));
}

TEST_F(HidPortFake, ReportsWithoutRoomForDataFailInsteadOfLooping)
{
    device->lengths = {1, 1, 0, false};
    openPort();
    char buffer[4] = {};
    EXPECT_EQ(orvo::ErrorFailed, port->writeLocked("ab", 2, nullptr));
    EXPECT_EQ(orvo::ErrorFailed, port->readLocked(buffer, 2, nullptr, always));
}

TEST(HidPortSystem, MissingDeviceFailsToOpen)
{
    orvo::HidPort port;
    EXPECT_EQ(orvo::ErrorFailed, port.open(L"/dev/hidraw-none"));
    EXPECT_FALSE(port.isOpen());
    orvo::PortCanRunCheckerAlways always;
    char b[4];
    EXPECT_EQ(orvo::ErrorInvalidPort, port.readLocked(b, 4, nullptr, always));
    EXPECT_EQ(orvo::ErrorInvalidPort, port.writeLocked(b, 4, nullptr));
}

} // namespace
