// Whole-calibration read and write through the native engine over a pseudo-terminal whose ECU
// end is paced like a serial line (8O1: 11 bits a byte) at 115200 and 921600 baud. The
// "of_line" counter is the calibration's bytes per second as a share of the line's byte rate:
// what the protocol's framing, checks and turn-arounds leave of the line.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_blockecu.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

constexpr std::uint32_t kStart = 0x0100;
constexpr std::uint32_t kLength = 0x1000; // with its 2 checksum bytes, which the ECU computes

struct Rig
{
    Rig(bool blocks, double baud)
    {
        CommsApi::setDirectDispatch(true);
        ecu.poke(NativeEcu::kIdentityAddress + 20, blocks ? 0x91 : 0x00);
        block.calSpans = {{kStart, kLength - 2}};
        pty.lineBytesPerSecond = baud / 11.0;
        factory = std::make_shared<PtyFactory>(pty.link());
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<comms::OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
        definition->defaultProtocol().maxReadLength = 2;
        definition->defaultProtocol().maxWriteLength = 2;
        Region* r = definition->createRegion();
        r->setStart(EcuDataRef{kStart, 1, 0});
        r->setChecksumLocation(EcuDataRef{kStart + kLength - 2, 2, 0});
        r->deriveLength();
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
    }
    bool transfer(bool write)
    {
        const std::uint64_t id = write ? engine->writeCalibration(calibration.get(), false)
                                       : engine->readCalibration(calibration.get());
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, std::chrono::seconds(120)) &&
               mediator.finished[id] == 0;
    }

    NativeEcu ecu;
    BlockEcu block{ecu};
    PtyEcu pty{ecu};
    RecordingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    std::unique_ptr<comms::OrvoComms> engine;
    bool ok = false;
};

// Arguments: baud rate, 1 for blocks (else plain 2-byte reads and 1- or 2-byte writes), 1 for write.
void BM_CalibrationTransfer(benchmark::State& state)
{
    const double baud = double(state.range(0));
    Rig rig(state.range(1) != 0, baud);
    if (!rig.ok)
    {
        state.SkipWithError("no ECU");
        return;
    }
    const bool write = state.range(2) != 0;
    for (auto _ : state)
        if (!rig.transfer(write))
        {
            state.SkipWithError("transfer failed");
            return;
        }
    const double bytes = double(kLength - 2) * double(state.iterations());
    state.counters["bytes_per_s"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["of_line"] =
        benchmark::Counter(bytes / (baud / 11.0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalibrationTransfer)
    ->ArgNames({"baud", "blocks", "write"})
    ->ArgsProduct({{115200, 921600}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

} // namespace
