// Whole-calibration read and write through the native engine against the ECU simulator: in
// process, and over a pseudo-terminal whose simulator end is paced like a serial line at 115200
// baud (8O1: 11 bits a byte). The "of_line" counter is the calibration's bytes per second as a
// share of that line's byte rate; in process it says how many such lines the simulator could fill.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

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

struct Rig
{
    explicit Rig(bool overPty, bool blocks)
    {
        CommsApi::setDirectDispatch(true);
        simDefinition = orvo::RefCountedGuardedPtr<Kiv>(new Kiv(*definition));
        sim.loadDefinition("COM", simDefinition.get());
        sim.setIdentity(ecusimtest::makeIdentity(blocks ? 0x91 : 0x00));
        for (std::uint32_t i = 0; i < ecusimtest::kRegionLength; ++i)
        {
            const std::uint8_t b = std::uint8_t(i * 7 + 3);
            sim.memory().writeBytes(EcuDataRef{ecusimtest::kRegionStart + i, 1, 0}, &b, KeepState, false);
        }
        if (overPty)
        {
            pty = std::make_unique<orvo::test::PtyDevice>("ttySIMB");
            sim.setExternalPort(std::make_unique<ecusimtest::MasterPort>(pty->master(), kLineBytesPerSecond));
            factory = std::make_shared<PtyFactory>(pty->link());
        }
        else
            factory = std::make_shared<ecusimtest::InProcessFactory>(sim);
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
    EcuSimulation sim{EcuSimulation::SerialKind};
    std::unique_ptr<orvo::test::PtyDevice> pty;
    RecordingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Calibration> calibration;
    std::unique_ptr<comms::OrvoComms> engine;
    bool ok = false;
};

// Arguments: 1 over the paced pseudo-terminal (else in process), 1 for blocks, 1 for write.
void BM_SimulatorCalibration(benchmark::State& state)
{
    Rig rig(state.range(0) != 0, state.range(1) != 0);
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
    ->ArgNames({"pty", "blocks", "write"})
    ->ArgsProduct({{0, 1}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

} // namespace
