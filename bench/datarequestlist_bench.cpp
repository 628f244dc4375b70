// The live-data request list for 5,000 listeners: filling the listener table, and building the
// reads from it with the native engine's limits (reads of up to 64 bytes, merged) and with an
// XCP-like link (4-byte alignment) and power-of-two reads. The listeners resemble a large
// definition's live values: 1, 2 and 4 byte values in clusters spread over 64 KiB of RAM, one in
// twenty sharing a start with another, each cluster at one of four rates.

#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvocom/orvocom_datalistenertable.h"

namespace {

using namespace orvocom;

class Receiver : public orvo::GuardedObject
{
public:
    static void receive(orvo::GuardedObject&, const DataListenerSample&) {}
};

std::vector<DataListener> listeners(Receiver& receiver, std::size_t count)
{
    std::mt19937 random(5000);
    std::vector<DataListener> out;
    out.reserve(count);
    std::uint32_t address = 0x8000;
    std::uint32_t rate = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        DataListener l;
        l.receiver = static_cast<orvo::GuardedObject*>(&receiver);
        l.function = &Receiver::receive;
        const std::uint32_t size = 1u << (random() % 3);
        // Mostly the next value of a cluster (now and then after a gap), sometimes a shared
        // start, every twentieth a new cluster at a rate of its own.
        const std::uint32_t pick = random() % 20;
        if (pick == 0)
        {
            address = 0x8000 + std::uint32_t(random() % 0x10000);
            rate = random() % 4;
        }
        else if (pick == 1)
            address += 1 + random() % 8;
        else if (pick > 2)
            address += size;
        l.range = EcuDataRef{address, size, 0};
        l.userValue = std::uint32_t(i);
        l.rate = rate;
        out.push_back(l);
    }
    return out;
}

void fill(DataListenerTable& table, const std::vector<DataListener>& all)
{
    for (const DataListener& l : all)
        table.add(l);
}

void BM_FillTable(benchmark::State& state)
{
    Receiver receiver;
    const std::vector<DataListener> all = listeners(receiver, std::size_t(state.range(0)));
    for (auto _ : state)
    {
        DataListenerTable table;
        fill(table, all);
        benchmark::DoNotOptimize(table.changeCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillTable)->Arg(5000);

void BM_Build(benchmark::State& state, const DataRequestLimits& limits)
{
    Receiver receiver;
    DataListenerTable table;
    fill(table, listeners(receiver, std::size_t(state.range(0))));
    DataRequestList list;
    for (auto _ : state)
    {
        list.clear();
        table.buildRequestList(list, limits);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["reads"] = double(list.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The native engine's reads of up to 64 bytes, with and without merging; an XCP-like link with
// 4-byte alignment; power-of-two reads.
BENCHMARK_CAPTURE(BM_Build, merged64, DataRequestLimits{64, 0, false, true})->Arg(5000);
BENCHMARK_CAPTURE(BM_Build, unmerged64, DataRequestLimits{64, 0, false, false})->Arg(5000);
BENCHMARK_CAPTURE(BM_Build, aligned4merged252, DataRequestLimits{252, 2, false, true})->Arg(5000);
BENCHMARK_CAPTURE(BM_Build, powerOfTwoMerged64, DataRequestLimits{64, 0, true, true})->Arg(5000);

} // namespace
