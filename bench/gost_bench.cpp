// GOST R 34.11-94 (test parameter set) of 64 MiB: ours next to librhash's.
#include <benchmark/benchmark.h>

#include <rhash.h>

#include <cstring>
#include <vector>

#include "orvo/orvo_gosthash.h"
#include "bench_data.h"

namespace {

constexpr std::size_t kSize = 64u << 20;

const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> data = orvo::bench::patternBytes(kSize);
    return data;
}

// Files are fed in the 64 MiB views of the file digest; a stream in 8 KiB pieces.
void BM_Gost_Orvo(benchmark::State& state)
{
    const auto& d = input();
    const std::size_t piece = std::size_t(state.range(0));
    std::uint8_t out[32];
    for (auto _ : state) {
        orvo::GostHash h;
        for (std::size_t at = 0; at < d.size(); at += piece)
            h.update(d.data() + at, std::min(piece, d.size() - at));
        h.final(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_Gost_RHash(benchmark::State& state)
{
    const auto& d = input();
    const std::size_t piece = std::size_t(state.range(0));
    rhash_library_init();
    std::uint8_t out[32];
    std::uint8_t ours[32];
    orvo::GostHash h;
    h.update(d.data(), d.size());
    h.final(ours);
    for (auto _ : state) {
        rhash ctx = rhash_init(RHASH_GOST94);
        for (std::size_t at = 0; at < d.size(); at += piece)
            rhash_update(ctx, d.data() + at, std::min(piece, d.size() - at));
        rhash_final(ctx, out);
        rhash_free(ctx);
        benchmark::DoNotOptimize(out);
    }
    // Both must be the same function, or the comparison means nothing.
    if (std::memcmp(out, ours, 32) != 0)
        state.SkipWithError("librhash and ours disagree");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

} // namespace

BENCHMARK(BM_Gost_Orvo)->Arg(8192)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gost_RHash)->Arg(8192)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
