// Cost of the clocks and locks that the communication engines use on every service pass.

#include <benchmark/benchmark.h>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_precisionclock.h"
#include "orvo/orvo_rwmutex.h"
#include "orvo/orvo_tickcounter.h"

namespace {

void TickCounterRead(benchmark::State& state)
{
    orvo::TickCounter counter;
    for (auto _ : state)
        benchmark::DoNotOptimize(counter.read());
}
BENCHMARK(TickCounterRead);

void PrecisionClockUpdate(benchmark::State& state)
{
    orvo::PrecisionClock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.updateTimeOfDay());
}
BENCHMARK(PrecisionClockUpdate);

void CriticalSectionEnterLeave(benchmark::State& state)
{
    orvo::CriticalSection section;
    for (auto _ : state) {
        orvo::CriticalSection::Scope scope(section);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CriticalSectionEnterLeave);

void RwMutexRead(benchmark::State& state)
{
    static orvo::RwMutex mutex;
    for (auto _ : state) {
        orvo::RwMutex::ReadGuard guard(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RwMutexRead)->Threads(1)->Threads(4);

void RwMutexWrite(benchmark::State& state)
{
    orvo::RwMutex mutex;
    for (auto _ : state) {
        orvo::RwMutex::WriteGuard guard(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RwMutexWrite);

} // namespace
