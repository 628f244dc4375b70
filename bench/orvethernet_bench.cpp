// Request round trips over the Ethernet ECU link on loopback, against an ECU thread that
// answers every request at once; next to them the reference, a plain UDP ping-pong between two
// threads moving the same datagrams. Each reports its mean (the time), p50 and p99.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/comms/orvocom_portadapterorvethernet.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvocom::OrvEthernetDatagram;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

int boundSocket(sockaddr_in& address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    address = loopback(0);
    socklen_t len = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0)
        throw std::runtime_error("socket");
    return fd;
}

// The ECU: a blocking receive, the reply written over the request in place (hello answer or
// data reply, same sequence, same payload), a blocking send. An empty datagram ends it.
class EchoEcu
{
public:
    EchoEcu() : m_fd(boundSocket(m_address)), m_thread([this] { loop(); }) {}
    ~EchoEcu()
    {
        sockaddr_in self;
        const int fd = boundSocket(self);
        ::sendto(fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
        m_thread.join();
        ::close(fd);
        ::close(m_fd);
    }
    std::uint16_t port() const
    {
        return ntohs(m_address.sin_port);
    }
    const sockaddr_in& address() const
    {
        return m_address;
    }

private:
    void loop()
    {
        std::uint8_t buffer[2048];
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n == 0)
                return;
            if (n < ssize_t(OrvEthernetDatagram::kHeaderSize))
                continue;
            buffer[0] = buffer[0] == OrvEthernetDatagram::TypeHello ? 0xFE : 0xFF;
            buffer[1] = buffer[2] = 0;
            buffer[7] = OrvEthernetDatagram::checksum(buffer);
            ::sendto(m_fd, buffer, std::size_t(n), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    sockaddr_in m_address{};
    int m_fd;
    std::thread m_thread;
};

class Latencies
{
public:
    void reserve(std::size_t n)
    {
        m_ns.reserve(n);
    }
    void add(Clock::duration d)
    {
        m_ns.push_back(double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()));
    }
    void report(benchmark::State& state)
    {
        if (m_ns.empty())
            return;
        std::sort(m_ns.begin(), m_ns.end());
        auto at = [&](double q) { return m_ns[std::min(m_ns.size() - 1, std::size_t(q * double(m_ns.size())))] / 1000; };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
    }

private:
    std::vector<double> m_ns;
};

void BM_OrvEthernetRoundTrip(benchmark::State& state)
{
    orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
    EchoEcu ecu;
    orvocom::OrvEthernetSettings settings;
    settings.port = ecu.port();
    orvocom::PortAdapterOrvEthernet adapter(settings);
    if (adapter.open() != 0) {
        state.SkipWithError("open failed");
        return;
    }
    const std::vector<std::uint8_t> request(std::size_t(state.range(0)), 0x5A);
    std::vector<std::uint8_t> reply;
    reply.reserve(request.size());
    orvo::PortCanRunCheckerAlways always;
    adapter.setTimeout(1000); // a loaded machine should not turn into lost replies
    std::int64_t failed = 0;
    Latencies latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        adapter.setExpectedReplyLength(unsigned(request.size()));
        adapter.writeAll(request);
        reply.clear();
        if (adapter.readAppend(reply, unsigned(request.size()), always) != 0 || reply.size() != request.size())
            ++failed;
        latencies.add(Clock::now() - start);
    }
    state.counters["failed"] = double(failed);
    latencies.report(state);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_OrvEthernetRoundTrip)->Arg(8)->Arg(256)->Arg(560)->UseRealTime();

// The reference: the engine's thread sends the same datagram (header and request) with one
// system call and waits in a blocking receive for the reply.
void BM_RawUdpPingPong(benchmark::State& state)
{
    EchoEcu ecu;
    sockaddr_in self;
    const int fd = boundSocket(self);
    std::vector<std::uint8_t> datagram;
    const std::vector<std::uint8_t> request(std::size_t(state.range(0)), 0x5A);
    std::uint8_t reply[2048];
    std::uint32_t sequence = 0;
    std::int64_t failed = 0;
    timeval wait{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    Latencies latencies;
    latencies.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        OrvEthernetDatagram::encode(OrvEthernetDatagram::TypeData, std::uint16_t(request.size()), ++sequence,
                                    request.data(), request.size(), datagram);
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&ecu.address()),
                 sizeof(sockaddr_in));
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        if (n != ssize_t(datagram.size()))
            ++failed;
        latencies.add(Clock::now() - start);
    }
    ::close(fd);
    state.counters["failed"] = double(failed);
    latencies.report(state);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_RawUdpPingPong)->Arg(8)->Arg(256)->Arg(560)->UseRealTime();

} // namespace
