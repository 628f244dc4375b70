#include "orvo/orvo_orvsbport.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_fakeorvsbbox.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CommsErrors;
using orvo::OrvSBPort;
using orvo::OrvSBPortRegistry;
using orvo::String;
using orvo::orvcap::RecordKind;
using orvo::test::FakeOrvSBBox;

using FakeSource = orvo::test::FakeOrvSBSource;

class OrvSBPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = source->add("A1");
        port.setCaptureSink(sink);
        port.setEncoderHandler([this](const orvo::OrvSBRotaryEncoder&) {
            std::lock_guard lock(m);
            ++encoderEvents;
            cv.notify_all();
        });
    }
    /// Returns once every report the box sent so far is queued: an encoder change sent after
    /// them has been seen.
    void settle()
    {
        std::unique_lock lock(m);
        const int seen = encoderEvents;
        lock.unlock();
        box->push({0, 5, 1, static_cast<std::uint8_t>(++encoderValue)});
        lock.lock();
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return encoderEvents > seen; }));
    }

    std::mutex m;
    std::condition_variable cv;
    int encoderEvents = 0;
    std::uint8_t encoderValue = 0;

    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeOrvSBBox> box;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    OrvSBPort port{OrvSBPort::defaultSettings(), source};
    orvo::PortCanRunCheckerAlways always;
};

TEST(OrvSBPort, WithoutABoxNothingOpens)
{
    OrvSBPort port; // the system's HID devices: no pot box is attached here
    EXPECT_EQ(38400u, port.settings().baudRate);
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.open(String("NOBOX")));
    EXPECT_FALSE(port.hasThread());
    EXPECT_FALSE(port.isOpen());
    unsigned waiting = 3;
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.status(&waiting));
    EXPECT_EQ(0u, waiting);
    char byte = 0;
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.read(&byte, 1, nullptr));
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.write(&byte, 1, nullptr));
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.writeAll({1, 2}));
    EXPECT_EQ(CommsErrors(), port.writeAll({}));
    EXPECT_EQ(0.0, port.byteTimeMs()); // 10 bits at 38400 baud: under a millisecond
}

TEST_F(OrvSBPortTest, OpenFailuresLeaveNoThread)
{
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.open(String("B2")));
    EXPECT_FALSE(port.hasThread());
    auto s = port.settings();
    s.baudRate = 4800;
    port.setSettings(s);
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidSettings), port.open(String("A1")));
    EXPECT_FALSE(port.hasThread());
    EXPECT_TRUE(box->writtenReports().empty());
    s.baudRate = 0;
    port.setSettings(s);
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidSettings), port.open(String("A1")));
}

TEST_F(OrvSBPortTest, SerialTrafficIsTracedAsItArrives)
{
    ASSERT_EQ(CommsErrors(), port.open(String("A1")));
    EXPECT_EQ(String("A1"), port.serialNumber());
    unsigned written = 0;
    EXPECT_EQ(CommsErrors(), port.write("hello", 5, &written));
    EXPECT_EQ(5u, written);
    EXPECT_EQ("hello", box->serialData());

    port.setReadTimeout(20);
    box->pushSerial({{0, 'o'}, {0, 'k'}});
    settle();
    char buffer[5] = {};
    unsigned got = 0;
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, port.read(buffer, 5, &got));
    EXPECT_EQ(2u, got);
    EXPECT_EQ("ok", std::string(buffer, 2));

    box->pushSerial({{0x04, 'x'}});
    settle();
    got = 9;
    EXPECT_EQ(orvo::ErrorFrame | orvo::ErrorTimeout | orvo::ErrorIncomplete, port.read(buffer, 2, &got));
    EXPECT_EQ(0u, got);

    const auto events = sink->events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(RecordKind::Transmitted, events[0].record.kind);
    EXPECT_EQ("hello", events[0].payload);
    EXPECT_EQ(RecordKind::Received, events[1].record.kind);
    EXPECT_EQ("ok", events[1].payload);

    std::vector<std::uint8_t> bytes{9};
    box->pushSerial({{0, '1'}});
    box->pushSerial({{0, '2'}});
    settle();
    EXPECT_EQ(CommsErrors(), port.readAppend(bytes, 2, always));
    EXPECT_EQ((std::vector<std::uint8_t>{9, '1', '2'}), bytes);
}

TEST_F(OrvSBPortTest, UnplugMidWriteLeavesTheThreadButNoOpenDevice)
{
    ASSERT_EQ(CommsErrors(), port.open(String("A1")));
    box->unplugAfterSerialReport = true;
    EXPECT_EQ(CommsErrors(orvo::ErrorFailed), port.writeAll(std::vector<std::uint8_t>(100, 'u')));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.hasThread());
    EXPECT_EQ(CommsErrors(), port.status());
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), port.write("x", 1, nullptr));
    const auto events = sink->events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(std::string(61, 'u'), events[0].payload); // only what went out

    // Plugged in again: reopening finds it by its serial number.
    source->boxes["A1"] = box = std::make_shared<FakeOrvSBBox>();
    box->present = {"/dev/hidraw-A1"};
    EXPECT_EQ(CommsErrors(), port.reopen());
    EXPECT_TRUE(port.isOpen());
    port.close();
    EXPECT_FALSE(port.hasThread());
}

TEST_F(OrvSBPortTest, EncoderHandlerSetBeforeOpenTakesEffect)
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<orvo::OrvSBRotaryEncoder> events;
    port.setEncoderHandler([&](const orvo::OrvSBRotaryEncoder& e) {
        std::lock_guard lock(m);
        events.push_back(e);
        cv.notify_all();
    });
    ASSERT_EQ(CommsErrors(), port.open(String("A1")));
    box->push({0, 5, 1, 0x42});
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !events.empty(); }));
    EXPECT_EQ(&port, events[0].source);
    EXPECT_EQ(2, events[0].delta);
}

TEST_F(OrvSBPortTest, SettingsReachTheBoxOnlyWhenTheyChange)
{
    ASSERT_EQ(CommsErrors(), port.open(String("A1")));
    const std::size_t reports = box->writtenReports().size();
    port.setSettings(port.settings());
    EXPECT_EQ(reports, box->writtenReports().size());
    auto s = port.settings();
    s.baudRate = 19200;
    port.setSettings(s);
    EXPECT_EQ(103, box->divisor);
    EXPECT_EQ(19200u, port.settings().baudRate);
}

TEST_F(OrvSBPortTest, DrainDiscardsUntilTheLineIsQuiet)
{
    ASSERT_EQ(CommsErrors(), port.open(String("A1")));
    port.setReadTimeout(0);
    box->pushSerial({{0, 'a'}, {0, 'b'}, {0, 'c'}});
    settle();
    port.drainLocked(5000, always);
    port.setReadTimeout(5);
    char byte;
    unsigned got = 9;
    EXPECT_EQ(CommsErrors(orvo::ErrorTimeout), port.read(&byte, 1, &got));
    EXPECT_EQ(0u, got);

    bool run = false;
    orvo::PortCanRunCheckerBool stopped(&run);
    box->pushSerial({{0, 'd'}});
    settle();
    port.drainLocked(5000, stopped);
    EXPECT_EQ(CommsErrors(), port.read(&byte, 1, &got));
    EXPECT_EQ('d', byte);
}

class OrvSBPortRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source->add("A1");
        source->add("B2");
    }
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    OrvSBPortRegistry registry{source};
    CommsErrors status{0xFFu};
};

TEST_F(OrvSBPortRegistryTest, OnePortPerSerialNumber)
{
    auto s = OrvSBPort::defaultSettings();
    auto first = registry.acquire(String("A1"), s, status);
    ASSERT_TRUE(first);
    EXPECT_EQ(CommsErrors(), status);
    s.baudRate = 57600;
    auto second = registry.acquire(String("A1"), s, status);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(57600u, first->settings().baudRate);
    EXPECT_EQ(34, source->boxes["A1"]->divisor);

    auto missing = registry.acquire(String("C3"), status);
    EXPECT_FALSE(missing);
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), status);
    EXPECT_EQ(1u, registry.size());

    s.baudRate = 4800;
    EXPECT_FALSE(registry.acquire(String("B2"), s, status));
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidSettings), status);
    EXPECT_EQ(1u, registry.size());
}

TEST_F(OrvSBPortRegistryTest, ReleasedPortStaysOpenUntilTheSecondPurge)
{
    auto port = registry.acquire(String("A1"), status);
    ASSERT_TRUE(port);
    orvo::GuardedPtr<OrvSBPort> watch(port.get());
    port.reset();
    registry.purgeUnused();
    ASSERT_TRUE(watch);
    EXPECT_TRUE(watch->isOpen());
    EXPECT_EQ(0u, registry.size());

    // Its lookup finds it and keeps it.
    port = registry.acquire(String("A1"), status);
    EXPECT_EQ(watch.get(), port.get());
    EXPECT_EQ(1u, registry.size());

    port.reset();
    registry.purgeUnused();
    ASSERT_TRUE(watch);
    auto other = registry.acquire(String("B2"), status); // purges before making its port
    ASSERT_TRUE(other);
    EXPECT_FALSE(watch);
    EXPECT_EQ(1u, registry.size());
}

TEST_F(OrvSBPortRegistryTest, AcquireReopensAKnownPortThatWasClosed)
{
    auto port = registry.acquire(String("A1"), status);
    ASSERT_TRUE(port);
    port->close();
    auto again = registry.acquire(String("A1"), status);
    EXPECT_EQ(port.get(), again.get());
    EXPECT_EQ(CommsErrors(), status);
    EXPECT_TRUE(port->isOpen());
}

} // namespace
