// Emission cost of a signal to 1, 10 and 1000 slots, unguarded lambdas and guarded receivers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "orvo/orvo_signal.h"

namespace {

struct Receiver : orvo::GuardedObject
{
    void onValue(int v)
    {
        sum += v;
    }
    long sum = 0;
};

void BM_EmitLambdaSlots(benchmark::State& state)
{
    orvo::Signal<int> signal;
    long sum = 0;
    for (int i = 0; i < state.range(0); ++i)
        signal.connect([&sum](int v) { sum += v; });
    for (auto _ : state)
        signal.emit(1);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitLambdaSlots)->Arg(1)->Arg(10)->Arg(1000);

void BM_EmitGuardedReceivers(benchmark::State& state)
{
    orvo::Signal<int> signal;
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < state.range(0); ++i)
    {
        receivers.push_back(std::make_unique<Receiver>());
        signal.connect(receivers.back().get(), &Receiver::onValue);
    }
    for (auto _ : state)
        signal.emit(1);
    benchmark::DoNotOptimize(receivers.front()->sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitGuardedReceivers)->Arg(1)->Arg(10)->Arg(1000);

} // namespace
