// Storing and loading 100,000 records (an int, a double and a short string) in binary and text form.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "orvo/orvo_archive.h"

namespace {

constexpr int kRecords = 100000;

struct Record
{
    int i = 0;
    double d = 0;
    orvo::String name;
    void serialize(orvo::Archive& ar)
    {
        ar.serialize(i);
        ar.serialize(d);
        ar.serialize(name);
    }
};

std::string storeAll(std::uint32_t mode)
{
    std::ostringstream out;
    orvo::Archive ar(out, orvo::Archive::Save | mode);
    Record r;
    r.name = L"channel";
    for (int k = 0; k < kRecords; ++k) {
        r.i = k;
        r.d = k * 0.25;
        r.serialize(ar);
    }
    return out.str();
}

void BM_Store(benchmark::State& state)
{
    const auto mode = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(storeAll(mode));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kRecords);
}

void BM_Load(benchmark::State& state)
{
    const auto mode = static_cast<std::uint32_t>(state.range(0));
    const std::string data = storeAll(mode);
    for (auto _ : state) {
        std::istringstream in(data);
        orvo::Archive ar(in, orvo::Archive::Load | mode);
        Record r;
        for (int k = 0; k < kRecords; ++k)
            r.serialize(ar);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kRecords);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}

BENCHMARK(BM_Store)->Arg(0)->Arg(orvo::Archive::Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(orvo::Archive::Text)->Unit(benchmark::kMillisecond);

} // namespace
