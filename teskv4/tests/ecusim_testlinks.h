#pragma once
// Test fixture: the ways the application's engine reaches the simulator. In-process, through a
// factory whose ports forward to the simulator; or over a pseudo-terminal, the simulator
// holding the master end as its external port (optionally paced like a serial line) while the
// engine opens the terminal end as a serial port.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "orvocom/comms/orvocom_comms_portproxy.h"
#include "orvocom/orvocom_orvocommsfactory.h"
#include "teskv4/ecusimulation.h"

namespace ecusimtest {

/// Hands the engine a port that forwards to the simulator, which stays the simulator's.
class InProcessFactory : public orvocom::OrvoCommsFactory
{
public:
    explicit InProcessFactory(EcuSimulation& sim) : OrvoCommsFactory(settingsFor()), m_sim(sim) {}
    std::unique_ptr<orvocom::comms::Port> createPort() override
    {
        return std::make_unique<orvocom::comms::PortProxy>(&m_sim);
    }
    static orvocom::CommsSettings settingsFor()
    {
        orvocom::CommsSettings s;
        s.selectedName = "SIM";
        s.portType = orvocom::comms::PortTypeSimulator;
        return s;
    }

private:
    EcuSimulation& m_sim;
};

/// The master end of a pseudo-terminal as a port of the ECU core. Not owned: the terminal
/// belongs to the test. With a line rate set, every byte takes its time on the wire.
class MasterPort : public orvocom::comms::Port
{
public:
    explicit MasterPort(int fd, double bytesPerSecond = 0.0) : m_fd(fd), m_rate(bytesPerSecond)
    {
        termios t{};
        if (::tcgetattr(fd, &t) == 0)
        {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    /// The line is cut: reads and writes fail until it is joined again.
    std::atomic<bool> cut{false};
    /// The next block written (a write of more than 64 bytes) arrives with its last byte damaged.
    std::atomic<bool> damageNextBlock{false};
    /// The line is cut just after the next block (a read of more than 64 bytes) arrived.
    std::atomic<bool> cutAfterNextBlock{false};

    std::uint32_t open() override { return 0; }
    std::uint32_t reopen() override { return 0; }
    std::uint32_t close() override { return 0; }
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override
    {
        auto* out = static_cast<std::uint8_t*>(buffer);
        unsigned got = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (got < length && checker.canRun() && std::chrono::steady_clock::now() < end)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || (p.revents & POLLIN) == 0)
                continue;
            const ssize_t n = ::read(m_fd, out + got, length - got);
            if (n <= 0)
                break;
            if (cut.load())
                continue;
            got += unsigned(n);
        }
        pace(got);
        if (got > 64 && cutAfterNextBlock.exchange(false))
            cut = true;
        if (count)
            *count = got;
        return got == length ? 0u : orvocom::comms::PortTimeout;
    }
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count, orvo::PortCanRunChecker& checker) override
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + count);
        unsigned got = 0;
        const std::uint32_t r = read(bytes.data() + at, count, &got, checker);
        bytes.resize(at + got);
        return r;
    }
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override
    {
        return write(bytes.data(), unsigned(bytes.size()), nullptr);
    }
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override
    {
        if (cut.load())
        {
            if (count)
                *count = length;
            return 0;
        }
        pace(length);
        std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data),
                                        static_cast<const std::uint8_t*>(data) + length);
        if (length > 64 && damageNextBlock.exchange(false))
            bytes.back() ^= 0x5A;
        const ssize_t n = ::write(m_fd, bytes.data(), length);
        if (count)
            *count = n > 0 ? unsigned(n) : 0;
        return n == ssize_t(length) ? 0u : orvocom::comms::PortDeviceIo;
    }
    void purge() override
    {
        std::uint8_t sink[256];
        pollfd p{m_fd, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && ::read(m_fd, sink, sizeof sink) > 0)
        {
        }
    }
    void purgeAndDrain(unsigned, bool, orvo::PortCanRunChecker&) override { purge(); }
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink>) override {}
    bool isAvailable() override { return true; }
    void setTimeout(unsigned) override {}
    unsigned timeout() override { return 100; }
    bool usesSmallBlocks() override { return false; }
    bool isPacketLink() override { return false; }
    bool isHidLink() override { return false; }
    unsigned reportLength() override { return 0; }
    unsigned baudRate() override { return m_baud; }
    void setBaudRate(unsigned baud) override { m_baud = baud; }
    orvo::String getNamePrefix() override { return "PTY"; }
    int portType() override { return orvocom::comms::PortTypeSerial; }
    unsigned packetSize() override { return 0; }
    void setProtocolTag(std::uint16_t) override {}

private:
    void pace(unsigned bytes)
    {
        if (m_rate > 0.0 && bytes > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(double(bytes) / m_rate));
    }

    int m_fd;
    double m_rate;
    unsigned m_baud = 38400;
};

} // namespace ecusimtest
