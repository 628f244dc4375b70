#include "orvo/orvo_libusbport.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <usb.h>

#include "orvo/orvo_logging.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::orvcap::RecordKind;

// Stands in for the device below libusb's calls: scripted transfer results, counted calls.
class FakeDriver : public orvo::LibUsbPort::Driver
{
public:
    struct Transfer
    {
        int result;        // what the call returns
        std::string bytes; // what a read delivers
    };

    usb_dev_handle* open(struct usb_device*) override
    {
        ++opens;
        return openFails ? nullptr : handle();
    }
    int close(usb_dev_handle*) override
    {
        ++closes;
        return 0;
    }
    int setConfiguration(usb_dev_handle*, int configuration) override
    {
        configurations.push_back(configuration);
        return -1; // ignored by the port
    }
    int claimInterface(usb_dev_handle*, int interface) override
    {
        claimed = interface;
        return claimFails ? -16 : 0;
    }
    int clearHalt(usb_dev_handle*, unsigned endpoint) override
    {
        halts.push_back(endpoint);
        return unplugged ? -19 : 0;
    }
    int bulkWrite(usb_dev_handle*, int endpoint, const char* bytes, int size, int timeoutMs) override
    {
        EXPECT_EQ(0x02, endpoint);
        EXPECT_EQ(15000, timeoutMs);
        sent.assign(bytes ? bytes : "", static_cast<std::size_t>(size));
        return writeResult;
    }
    int bulkRead(usb_dev_handle*, int endpoint, char* bytes, int size, int timeoutMs) override
    {
        EXPECT_EQ(0x81, endpoint);
        lastReadTimeout = timeoutMs;
        readSizes.push_back(size);
        if (reads.empty())
            return -110;
        Transfer t = reads.front();
        reads.pop_front();
        std::memcpy(bytes, t.bytes.data(), std::min<std::size_t>(t.bytes.size(), static_cast<std::size_t>(size)));
        return t.result;
    }
    std::string errorText() override
    {
        return "No such device";
    }

    static usb_dev_handle* handle()
    {
        static char cell;
        return reinterpret_cast<usb_dev_handle*>(&cell);
    }

    bool openFails = false;
    bool claimFails = false;
    bool unplugged = false;
    int writeResult = 0;
    int opens = 0;
    int closes = 0;
    int claimed = -1;
    int lastReadTimeout = 0;
    std::vector<int> configurations;
    std::vector<unsigned> halts;
    std::vector<int> readSizes;
    std::deque<Transfer> reads;
    std::string sent;
};

class LibUsbPortFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port.setCaptureSink(sink);
        ASSERT_EQ(orvo::CommsErrors(), port.open(orvo::LibUsbDeviceInfo{}));
        sink->clear();
        driver->halts.clear();
    }

    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    orvo::LibUsbPort port{driver};
    orvo::PortCanRunCheckerAlways always;
};

TEST(LibUsbPort, OpeningThroughLibusbWithoutADeviceIsRefused)
{
    orvo::LibUsbPort port;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorPortInUse), port.open(orvo::LibUsbDeviceInfo{}));
    EXPECT_FALSE(port.isOpen());

    // A record of a device that has gone from its bus: libusb fails to open its node.
    usb_bus bus{};
    std::strcpy(bus.dirname, "999");
    struct usb_device device{};
    device.bus = &bus;
    std::strcpy(device.filename, "999");
    orvo::LibUsbDeviceInfo info;
    info.device = &device;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorPortInUse), port.open(info));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.isDeviceAlive());

    unsigned waiting = 7;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port.status(waiting));
    char byte = 0;
    orvo::PortCanRunCheckerAlways always;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port.read(&byte, 1, nullptr, always));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port.write(&byte, 1, nullptr));
}

TEST(LibUsbPort, OpenSelectsConfigurationOneAndClaimsInterfaceZero)
{
    auto driver = std::make_shared<FakeDriver>();
    orvo::LibUsbPort port(driver);
    EXPECT_EQ(orvo::CommsErrors(), port.open(orvo::LibUsbDeviceInfo{}));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ((std::vector<int>{0, 1}), driver->configurations);
    EXPECT_EQ(0, driver->claimed);
    EXPECT_EQ(100u, port.readTimeout());
    EXPECT_EQ(5.0, port.byteTimeMs());

    driver->claimFails = true;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorFailed), port.open(orvo::LibUsbDeviceInfo{}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(2, driver->closes); // the first handle at reopening, the second after the refusal

    driver->openFails = true;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorPortInUse), port.open(orvo::LibUsbDeviceInfo{}));
}

TEST_F(LibUsbPortFake, ReadOutcomes)
{
    struct Case
    {
        const char* name;
        std::deque<FakeDriver::Transfer> reads;
        unsigned length;
        orvo::CommsErrors result;
        unsigned got;
        std::vector<RecordKind> events;
        std::string payload; // of the first event
    };
    const Case cases[] = {
        {"whole in two transfers", {{2, "ab"}, {0, ""}, {1, "c"}}, 3, {}, 3, {RecordKind::Received}, "abc"},
        {"time-out after part", {{2, "ab"}}, 3, orvo::ErrorTimeout | orvo::ErrorIncomplete, 0,
         {RecordKind::ReceiveFailed}, "ERROR"},
        {"time-out before any", {}, 3, orvo::ErrorTimeout, 0, {RecordKind::ReceiveFailed}, "ERROR"},
        {"nothing asked", {}, 0, {}, 0, {RecordKind::Received}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink->clear();
        driver->halts.clear();
        driver->reads = c.reads;
        char buffer[8] = {};
        unsigned got = 99;
        EXPECT_EQ(c.result, port.read(buffer, c.length, &got, always));
        EXPECT_EQ(c.got, got);
        const auto events = sink->events();
        ASSERT_EQ(c.events.size(), events.size());
        EXPECT_EQ(c.events[0], events[0].record.kind);
        EXPECT_EQ(c.payload, events[0].payload);
        const bool failed = static_cast<bool>(c.result);
        EXPECT_EQ(failed ? std::vector<unsigned>{0x81} : std::vector<unsigned>{}, driver->halts);
    }
}

TEST_F(LibUsbPortFake, ReadStoppedByTheCheckerReportsWhatArrived)
{
    struct StopAfterFirst : orvo::PortCanRunChecker
    {
        int calls = 0;
        bool canRun() override
        {
            return calls++ == 0;
        }
    } checker;
    driver->reads = {{2, "ab"}};
    port.setReadTimeout(250);
    char buffer[5] = {};
    unsigned got = 0;
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, port.read(buffer, 5, &got, checker));
    EXPECT_EQ(2u, got);
    EXPECT_EQ(250, driver->lastReadTimeout);
    EXPECT_EQ((std::vector<int>{5}), driver->readSizes);
    const auto events = sink->events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(RecordKind::ReceiveFailed, events[0].record.kind);
}

TEST_F(LibUsbPortFake, WriteOutcomes)
{
    struct Case
    {
        const char* name;
        int libusbResult;
        orvo::CommsErrors result;
        unsigned written;
        RecordKind event;
        std::vector<unsigned> halts;
    };
    const Case cases[] = {
        {"all", 4, {}, 4, RecordKind::Transmitted, {}},
        {"short is no error", 2, {}, 2, RecordKind::Transmitted, {}},
        {"nothing moved", 0, {}, 0, RecordKind::TransmitFailed, {0x02}},
        {"libusb error", -19, orvo::ErrorFailed, 0, RecordKind::TransmitFailed, {0x02}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink->clear();
        driver->halts.clear();
        driver->writeResult = c.libusbResult;
        unsigned written = 99;
        EXPECT_EQ(c.result, port.write("wxyz", 4, &written));
        EXPECT_EQ(c.written, written);
        EXPECT_EQ("wxyz", driver->sent);
        const auto events = sink->events();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.event, events[0].record.kind);
        if (c.event == RecordKind::Transmitted)
        {
            EXPECT_EQ("wxyz", events[0].payload); // the whole request, even after a short write
        }
        EXPECT_EQ(c.halts, driver->halts);
    }
}

TEST_F(LibUsbPortFake, FailedWriteLogsLibusbsWords)
{
    struct Lines : orvo::logging::LoggerPolicy
    {
        explicit Lines(std::vector<std::string>* l) : lines(l) {}
        void write(const std::string& line) override
        {
            lines->push_back(line);
        }
        void flush() override {}
        std::vector<std::string>* lines;
    };
    std::vector<std::string> lines;
    orvo::logging::Logger::install(std::make_unique<orvo::logging::Logger>(std::make_unique<Lines>(&lines)));
    driver->writeResult = 0;
    port.write("a", 1, nullptr);
    EXPECT_TRUE(lines.empty()); // nothing moved is no libusb error
    driver->writeResult = -19;
    port.write("a", 1, nullptr);
    orvo::logging::Logger::uninstall();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("<Error> :usb_bulk_write failed: -19: No such device")) << lines[0];
}

TEST_F(LibUsbPortFake, UnpluggedDeviceIsNotAliveAndStillReleasedAtClose)
{
    EXPECT_TRUE(port.isDeviceAlive());
    unsigned waiting = 5;
    EXPECT_EQ(orvo::CommsErrors(), port.status(waiting));
    EXPECT_EQ(0u, waiting);

    driver->unplugged = true;
    EXPECT_FALSE(port.isDeviceAlive());
    char buffer[4];
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorTimeout), port.read(buffer, 4, nullptr, always));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(1, driver->closes);
    port.close();
    EXPECT_EQ(1, driver->closes);
}

} // namespace
