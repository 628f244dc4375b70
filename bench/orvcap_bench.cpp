// Comms capture throughput: the logger's serialisation, appending batches to the ring (a 16-block
// ring, so block changes and wraps are included), and span fills of 256 records as exporters ask.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_orvcap_logger.h"
#include "orvo/orvo_orvcap_span.h"

namespace {

std::vector<std::uint8_t> batch(std::size_t records, std::size_t payload)
{
    std::vector<std::uint8_t> out;
    std::string bytes(payload, 'x');
    orvo::orvcap::TraceRecord r;
    r.kind = orvo::orvcap::RecordKind::Received;
    r.tag = 10;
    for (std::size_t i = 0; i < records; ++i) {
        r.time = 1000 * i;
        const orvo::orvcap::PayloadPiece piece{bytes.data(), bytes.size()};
        orvo::orvcap::Logger::serialise(r, &piece, 1, out);
    }
    return out;
}

orvo::orvcap::File::Options options()
{
    orvo::orvcap::File::Options o;
    const char* shm = "/dev/shm";
    const auto base = std::filesystem::exists(shm) ? std::filesystem::path(shm) : std::filesystem::temp_directory_path();
    o.path = orvo::String((base / ("orvcap-bench-" + std::to_string(::getpid()))).wstring());
    o.maxSize = 16 * orvo::orvcap::File::kBlockSize;
    return o;
}

void BM_Serialise(benchmark::State& state)
{
    std::string bytes(std::size_t(state.range(0)), 'x');
    orvo::orvcap::TraceRecord r;
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        out.clear();
        const orvo::orvcap::PayloadPiece piece{bytes.data(), bytes.size()};
        orvo::orvcap::Logger::serialise(r, &piece, 1, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Serialise)->Arg(8)->Arg(64)->Arg(512);

void BM_Append(benchmark::State& state)
{
    orvo::orvcap::File file(options());
    const auto records = batch(256, std::size_t(state.range(0)));
    for (auto _ : state)
        file.append(records.data(), records.size());
    state.SetBytesProcessed(std::int64_t(state.iterations() * records.size()));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_Append)->Arg(8)->Arg(64)->Arg(512);

void BM_Span256(benchmark::State& state)
{
    orvo::orvcap::File file(options());
    const auto records = batch(256, 64);
    for (int i = 0; i < 200; ++i)
        file.append(records.data(), records.size());
    const std::uint64_t count = file.recordCount();
    std::uint64_t first = count / 2;
    for (auto _ : state) {
        orvo::orvcap::Span span;
        span.setEnd(file, first, first + 256);
        benchmark::DoNotOptimize(span.size());
        first = first + 256 < count ? first + 256 : count / 2;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_Span256);

} // namespace
