// Whole-calibration read and write through the native engine against the ECU simulator: in
// process, over a pseudo-terminal whose simulator end is paced like a serial line at 115200
// baud (8O1: 11 bits a byte), and over UDP on 127.0.0.1 to the Ethernet simulator found by its
// announcement. The "of_line" counter is the calibration's bytes per second as a share of that
// serial line's byte rate; in process and over UDP it says how many such lines would be filled.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetportfactory.h"
#include "teskv4/ecusimethernetserver.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "ecusim_testdefinition.h"
#include "ecusim_testlinks.h"
#include "orvo_test_ptydevice.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

constexpr double kBaud = 115200.0;
constexpr double kLineBytesPerSecond = kBaud / 11.0;

enum Link
{
    InProcess = 0,
    Pty = 1,
    Udp = 2,
};

/// The Ethernet simulator's address and port, from its first announcement on loopback.
std::shared_ptr<OrvoCommsFactory> udpFactoryFor(EcuSimulation& sim)
{
    const int heard = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(heard, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(heard, reinterpret_cast<sockaddr*>(&a), &n);
    EcuSimEthernetServer::setAnnouncementDefaults("127.0.0.1", ntohs(a.sin_port), 20);
    sim.setEthernetListenAddress("127.0.0.1");
    sim.start();
    pollfd p{heard, POLLIN, 0};
    std::uint8_t datagram[64];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t got = -1;
    if (::poll(&p, 1, 5000) == 1)
        got = ::recvfrom(heard, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    ::close(heard);
    char fromText[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
    const auto found =
        OrvEthernetBroadcast::parse(datagram, std::size_t(got > 0 ? got : 0), fromText, ntohs(from.sin_port), 0);
    if (!found)
        return {};
    OrvEthernetSettings ethernet;
    ethernet.host = found->fromAddress;
    ethernet.port = found->fromPort;
    ethernet.serial = found->serial;
    return std::make_shared<OrvEthernetPortFactory>(CommsSettings(), ethernet);
}

struct Rig
{
    explicit Rig(Link link, bool blocks) : sim(link == Udp ? EcuSimulation::EthernetKind : EcuSimulation::SerialKind)
    {
        CommsApi::setDirectDispatch(true);
        simDefinition = orvo::RefCountedGuardedPtr<Kiv>(new Kiv(*definition));
        sim.loadDefinition(link == Udp ? "Ethernet" : "COM", simDefinition.get());
        sim.setIdentity(ecusimtest::makeIdentity(blocks ? 0x91 : 0x00));
        for (std::uint32_t i = 0; i < ecusimtest::kRegionLength; ++i)
        {
            const std::uint8_t b = std::uint8_t(i * 7 + 3);
            sim.memory().writeBytes(EcuDataRef{ecusimtest::kRegionStart + i, 1, 0}, &b, KeepState, false);
        }
        if (link == Udp)
        {
            sim.setSerialNumber(12345, 0);
            factory = udpFactoryFor(sim);
            if (!factory)
                return;
        }
        else if (link == Pty)
        {
            pty = std::make_unique<orvo::test::PtyDevice>("ttySIMB");
            sim.setExternalPort(std::make_unique<ecusimtest::MasterPort>(pty->master(), kLineBytesPerSecond));
            factory = std::make_shared<PtyFactory>(pty->link());
        }
        else
            factory = std::make_shared<ecusimtest::InProcessFactory>(sim);
        if (link != Udp)
            sim.start();
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<comms::OrvoComms>(p, factory);
        calibration = Calibration::create(definition.get());
        definition->setCalibration(calibration.get());
        ok = engine->connect() == 0;
        const std::uint64_t id = engine->identify();
        ok = ok && pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; });
        engine->onEcuDefinitionLoaded(definition.get());
    }
    ~Rig()
    {
        definition->setCalibration(nullptr);
        engine.reset();
        sim.stop();
    }
    bool transfer(bool write)
    {
        const std::uint64_t id = write ? engine->writeCalibration(calibration.get(), false)
                                       : engine->readCalibration(calibration.get());
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, std::chrono::seconds(120)) &&
               mediator.finished[id] == 0;
    }

    orvo::RefCountedGuardedPtr<Kiv> definition = ecusimtest::makeDefinition();
    orvo::RefCountedGuardedPtr<Kiv> simDefinition;
    EcuSimulation sim;
    std::unique_ptr<orvo::test::PtyDevice> pty;
    RecordingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    std::unique_ptr<comms::OrvoComms> engine;
    bool ok = false;
};

// Arguments: the link (0 in process, 1 the paced pseudo-terminal, 2 UDP), 1 for blocks, 1 for write.
void BM_SimulatorCalibration(benchmark::State& state)
{
    Rig rig(Link(state.range(0)), state.range(1) != 0);
    if (!rig.ok)
    {
        state.SkipWithError("the simulator did not answer");
        return;
    }
    const bool write = state.range(2) != 0;
    for (auto _ : state)
        if (!rig.transfer(write))
        {
            state.SkipWithError("transfer failed");
            return;
        }
    const double bytes = double(ecusimtest::kRegionLength - 2) * double(state.iterations());
    state.counters["bytes_per_s"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["of_line"] = benchmark::Counter(bytes / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorCalibration)
    ->ArgNames({"link", "blocks", "write"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

} // namespace
