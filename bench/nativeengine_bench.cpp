// The native engine end to end: request round trips and write-cache throughput over the
// in-memory port and over a pseudo-terminal, with a test ECU answering 13-bit frames at the far
// end. A pseudo-terminal keeps no baud timing, so the ratio to the line rate (8O1 at 115200
// baud: 11 bits a byte) shows how much of a real line the engine could keep busy.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

constexpr double kLineBytesPerSecond = 115200.0 / 11.0;

struct Rig
{
    explicit Rig(bool pty)
    {
        CommsApi::setDirectDispatch(true);
        if (pty)
        {
            ptyEcu = std::make_unique<PtyEcu>(ecu);
            factory = std::make_shared<PtyFactory>(ptyEcu->link());
        }
        else
            factory = std::make_shared<SimulatedFactory>(ecu);
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<comms::OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
        definition->defaultProtocol().maxReadLength = 2;
        definition->defaultProtocol().maxWriteLength = 2;
        ok = engine->connect() == 0;
        const std::uint64_t id = engine->identify();
        ok = ok && pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; });
        engine->onEcuDefinitionLoaded(definition.get());
    }
    ~Rig() { engine.reset(); }

    NativeEcu ecu;
    RecordingMediator mediator;
    std::unique_ptr<PtyEcu> ptyEcu;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    std::unique_ptr<comms::OrvoComms> engine;
    bool ok = false;
};

// One 2-byte read request at a time: queue, exchange, hand back on the GUI side.
void BM_RequestRoundTrip(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    if (!rig.ok)
    {
        state.SkipWithError("no connection");
        return;
    }
    std::uint64_t frames = 0;
    for (auto _ : state)
    {
        const comms::Command read(EcuDataRef{0x0100, 2, 0}, comms::CommandRead);
        const std::uint64_t id = rig.engine->readWrite(read, 0, -1);
        if (!pumpUntil(*rig.engine, [&] { return rig.mediator.finished.count(id) != 0; }))
        {
            state.SkipWithError("request did not finish");
            return;
        }
        frames += 6; // 2 request bytes, 4 reply bytes
    }
    state.counters["round_trips/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["line_ratio"] =
        benchmark::Counter(double(frames) / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RequestRoundTrip)->Arg(0)->Arg(1)->ArgNames({"pty"})->UseRealTime()->MinTime(0.5);

// A block of edits through the write cache until every byte is acknowledged.
void BM_WriteCacheThroughput(benchmark::State& state)
{
    Rig rig(state.range(0) != 0);
    if (!rig.ok)
    {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<std::uint8_t> block(256);
    std::uint8_t fill = 0;
    for (auto _ : state)
    {
        for (auto& b : block)
            b = fill++;
        for (std::uint32_t at = 0; at < block.size(); at += 16)
            rig.engine->write(EcuDataRef{0x0400 + at, 16, 0}, block.data() + at);
        rig.engine->flushWrites();
        if (!pumpUntil(*rig.engine, [&] { return rig.engine->isWriteCacheEmpty(); }))
        {
            state.SkipWithError("writes not acknowledged");
            return;
        }
    }
    const double bytes = double(state.iterations()) * double(block.size());
    state.SetBytesProcessed(std::int64_t(bytes));
    // Each 2-byte write is a 4-byte frame and a 4-byte echo on the line.
    state.counters["line_ratio"] = benchmark::Counter(bytes * 4.0 / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteCacheThroughput)->Arg(0)->Arg(1)->ArgNames({"pty"})->UseRealTime()->MinTime(0.5);

} // namespace
