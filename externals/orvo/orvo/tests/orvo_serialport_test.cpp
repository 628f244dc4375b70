#include "orvo/orvo_serialport.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "orvo_test_ptydevice.h"
#include "orvo_test_recordingsink.h"
#include "orvo_testevent.h"

namespace {

namespace fs = std::filesystem;
using orvo::orvcap::RecordKind;
using S = orvo::SerialPortBase;

constexpr auto kBound = std::chrono::seconds(5);

// The port opens the terminal end of a pseudo-terminal through a stable link, as a device
// that is unplugged and plugged in again keeps its name; the test plays the other end.
class SerialPortPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(link.empty());
        settings.baudRate = 115200;
        port = std::make_unique<orvo::SerialPort>(settings);
        port->setCaptureSink(sink);
    }
    void TearDown() override
    {
        port.reset();
    }
    void newPair()
    {
        pty.newPair();
    }
    void closeMaster()
    {
        pty.closeMaster();
    }
    void openPort()
    {
        ASSERT_EQ(orvo::CommsErrors(), port->open(link));
        sink->clear();
    }
    void send(const std::string& bytes)
    {
        pty.send(bytes);
    }
    std::string receive(std::size_t count)
    {
        return pty.receive(count);
    }
    // Bounded wait until the port sees `count` bytes waiting. Bytes sent reach the terminal
    // end through a kernel worker, so a read with a short time-out waits for them first.
    bool waitingBecomes(unsigned count)
    {
        const auto end = std::chrono::steady_clock::now() + kBound;
        unsigned waiting = 0;
        while (std::chrono::steady_clock::now() < end)
        {
            port->status(waiting);
            if (waiting == count)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    termios slaveTermios()
    {
        termios t{};
        ::tcgetattr(pty.slave(), &t);
        return t;
    }
    std::string readPort(unsigned length, orvo::CommsErrors expected)
    {
        std::string buf(length, '\0');
        unsigned got = 99;
        EXPECT_EQ(expected, port->readLocked(buf.data(), length, &got, always));
        buf.resize(got);
        return buf;
    }

    orvo::test::PtyDevice pty{"ttyTEST0"};
    const std::string& link = pty.link();
    const fs::path& dir = pty.dir();
    S::Settings settings;
    std::unique_ptr<orvo::SerialPort> port;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(SerialPortPty, OpenFailures)
{
    orvo::SerialPort unset;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidSettings), unset.open(link));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->open((dir / "missing").string()));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->open("/dev/null")) << "not a terminal";

    openPort();
    orvo::SerialPort other(settings);
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorPortInUse), other.open(link));
    port->close();
    EXPECT_EQ(orvo::CommsErrors(), other.open(link)) << "free again after close";
}

TEST_F(SerialPortPty, ClosedPortReportsInvalidPort)
{
    char buf[4];
    unsigned n = 7;
    unsigned waiting = 7;
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->status(waiting));
    EXPECT_EQ(0u, waiting);
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->read(buf, 4, &n, always));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->write(buf, 4, &n));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->configure(settings));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->setTimeouts(10));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidPort), port->setControlLines(S::SetDtr));
    EXPECT_EQ(0u, port->modemStatus());
    port->purge();
    EXPECT_TRUE(sink->events().empty());
}

TEST_F(SerialPortPty, SettingsBecomeTermiosFlags)
{
    struct Case
    {
        const char* name;
        std::uint32_t baud;
        speed_t speed;
        S::StopBits stop;
        S::FlowControl flow;
    };
    const Case cases[] = {
        {"9600 one stop", 9600, B9600, S::StopBitsOne, S::FlowNone},
        {"115200 two stops", 115200, B115200, S::StopBitsTwo, S::FlowNone},
        {"4M RTS/CTS", 4000000, B4000000, S::StopBitsOne, S::FlowRtsCts},
        {"57600 XON/XOFF", 57600, B57600, S::StopBitsOne, S::FlowXonXoff},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        S::Settings s = settings;
        s.baudRate = c.baud;
        s.stopBits = c.stop;
        s.flowControl = c.flow;
        port->setSettings(s);
        ASSERT_EQ(orvo::CommsErrors(), port->open(link));
        const termios t = slaveTermios();
        EXPECT_EQ(c.speed, ::cfgetospeed(&t));
        EXPECT_EQ(CS8, t.c_cflag & CSIZE);
        EXPECT_EQ(0u, t.c_cflag & PARENB);
        EXPECT_EQ(c.stop == S::StopBitsTwo, (t.c_cflag & CSTOPB) != 0);
        EXPECT_EQ(c.flow == S::FlowRtsCts, (t.c_cflag & CRTSCTS) != 0);
        EXPECT_EQ(c.flow == S::FlowXonXoff ? tcflag_t(IXON | IXOFF) : 0u, t.c_iflag & (IXON | IXOFF));
        if (c.flow == S::FlowXonXoff)
        {
            EXPECT_EQ(0x11, t.c_cc[VSTART]);
            EXPECT_EQ(0x13, t.c_cc[VSTOP]);
        }
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG));
        port->close();
    }

    S::Settings custom = settings;
    custom.baudRate = 250000;
    port->setSettings(custom);
    EXPECT_EQ(orvo::CommsErrors(), port->open(link)) << "a rate without a B constant";
}

TEST_F(SerialPortPty, LineSettingsThePtyCannotKeep)
{
    openPort();
    // A pseudo-terminal always carries 8 data bits without parity.
    S::Settings seven = settings;
    seven.dataBits = S::DataBits7;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorInvalidSettings), port->configure(seven));
    EXPECT_TRUE(port->isOpen());
    const termios kept = slaveTermios();
    EXPECT_EQ(B115200, ::cfgetospeed(&kept)) << "previous settings kept";

    S::Settings odd = settings;
    odd.parity = S::ParityOdd;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorUnsupportedSettings), port->configure(odd));
    EXPECT_FALSE(port->isOpen());

    port->setSettings(odd);
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorUnsupportedSettings), port->open(link));
    EXPECT_FALSE(port->isOpen());
}

TEST_F(SerialPortPty, TransfersAreTraced)
{
    port->protocolTag = 10;
    openPort();
    unsigned written = 0;
    EXPECT_EQ(orvo::CommsErrors(), port->writeLocked("hello", 5, &written));
    EXPECT_EQ(5u, written);
    EXPECT_EQ("hello", receive(5));

    send(std::string("\x00\x7F\xFFz", 4));
    ASSERT_TRUE(waitingBecomes(4));
    EXPECT_EQ(std::string("\x00\x7F\xFFz", 4), readPort(4, orvo::ErrorNone));
    EXPECT_EQ("", readPort(0, orvo::ErrorNone));

    const auto events = sink->events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(RecordKind::Transmitted, events[0].record.kind);
    EXPECT_EQ(10, events[0].record.tag);
    EXPECT_EQ("hello", events[0].payload);
    EXPECT_EQ(RecordKind::Received, events[1].record.kind);
    EXPECT_EQ(std::string("\x00\x7F\xFFz", 4), events[1].payload);
    EXPECT_EQ(RecordKind::Received, events[2].record.kind);
    EXPECT_EQ("", events[2].payload);
    EXPECT_LE(events[0].record.time, events[1].record.time);
}

TEST_F(SerialPortPty, ReadTimeOutAfterPartOfTheBytes)
{
    settings.readTimeoutConstantMs = 30;
    settings.readTimeoutPerByteMs = 0;
    port->setSettings(settings);
    openPort();

    EXPECT_EQ("", readPort(4, orvo::ErrorTimeout));
    send("abc");
    ASSERT_TRUE(waitingBecomes(3));
    EXPECT_EQ("", readPort(10, orvo::ErrorTimeout | orvo::ErrorIncomplete));

    const auto events = sink->events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(RecordKind::ReceiveFailed, events[0].record.kind);
    EXPECT_EQ(RecordKind::ReceiveFailed, events[1].record.kind);
    EXPECT_EQ(3, events[1].record.tag);
    EXPECT_EQ("ERROR", events[1].payload);
    EXPECT_EQ(RecordKind::Received, events[2].record.kind);
    EXPECT_EQ("abc", events[2].payload);
}

TEST_F(SerialPortPty, CheckerAbortsWithoutPurging)
{
    settings.readTimeoutConstantMs = 30;
    settings.readTimeoutPerByteMs = 0;
    port->setSettings(settings);
    openPort();
    send("abc");
    ASSERT_TRUE(waitingBecomes(3));

    const bool stop = false;
    orvo::PortCanRunCheckerBool stopped(&stop);
    char buf[8];
    unsigned got = 9;
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorTimeout), port->readLocked(buf, 8, &got, stopped));
    EXPECT_EQ(0u, got);
    EXPECT_TRUE(waitingBecomes(3)) << "an aborted read leaves the data";

    // One call gets the three bytes at its time-out; the checker then ends the read.
    struct OnceChecker : orvo::PortCanRunChecker
    {
        int calls = 0;
        bool canRun() override
        {
            return calls++ == 0;
        }
    } once;
    EXPECT_EQ(orvo::ErrorTimeout | orvo::ErrorIncomplete, port->readLocked(buf, 8, &got, once));
    EXPECT_EQ(0u, got);
    const auto events = sink->events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ("abc", events[2].payload);
}

TEST_F(SerialPortPty, PurgeDiscardsReceivedData)
{
    openPort();
    send("xyz");
    ASSERT_TRUE(waitingBecomes(3));
    port->purgeLocked();
    unsigned waiting = 9;
    EXPECT_EQ(orvo::CommsErrors(), port->status(waiting));
    EXPECT_EQ(0u, waiting);
}

TEST_F(SerialPortPty, WriteTimeOutWhenTheOtherEndStopsReading)
{
    settings.writeTimeoutConstantMs = 30;
    settings.writeTimeoutPerByteMs = 0;
    port->setSettings(settings);
    openPort();
    const std::vector<std::uint8_t> big(1 << 20, 0x55);
    unsigned written = 0;
    EXPECT_EQ(orvo::CommsErrors(), port->writeLocked(big.data(), unsigned(big.size()), &written));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorIncomplete), port->writeVector(big));
}

TEST_F(SerialPortPty, SuspendAndResumeOutput)
{
    settings.writeTimeoutConstantMs = 30;
    port->setSettings(settings);
    openPort();
    EXPECT_EQ(orvo::CommsErrors(), port->setControlLines(S::SetXoff));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorIncomplete), port->writeVector({'a', 'b'}));
    EXPECT_EQ(orvo::CommsErrors(), port->setControlLines(S::SetXon));
    EXPECT_EQ(orvo::CommsErrors(), port->writeVector({'c', 'd'}));
    EXPECT_EQ("cd", receive(2));
    EXPECT_EQ(orvo::CommsErrors(), port->setControlLines(S::SetBreak));
    EXPECT_EQ(orvo::CommsErrors(), port->setControlLines(S::ClearBreak));
    EXPECT_EQ(orvo::CommsErrors(orvo::ErrorFailed), port->setControlLines(static_cast<S::LineOperation>(8)));
}

TEST_F(SerialPortPty, ModemLines)
{
    openPort();
    int lines = 0;
    if (::ioctl(pty.slave(), TIOCMGET, &lines) != 0)
    {
        for (S::LineOperation op : {S::SetDtr, S::ClearDtr, S::SetRts, S::ClearRts})
            EXPECT_EQ(orvo::CommsErrors(orvo::ErrorFailed), port->setControlLines(op));
        EXPECT_EQ(0u, port->modemStatus());
        GTEST_SKIP() << "a pseudo-terminal has no modem lines: DTR, RTS and the inputs refuse with ErrorFailed";
    }
    EXPECT_EQ(orvo::CommsErrors(), port->setControlLines(S::SetDtr));
    EXPECT_EQ(0u, port->modemStatus() & ~0xF0u);
}

TEST_F(SerialPortPty, VanishingPeerEndsWaitingTransfersAndThePortReopens)
{
    struct Case
    {
        const char* name;
        bool reading;
    };
    for (const Case c : {Case{"reader", true}, Case{"writer", false}})
    {
        SCOPED_TRACE(c.name);
        settings.readTimeoutConstantMs = 60000;
        settings.writeTimeoutConstantMs = 60000;
        port->setSettings(settings);
        openPort();

        orvo::test::Event started;
        struct StartChecker : orvo::PortCanRunChecker
        {
            orvo::test::Event* started;
            bool canRun() override
            {
                started->set();
                return true;
            }
        } checker;
        checker.started = &started;
        std::vector<std::uint8_t> data(c.reading ? 10 : 1 << 20, 0x33);
        unsigned moved = 0;
        auto transfer = std::async(std::launch::async, [&] {
            return c.reading ? port->readLocked(data.data(), 10, &moved, checker)
                             : port->writeLocked(data.data(), unsigned(data.size()), &moved);
        });
        if (c.reading)
        {
            send("ab");
            ASSERT_TRUE(started.wait(kBound));
        }
        else
        {
            pollfd p{pty.master(), POLLIN, 0};
            ASSERT_EQ(1, ::poll(&p, 1, 5000)) << "the writer is under way";
        }
        sink->clear();
        closeMaster();
        ASSERT_EQ(std::future_status::ready, transfer.wait_for(kBound)) << "nothing stays blocked";
        const orvo::CommsErrors result = transfer.get();
        // The failed call reports every line error when the device can no longer be asked; when the
        // hang-up lands between the failed transfer and that question, it reports the failure itself.
        const std::uint32_t v = result.value();
        constexpr std::uint32_t failedOrTimedOut = std::uint32_t(orvo::ErrorFailed) | std::uint32_t(orvo::ErrorTimeout);
        EXPECT_TRUE((v & 0xFFFFu) == 0xFFFFu || (v & failedOrTimedOut) != 0)
            << std::hex << v << ", moved " << std::dec << moved;
        const auto events = sink->events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(c.reading ? RecordKind::ReceiveFailed : RecordKind::TransmitFailed, events[0].record.kind);
        EXPECT_EQ(orvo::CommsErrors(0xFFFF), port->status());

        // Plugged in again under the same name.
        port->close();
        newPair();
        settings.readTimeoutConstantMs = 1000;
        port->setSettings(settings);
        openPort();
        send("ok");
        ASSERT_TRUE(waitingBecomes(2));
        EXPECT_EQ("ok", readPort(2, orvo::ErrorNone));
    }
}

} // namespace
