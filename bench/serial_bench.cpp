// Serial loopback over a pseudo-terminal: the port writes a block, the other end echoes it, the
// port reads it back. A pseudo-terminal keeps no baud timing, so the ratio to the line rate
// (8N1: baud / 10 bytes per second) shows the port's own overhead, not a wire's.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "orvo/orvo_serialport.h"
#include "orvo/platform/serial.h"

namespace {

class Echo
{
public:
    explicit Echo(int fd) : m_fd(fd), m_thread([this] { run(); }) {}
    ~Echo()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        std::vector<char> buf(4096);
        while (!m_stop)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buf.data(), buf.size());
            for (ssize_t done = 0; n > 0 && done < n;)
            {
                const ssize_t w = ::write(m_fd, buf.data() + done, std::size_t(n - done));
                if (w <= 0)
                    return;
                done += w;
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_SerialLoopback(benchmark::State& state)
{
    const auto baud = static_cast<std::uint32_t>(state.range(0));
    const auto block = static_cast<unsigned>(state.range(1));
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
    {
        state.SkipWithError("openpty failed");
        return;
    }
    orvo::SerialPortBase::Settings settings;
    settings.baudRate = baud;
    settings.readTimeoutConstantMs = 1000;
    settings.writeTimeoutConstantMs = 1000;
    orvo::SerialPort port(settings);
    if (port.open(name))
    {
        state.SkipWithError("open failed");
        return;
    }
    Echo echo(master);
    orvo::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> out(block), in(block);
    for (unsigned i = 0; i < block; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        unsigned n = 0;
        if (port.writeLocked(out.data(), block, &n) || n != block ||
            port.readLocked(in.data(), block, &n, always) || n != block)
        {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    port.close();
    ::close(slave);
    // Both directions cross the pty; the line rate counts one direction's bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * block);
    state.counters["baud"] = baud;
    // Measured bytes per second over the line's bytes per second (8N1: ten bits a byte).
    if (elapsed.count() > 0)
        state.counters["line_ratio"] = double(state.iterations()) * block / elapsed.count() / (baud / 10.0);
    ::close(master);
}

void Rates(benchmark::internal::Benchmark* b)
{
    for (std::int64_t baud : {std::int64_t(115200), std::int64_t(orvo::platform::highestStandardBaudRate())})
        for (std::int64_t block : {16, 256, 1024})
            b->Args({baud, block});
}

BENCHMARK(BM_SerialLoopback)->Apply(Rates)->UseRealTime();

} // namespace
