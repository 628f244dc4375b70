#include "orvo/orvo_orvsbthread.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_fakeorvsbbox.h"
#include "orvo_test_recordingsink.h"

namespace {

using orvo::CommsErrors;
using orvo::OrvSBThread;
using orvo::test::FakeOrvSBBox;
using orvo::test::Report;

constexpr auto kBound = std::chrono::seconds(5);

Report padded(Report r, std::size_t length = 64)
{
    r.resize(length, 0);
    return r;
}

// Both kinds of device below the link: one with a descriptor to wait on, one read with time-outs.
class OrvSBThreadTest : public ::testing::TestWithParam<bool>
{
protected:
    std::unique_ptr<OrvSBThread> makeThread()
    {
        return std::make_unique<OrvSBThread>(nullptr, std::make_unique<orvo::test::FakeOrvSBDevice>(box, GetParam()));
    }
    /// Returns once every report the box sent so far is queued: they came before the marker.
    /// Leaves the read time-out long: a short one set by the test could end the wait before the
    /// marker comes on a loaded machine.
    void settle()
    {
        box->push({0, 0, 'm', 'k'});
        link->setReadTimeout(unsigned(std::chrono::milliseconds(kBound).count()));
        char marker[2];
        ASSERT_EQ(CommsErrors(), link->receive(0, marker, 2, nullptr));
    }
    void openLink()
    {
        ASSERT_EQ(CommsErrors(), link->open(FakeOrvSBBox::kPath));
        ASSERT_TRUE(link->isDeviceOpen());
        ASSERT_TRUE(link->isRunning());
    }

    std::shared_ptr<FakeOrvSBBox> box = std::make_shared<FakeOrvSBBox>();
    std::unique_ptr<OrvSBThread> link = makeThread();
};

TEST_P(OrvSBThreadTest, HandshakeProbesThenConfiguresTheSerialLink)
{
    openLink();
    EXPECT_EQ((std::vector<Report>{padded({0, 1, 0x02}), padded({0, 1, 0x06, 0x36, 51, 0})}), box->writtenReports());
    EXPECT_EQ(1, box->opens);

    link->close();
    EXPECT_FALSE(link->isDeviceOpen());
    EXPECT_FALSE(link->hasThread());
    unsigned sent = 9;
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), link->send(3, "x", 1, &sent));
    EXPECT_EQ(0u, sent);
}

TEST_P(OrvSBThreadTest, BoxInBootModeIsRestartedAndReopenedBeforeConfiguration)
{
    box->bootMode = true;
    box->opensFailingAfterRestart = 3; // it takes a while to come back
    openLink();
    const auto written = box->writtenReports();
    ASSERT_EQ(4u, written.size());
    EXPECT_EQ(padded({0, 1, 0x02}), written[0]); // not answered in boot mode
    EXPECT_EQ(padded({0, 0, 0x02}), written[1]);
    EXPECT_EQ(padded({0, 0, 0x01}), written[2]); // leave boot mode
    EXPECT_EQ(padded({0, 1, 0x06, 0x36, 51, 0}), written[3]);
    EXPECT_EQ(5, box->opens);
}

TEST_P(OrvSBThreadTest, OpenFailuresLeaveTheDeviceClosed)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeOrvSBBox&, orvo::SerialPortBase::Settings&)> setup;
        CommsErrors result;
    };
    const Case cases[] = {
        {"missing device", [](FakeOrvSBBox& b, auto&) { b.present.clear(); }, orvo::ErrorInvalidPort},
        {"baud rate the box cannot do", [](FakeOrvSBBox&, auto& s) { s.baudRate = 4800; },
         orvo::ErrorInvalidSettings},
        {"configuration refused", [](FakeOrvSBBox& b, auto&) { b.acceptConfiguration = false; }, orvo::ErrorFailed},
        {"configuration not answered", [](FakeOrvSBBox& b, auto&) { b.answerConfiguration = false; },
         orvo::ErrorTimeout | orvo::ErrorIncomplete},
        {"report too short for the link", [](FakeOrvSBBox& b, auto&) { b.outLen = 3; }, orvo::ErrorInvalidPort},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        box = std::make_shared<FakeOrvSBBox>();
        link = makeThread();
        orvo::SerialPortBase::Settings settings = link->settings();
        c.setup(*box, settings);
        EXPECT_EQ(settings.baudRate == 4800 ? CommsErrors(orvo::ErrorInvalidSettings) : CommsErrors(),
                  link->configure(settings));
        EXPECT_EQ(c.result, link->open(FakeOrvSBBox::kPath));
        EXPECT_FALSE(link->isDeviceOpen());
        EXPECT_FALSE(link->isRunning());
    }
}

TEST_P(OrvSBThreadTest, SerialWritesAreSplitOverOutputReports)
{
    openLink();
    std::string data(100, '\0');
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<char>(i);
    unsigned sent = 0;
    EXPECT_EQ(CommsErrors(), link->writeSerial(data.data(), 100, &sent));
    EXPECT_EQ(100u, sent);
    const auto written = box->writtenReports();
    ASSERT_EQ(4u, written.size());
    EXPECT_EQ(61, written[2][2]);
    EXPECT_EQ(39, written[3][2]);
    EXPECT_EQ(Report(64 - 3 - 39, 0), Report(written[3].begin() + 3 + 39, written[3].end())); // zero padded
    EXPECT_EQ(data, box->serialData());
}

TEST_P(OrvSBThreadTest, FailedReportWriteFailsItsSenderOnly)
{
    openLink();
    box->writeFailures = 1;
    unsigned sent = 9;
    EXPECT_EQ(CommsErrors(orvo::ErrorFailed), link->writeSerial("abc", 3, &sent));
    EXPECT_EQ(0u, sent);
    EXPECT_EQ(CommsErrors(), link->writeSerial("def", 3, &sent));
    EXPECT_EQ(3u, sent);
    EXPECT_EQ("def", box->serialData());
}

TEST_P(OrvSBThreadTest, SerialReadsTakeDataBytesAndMergeLineErrors)
{
    openLink();
    box->pushSerial({{0x01, 'a'}, {0x02, 'b'}, {0x04, 'c'}});
    char buffer[3] = {};
    unsigned count = 0;
    EXPECT_EQ(orvo::ErrorRxParity | orvo::ErrorRxOver | orvo::ErrorFrame, link->readSerial(buffer, 3, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ("abc", std::string(buffer, 3));

    // A report only partly taken keeps the rest for the next read.
    box->pushSerial({{0, '1'}, {0, '2'}, {0, '3'}, {0, '4'}});
    EXPECT_EQ(CommsErrors(), link->readSerial(buffer, 3, &count));
    EXPECT_EQ("123", std::string(buffer, 3));
    EXPECT_EQ(CommsErrors(), link->readSerial(buffer, 1, &count));
    EXPECT_EQ('4', buffer[0]);

    // Too little within the time-out.
    box->pushSerial({{0, 'z'}});
    settle();
    link->setReadTimeout(10);
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, link->readSerial(buffer, 2, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ('z', buffer[0]);

    // An odd count is malformed.
    box->push({0, 3, 3, 0, 'q', 0});
    settle();
    EXPECT_EQ(orvo::ErrorFailed | orvo::ErrorIncomplete, link->readSerial(buffer, 1, &count));
    EXPECT_EQ(0u, count);
}

TEST_P(OrvSBThreadTest, ReceiveAnyTellsTheTypeAndSkipsEncoderReports)
{
    openLink();
    box->push({0, 5, 1, 0x41});
    box->push({0, 1, 'o', 'k'});
    char buffer[2] = {};
    std::uint8_t type = 0;
    unsigned count = 0;
    EXPECT_EQ(CommsErrors(), link->receiveAny(buffer, 2, &type, &count));
    EXPECT_EQ(1, type);
    EXPECT_EQ("ok", std::string(buffer, 2));
}

TEST_P(OrvSBThreadTest, EncoderReportsGiveOneEventPerChangedChannel)
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<orvo::OrvSBRotaryEncoder> events;
    link->setEncoderHandler([&](const orvo::OrvSBRotaryEncoder& e) {
        std::lock_guard lock(m);
        events.push_back(e);
        cv.notify_all();
    });
    openLink();
    auto waitEvents = [&](std::size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, kBound, [&] { return events.size() >= n; });
    };
    box->push({0, 5, 2, 0x43, 0x00});
    ASSERT_TRUE(waitEvents(1));
    box->push({0, 5, 2, 0x43, 0x00});   // nothing changed
    box->push({0, 5, 2, 0x43, 0x85});   // channel 1: pressed, three steps back
    ASSERT_TRUE(waitEvents(2));
    box->push({0, 5, 3, 0x43, 0x85}); // too short for three channels: ignored
    box->push({0, 1, 'x', 'y'});      // a marker: once it is taken, the reports before it were seen
    char marker[2];
    ASSERT_EQ(CommsErrors(), link->receive(1, marker, 2, nullptr));
    std::lock_guard lock(m);
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(0u, events[0].channel);
    EXPECT_EQ(3, events[0].delta);
    EXPECT_EQ(0u, events[0].pressed);
    EXPECT_EQ(1u, events[1].channel);
    EXPECT_EQ(-5, events[1].delta);
    EXPECT_EQ(1u, events[1].pressed);
    EXPECT_EQ(0u, events[1].time % 1000);
}

TEST_P(OrvSBThreadTest, QueueKeepsTheNewest1024UnclaimedReports)
{
    openLink();
    link->setReadTimeout(10000); // the worker may take a while over so many reports
    for (int i = 0; i < 1025; ++i)
        box->push({0, 1, static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)});
    box->push({0, 0, 'm', 'k'}); // taking it proves all before it were queued
    char buffer[2];
    ASSERT_EQ(CommsErrors(), link->receive(0, buffer, 2, nullptr));
    EXPECT_EQ("mk", std::string(buffer, 2));
    ASSERT_EQ(CommsErrors(), link->receive(1, buffer, 2, nullptr));
    EXPECT_EQ(2, buffer[0]); // 0 and 1 were displaced by 1024 and the marker
    EXPECT_EQ(0, buffer[1]);
}

TEST_P(OrvSBThreadTest, UnplugMidWriteFailsTheSenderAndEndsTheWorker)
{
    openLink();
    box->unplugAfterSerialReport = true;
    const std::string data(100, 'u');
    unsigned sent = 0;
    EXPECT_EQ(CommsErrors(orvo::ErrorFailed), link->writeSerial(data.data(), 100, &sent));
    EXPECT_EQ(61u, sent); // the first report made it

    // The worker leaves on its own; joining must not block for long.
    auto joined = std::async(std::launch::async, [&] { link->join(); });
    ASSERT_EQ(std::future_status::ready, joined.wait_for(kBound));
    EXPECT_FALSE(link->isRunning());
    EXPECT_FALSE(link->isDeviceOpen());
    char buffer[1];
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), link->readSerial(buffer, 1, nullptr));
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidPort), link->writeSerial("x", 1, nullptr));
    link->close();
}

TEST_P(OrvSBThreadTest, CloseCancelsWaitingTransfers)
{
    openLink();
    link->setReadTimeout(60000);
    std::promise<void> waiting;
    auto reader = std::async(std::launch::async, [&] {
        char buffer[1];
        waiting.set_value();
        return link->readSerial(buffer, 1, nullptr);
    });
    waiting.get_future().wait();
    // The read may not have reached its wait yet; a close before it finds the device closed.
    link->close();
    ASSERT_EQ(std::future_status::ready, reader.wait_for(kBound));
    const CommsErrors result = reader.get();
    EXPECT_TRUE(result == (orvo::ErrorFailed | orvo::ErrorCancelled | orvo::ErrorIncomplete) ||
                result == CommsErrors(orvo::ErrorInvalidPort))
        << result.value();
}

TEST_P(OrvSBThreadTest, PurgeDropsUnclaimedReports)
{
    openLink();
    box->pushSerial({{0, 'o'}, {0, 'l'}, {0, 'd'}});
    settle();
    char buffer[3];
    link->purge();
    link->setReadTimeout(10);
    unsigned count = 9;
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, link->readSerial(buffer, 3, &count));
    EXPECT_EQ(0u, count);
}

TEST_P(OrvSBThreadTest, ConfigureWhileRunningSendsTheNewDivisor)
{
    openLink();
    auto settings = link->settings();
    settings.baudRate = 115200;
    EXPECT_EQ(CommsErrors(), link->configure(settings));
    EXPECT_EQ(16, box->divisor);
    settings.baudRate = 4800;
    EXPECT_EQ(CommsErrors(orvo::ErrorInvalidSettings), link->configure(settings));
    EXPECT_EQ(16, box->divisor);
}

INSTANTIATE_TEST_SUITE_P(Devices, OrvSBThreadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WaitDescriptor" : "BlockingReads";
                         });

} // namespace
