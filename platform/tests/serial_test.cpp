#include "orvo/platform/serial.h"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using orvo::platform::SerialControlBlock;
using orvo::platform::SerialTermiosFlags;

constexpr tcflag_t kCustomRate = 0010000; // BOTHER, which <termios.h> does not name

TEST(SerialTermiosFlags, ControlBlockToFlags)
{
    struct Case
    {
        const char* name;
        SerialControlBlock block;
        bool ok;
        tcflag_t cflag; // without CREAD and CLOCAL, which every valid block has
        tcflag_t iflag;
        bool custom;
    };
    auto block = [](std::uint32_t baud, int size, int parity, int stop) {
        SerialControlBlock b;
        b.baudRate = baud;
        b.byteSize = std::uint8_t(size);
        b.parity = std::uint8_t(parity);
        b.stopBits = std::uint8_t(stop);
        return b;
    };
    SerialControlBlock checked = block(19200, 7, 2, 0);
    checked.checkParity = true;
    SerialControlBlock rtscts = block(115200, 8, 0, 0);
    rtscts.ctsOutputFlow = rtscts.rtsHandshake = true;
    SerialControlBlock xonxoff = block(9600, 8, 0, 0);
    xonxoff.xonXoffInput = xonxoff.xonXoffOutput = true;
    const Case cases[] = {
        {"8N1", block(115200, 8, 0, 0), true, B115200 | CS8, 0, false},
        {"7E1 checked", checked, true, B19200 | CS7 | PARENB, INPCK, false},
        {"6O2", block(9600, 6, 1, 2), true, B9600 | CS6 | PARENB | PARODD | CSTOPB, 0, false},
        {"5 mark 1.5", block(300, 5, 3, 1), true, B300 | CS5 | PARENB | PARODD | CMSPAR | CSTOPB, 0, false},
        {"8 space", block(4000000, 8, 4, 0), true, B4000000 | CS8 | PARENB | CMSPAR, 0, false},
        {"RTS/CTS", rtscts, true, B115200 | CS8 | CRTSCTS, 0, false},
        {"XON/XOFF", xonxoff, true, B9600 | CS8, IXON | IXOFF, false},
        {"custom rate", block(250000, 8, 0, 0), true, kCustomRate | CS8, 0, true},
        {"rate 0", block(0, 8, 0, 0), false, 0, 0, false},
        {"size 9", block(9600, 9, 0, 0), false, 0, 0, false},
        {"parity 5", block(9600, 8, 5, 0), false, 0, 0, false},
        {"1.5 stops with 8 bits", block(9600, 8, 0, 1), false, 0, 0, false},
        {"2 stops with 5 bits", block(9600, 5, 0, 2), false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerialTermiosFlags f;
        ASSERT_EQ(c.ok, orvo::platform::serialTermiosFlags(c.block, f));
        if (!c.ok)
            continue;
        EXPECT_EQ(c.cflag | CREAD | CLOCAL, f.cflag);
        EXPECT_EQ(c.iflag, f.iflag);
        EXPECT_EQ(c.custom, f.customSpeed);
        EXPECT_EQ(c.block.baudRate, f.speed);
    }
    EXPECT_EQ(4000000u, orvo::platform::highestStandardBaudRate());
}

TEST(SerialDevice, ReadEndsAtTimeOutOrHangUp)
{
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(0, ::openpty(&master, &slave, name, nullptr, nullptr));
    orvo::platform::SerialDevice dev;
    ASSERT_EQ(orvo::platform::SerialOpenError::None, dev.open(name));
    orvo::platform::SerialTimeouts t;
    t.readTotalConstantMs = 20;
    ASSERT_TRUE(dev.setTimeouts(t));

    char buf[8];
    std::uint32_t got = 9;
    EXPECT_TRUE(dev.read(buf, 8, got));
    EXPECT_EQ(0u, got);
    ASSERT_EQ(2, ::write(master, "hi", 2));
    // The bytes reach the terminal end through a kernel worker: the 20 ms read waits for them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int arrived = 0;
    while (::ioctl(slave, FIONREAD, &arrived) == 0 && arrived < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    ASSERT_EQ(2, arrived);
    EXPECT_TRUE(dev.read(buf, 8, got));
    EXPECT_EQ(2u, got);

    t.readTotalConstantMs = 0; // no limit: only the hang-up ends it
    ASSERT_TRUE(dev.setTimeouts(t));
    auto reading = std::async(std::launch::async, [&] {
        std::uint32_t n = 0;
        return dev.read(buf, 8, n);
    });
    ::close(master);
    ASSERT_EQ(std::future_status::ready, reading.wait_for(std::chrono::seconds(5)));
    EXPECT_FALSE(reading.get());
    std::uint32_t errors = 0, waiting = 0;
    EXPECT_FALSE(dev.clearErrors(errors, waiting));
    ::close(slave);
}

} // namespace
