// SHA-256 and SHA-1 of 256 MB: ours (SHA instructions where present, and portable) next to OpenSSL.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <vector>

#include "orvo/orvo_digest.h"
#include "bench_data.h"

namespace {

constexpr std::size_t kSize = 256u << 20;

const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> data = orvo::bench::patternBytes(kSize);
    return data;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void BM_Sha256_Orvo(benchmark::State& state)
{
    const auto& d = input();
    orvo::SetShaExtensionsEnabled(true);
    std::uint8_t out[32];
    for (auto _ : state) {
        orvo::Sha256(d.data(), d.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(orvo::Sha256UsesShaExtensions() ? "sha-ni" : "portable");
    finish(state);
}

void BM_Sha256_OrvoPortable(benchmark::State& state)
{
    const auto& d = input();
    orvo::SetShaExtensionsEnabled(false);
    std::uint8_t out[32];
    for (auto _ : state) {
        orvo::Sha256(d.data(), d.size(), out);
        benchmark::DoNotOptimize(out);
    }
    orvo::SetShaExtensionsEnabled(true);
    finish(state);
}

void openssl(benchmark::State& state, const EVP_MD* md)
{
    const auto& d = input();
    std::uint8_t out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    for (auto _ : state) {
        EVP_Digest(d.data(), d.size(), out, &len, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void BM_Sha256_OpenSsl(benchmark::State& state)
{
    openssl(state, EVP_sha256());
}

void BM_Sha1_Orvo(benchmark::State& state)
{
    const auto& d = input();
    orvo::SetShaExtensionsEnabled(true);
    std::uint8_t out[20];
    for (auto _ : state) {
        orvo::Sha1(d.data(), d.size(), out);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void BM_Sha1_OpenSsl(benchmark::State& state)
{
    openssl(state, EVP_sha1());
}

} // namespace

BENCHMARK(BM_Sha256_Orvo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256_OpenSsl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256_OrvoPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1_Orvo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1_OpenSsl)->Unit(benchmark::kMillisecond);
