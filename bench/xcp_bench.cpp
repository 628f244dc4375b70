// XCP round trips through the whole engine (request, worker thread, UDP on loopback, the test
// slave, notification, GUI-side hand-over) against a raw UDP round trip of the same machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "comms/orvocom_test_nativeecu.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/xcp/orvocom_xcpcomms.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "xcp/orvocom_test_xcpslave.h"

namespace {

using namespace orvocom;
using Clock = std::chrono::steady_clock;

void reportPercentiles(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// An echo thread and a client, both plain sockets: the floor any engine stands on. With
// handOver, the client is a worker thread that passes each reply to this thread, asleep on a
// semaphore as a GUI thread waits for its posted message: the floor of an engine with a worker.
void rawUdpRoundTrip(benchmark::State& state, bool handOver)
{
    const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&sa), &len);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        std::uint8_t b[64];
        while (!stop)
        {
            pollfd p{server, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            const ssize_t n = ::recvfrom(server, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n > 0)
                ::sendto(server, b, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), fl);
        }
    });
    const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    std::vector<double> us;
    const std::uint8_t packet[12] = {8, 0, 0, 0, 0xF4, 4, 0, 0, 0, 0, 1, 0};
    const auto roundTrip = [&] {
        ::send(client, packet, sizeof packet, 0);
        std::uint8_t b[64];
        pollfd p{client, POLLIN, 0};
        ::poll(&p, 1, 1000);
        ::recv(client, b, sizeof b, 0);
    };
    std::binary_semaphore go{0}, done{0};
    std::atomic<bool> workerStop{false};
    std::thread worker;
    if (handOver)
        worker = std::thread([&] {
            for (;;)
            {
                go.acquire();
                if (workerStop)
                    return;
                roundTrip();
                done.release();
            }
        });
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        if (handOver)
        {
            go.release();
            done.acquire();
        }
        else
            roundTrip();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, us);
    if (handOver)
    {
        workerStop = true;
        go.release();
        worker.join();
    }
    stop = true;
    echo.join();
    ::close(client);
    ::close(server);
}
void BM_RawUdpRoundTrip(benchmark::State& state)
{
    rawUdpRoundTrip(state, false);
}
BENCHMARK(BM_RawUdpRoundTrip)->UseRealTime();

void BM_RawUdpRoundTripHandedOver(benchmark::State& state)
{
    rawUdpRoundTrip(state, true);
}
BENCHMARK(BM_RawUdpRoundTripHandedOver)->UseRealTime();

class EngineRig
{
public:
    EngineRig() : server(slave, test::XcpSlaveServer::Kind::Udp)
    {
        CommsApi::setDirectDispatch(true);
        factory = XcpCommsFactory::udp(CommsSettings(), XcpEthernetSettings{false, "127.0.0.1", server.port(), 0});
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<XcpComms>(p, factory);
        // Plays the GUI thread without spinning: woken the way a posted message would wake it.
        engine->setWakeHandler([this] { woken.release(); });
        engine->connect();
        const std::uint64_t id = mediator.sequence;
        test::pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; });
    }
    ~EngineRig() { engine.reset(); }

    bool run(std::uint64_t id)
    {
        for (;;)
        {
            engine->processCompleted();
            if (mediator.finished.count(id) != 0)
                break;
            woken.try_acquire_for(std::chrono::milliseconds(5));
        }
        return mediator.finished[id] == 0;
    }

    test::XcpSlave slave;
    test::XcpSlaveServer server;
    test::RecordingMediator mediator;
    std::shared_ptr<XcpCommsFactory> factory;
    std::unique_ptr<XcpComms> engine;
    std::binary_semaphore woken{0};
};

void BM_XcpShortUpload(benchmark::State& state)
{
    EngineRig rig;
    std::vector<double> us;
    const comms::Command read(EcuDataRef{test::XcpSlave::kBase, 4, 0}, comms::CommandRead);
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        if (!rig.run(rig.engine->readWrite(read, 0, 0)))
            state.SkipWithError("read failed");
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, us);
}
BENCHMARK(BM_XcpShortUpload)->UseRealTime();

// SET_MTA and one DOWNLOAD: two round trips.
void BM_XcpDownload(benchmark::State& state)
{
    EngineRig rig;
    std::vector<double> us;
    comms::Command write(EcuDataRef{test::XcpSlave::kBase, 6, 0}, comms::CommandWrite);
    write.data = SmallBuffer{1, 2, 3, 4, 5, 6};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        if (!rig.run(rig.engine->readWrite(write, 0, 0)))
            state.SkipWithError("write failed");
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    reportPercentiles(state, us);
}
BENCHMARK(BM_XcpDownload)->UseRealTime();

void BM_XcpUploadThroughput(benchmark::State& state)
{
    EngineRig rig;
    const std::uint32_t size = std::uint32_t(state.range(0));
    const comms::Command read(EcuDataRef{test::XcpSlave::kBase, size, 0}, comms::CommandRead);
    for (auto _ : state)
        if (!rig.run(rig.engine->readWrite(read, 0, 0)))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}
BENCHMARK(BM_XcpUploadThroughput)->Arg(4096)->UseRealTime();

} // namespace
