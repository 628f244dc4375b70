#include "orvo/orvo_serialportasync.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "orvo_test_eventloop.h"
#include "orvo_test_ptydevice.h"

namespace {

using orvo::ByteArray;
using orvo::SerialPortAsync;
using orvo::SerialPortBase;

SerialPortBase::Settings settings(std::uint32_t baud = 115200)
{
    SerialPortBase::Settings s;
    s.baudRate = baud;
    return s;
}

ByteArray bytes(const std::string& s)
{
    return ByteArray(s.begin(), s.end());
}

std::string text(const SerialPortAsync::Entry& e)
{
    return e.data ? std::string(e.data->begin(), e.data->end()) : std::string();
}

/// Spins without sleeping until the condition holds or the bound passes.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class SerialPortAsyncPty : public orvo::test::EventLoopTest
{
protected:
    SerialPortAsyncPty()
    {
        port.transferSignal.connect([this](unsigned n, orvo::SerialPortError e) {
            onGuiThread = onGuiThread && std::this_thread::get_id() == gui;
            transfers.emplace_back(n, e.error.value());
        });
        port.dataSignal.connect([this] {
            onGuiThread = onGuiThread && std::this_thread::get_id() == gui;
            ++dataSignals;
        });
    }

    orvo::test::PtyDevice device{"ttyAsync"};
    SerialPortAsync port;
    const std::thread::id gui = std::this_thread::get_id();
    bool onGuiThread = true;
    std::vector<std::pair<unsigned, std::uint32_t>> transfers;
    int dataSignals = 0;
};

TEST_F(SerialPortAsyncPty, OpenFailures)
{
    EXPECT_EQ(port.open(device.dir().string() + "/missing", settings()).value(), orvo::ErrorInvalidPort);
    EXPECT_FALSE(port.isOpen());

    SerialPortBase::Settings oneAndHalf = settings();
    oneAndHalf.stopBits = SerialPortBase::StopBitsOneAndHalf; // termios has no 1.5 stop bits
    EXPECT_EQ(port.open(device.link(), oneAndHalf).value(), orvo::ErrorInvalidSettings);
    EXPECT_FALSE(port.isOpen());

    SerialPortBase::Settings mark = settings();
    mark.parity = SerialPortBase::ParityMark;
    ASSERT_EQ(port.open(device.link(), mark).value(), 0u);
    EXPECT_TRUE(port.isOpen());
    termios t{};
    ASSERT_EQ(::tcgetattr(device.slave(), &t), 0);
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8)); // pseudo-terminals take no other size
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortAsyncPty, WritesInOrderAndDataArrivesOnTheGuiThread)
{
    ASSERT_EQ(port.open(device.link(), settings()).value(), 0u);
    port.write(bytes("one,"));
    port.write(bytes("two,"));
    port.write(bytes("three"));
    EXPECT_EQ(device.receive(13), "one,two,three");
    ASSERT_TRUE(runLoopUntil([&] { return transfers.size() == 3; }));
    EXPECT_EQ(transfers, (std::vector<std::pair<unsigned, std::uint32_t>>{{4, 0}, {4, 0}, {5, 0}}));

    device.send("hello");
    ASSERT_TRUE(runLoopUntil([&] { return dataSignals > 0 && port.receivedCount() > 0; }));
    std::string got;
    while (port.receivedCount() > 0)
        got += text(port.takeReceived());
    if (got.size() < 5) {
        ASSERT_TRUE(waitFor([&] { return port.receivedCount() > 0; }));
        got += text(port.takeReceived());
    }
    EXPECT_EQ(got, "hello");
    const SerialPortAsync::Entry none = port.takeReceived();
    EXPECT_EQ(none.data, nullptr);
    EXPECT_FALSE(none.error);

    // Entries outlive close.
    device.send("kept");
    ASSERT_TRUE(waitFor([&] { return port.receivedCount() > 0; }));
    port.close();
    EXPECT_FALSE(text(port.takeReceived()).empty());
    EXPECT_TRUE(onGuiThread);
}

TEST_F(SerialPortAsyncPty, UnreadChunksOverflowIntoOneOverrunEntry)
{
    ASSERT_EQ(port.open(device.link(), settings()).value(), 0u);
    const std::size_t chunks = 5000;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t before = port.receivedCount();
        device.send("x");
        // One byte at a time, each taken by its own read.
        if (before <= SerialPortAsync::kMaxDataEntries) {
            ASSERT_TRUE(waitFor([&] { return port.receivedCount() > before; })) << i;
        }
    }
    port.close();
    std::size_t data = 0, overruns = 0;
    for (SerialPortAsync::Entry e = port.takeReceived(); e.data || e.error; e = port.takeReceived()) {
        if (e.data)
            ++data;
        else if (e.error == orvo::ErrorOverrun)
            ++overruns;
    }
    EXPECT_EQ(data, SerialPortAsync::kMaxDataEntries);
    EXPECT_EQ(overruns, 1u);
}

TEST_F(SerialPortAsyncPty, ClearDropsAWriteInFlight)
{
    ASSERT_EQ(port.open(device.link(), settings()).value(), 0u);
    // More than the terminal buffers: the write stays under way while nobody reads.
    port.write(ByteArray(1 << 20, 'a'));
    port.write(bytes("queued"));
    ASSERT_TRUE(device.arrived(0));
    port.clear();
    // Drain what went out before the cancel, then one more write shows the order of signals.
    for (;;) {
        pollfd p{device.master(), POLLIN, 0};
        char buffer[4096];
        if (::poll(&p, 1, 200) <= 0 || ::read(device.master(), buffer, sizeof buffer) <= 0)
            break;
    }
    port.write(bytes("after"));
    ASSERT_TRUE(runLoopUntil([&] { return !transfers.empty(); }));
    drainEvents();
    EXPECT_EQ(transfers, (std::vector<std::pair<unsigned, std::uint32_t>>{{5, 0}}));
}

TEST_F(SerialPortAsyncPty, SurvivesThePeerVanishing)
{
    ASSERT_EQ(port.open(device.link(), settings()).value(), 0u);
    device.closeMaster();
    ASSERT_TRUE(runLoopUntil([&] { return port.receivedCount() > 0; }));
    const SerialPortAsync::Entry e = port.takeReceived();
    EXPECT_EQ(e.data, nullptr);
    EXPECT_EQ(e.error.value(), orvo::ErrorIo);
    // Reported once, not again and again.
    drainEvents();
    EXPECT_EQ(port.receivedCount(), 0u);

    port.write(bytes("lost"));
    ASSERT_TRUE(runLoopUntil([&] { return !transfers.empty(); }));
    EXPECT_EQ(transfers.front().second, std::uint32_t(orvo::ErrorIo));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(onGuiThread);
}

} // namespace
