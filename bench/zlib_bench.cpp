// Whole-buffer compression and decompression through our layer next to zlib called directly
// with the same settings (level 9, 128 KiB output steps).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "orvo/orvo_zlib.h"

namespace {

// Log-like data: repetitive records with varying numbers, so that it compresses about 4:1.
const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d;
        std::uint32_t x = 12345;
        while (d.size() < (16u << 20)) {
            x = x * 1103515245u + 12345u;
            char line[96];
            const int n = std::snprintf(line, sizeof line, "t=%u rpm=%u map=%u lambda=%u.%03u\n", unsigned(d.size()),
                                        800 + (x >> 20) % 6000, 20 + (x >> 8) % 200, 0, (x >> 4) % 1000);
            d.insert(d.end(), line, line + n);
        }
        return d;
    }();
    return data;
}

const std::vector<std::uint8_t>& packed()
{
    static const std::vector<std::uint8_t> z = [] {
        std::vector<std::uint8_t> out;
        orvo::ZlibCompress(input().data(), input().size(), out);
        return out;
    }();
    return z;
}

void directCompress(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::vector<std::uint8_t> scratch(131072);
    z_stream zs{};
    deflateInit(&zs, 9);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    int ret;
    do {
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        ret = deflate(&zs, Z_FINISH);
        out.insert(out.end(), scratch.data(), scratch.data() + (scratch.size() - zs.avail_out));
    } while (ret == Z_OK || ret == Z_BUF_ERROR);
    deflateEnd(&zs);
}

void directDecompress(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::vector<std::uint8_t> scratch(131072);
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    int ret;
    do {
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        ret = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), scratch.data(), scratch.data() + (scratch.size() - zs.avail_out));
    } while (ret == Z_OK);
    inflateEnd(&zs);
}

void BM_Compress_Orvo(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    packed(); // builds the inputs outside the timed loop
    for (auto _ : state)
        orvo::ZlibCompress(input().data(), input().size(), out);
    state.SetBytesProcessed(std::int64_t(state.iterations() * input().size()));
    state.counters["ratio"] = double(input().size()) / double(out.size());
}

void BM_Compress_Zlib(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    packed(); // builds the inputs outside the timed loop
    for (auto _ : state)
        directCompress(input(), out);
    state.SetBytesProcessed(std::int64_t(state.iterations() * input().size()));
    state.counters["ratio"] = double(input().size()) / double(out.size());
}

void BM_Decompress_Orvo(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    packed(); // builds the inputs outside the timed loop
    for (auto _ : state)
        orvo::ZlibDecompress(packed().data(), packed().size(), out);
    state.SetBytesProcessed(std::int64_t(state.iterations() * input().size()));
}

void BM_Decompress_Zlib(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    packed(); // builds the inputs outside the timed loop
    for (auto _ : state)
        directDecompress(packed(), out);
    state.SetBytesProcessed(std::int64_t(state.iterations() * input().size()));
}

} // namespace

BENCHMARK(BM_Compress_Orvo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress_Orvo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress_Zlib)->Unit(benchmark::kMillisecond);
