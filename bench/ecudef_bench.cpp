// Unpacking a 50 MB definition archive entry (AES-256-CBC, HMAC-SHA256 and a SHA-256 content
// digest; stored and xz-compressed), next to OpenSSL's own SHA-256 and AES-256-CBC decryption
// of the same 50 MB: the limits the unpacking works against.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_data.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_ecudef.h"

namespace {

constexpr std::size_t kSize = 50u << 20;

const std::vector<std::uint8_t>& input()
{
    static const std::vector<std::uint8_t> data = orvo::bench::patternBytes(kSize);
    return data;
}

/// The archive files, in a folder of their own removed at exit.
struct Files
{
    Files()
    {
        char pattern[] = "/tmp/ecudefbenchXXXXXX";
        if (::mkdtemp(pattern))
            folder = pattern;
    }
    ~Files() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string packed[2];
};

const std::string& archive(std::uint16_t compression)
{
    static Files files;
    std::string& a = files.packed[compression];
    if (a.empty()) {
        a = files.folder + "/a" + std::to_string(compression) + ".ecudef";
        orvo::TFileStream out(orvo::FromUtf8(a), orvo::TFileStream::ModeCreate | orvo::TFileStream::ModeRead);
        orvocom::EcuDef writer(out, orvocom::EcuIdentity(L"BENCH", L"1.0"), 3);
        orvocom::EcuDefEntry e;
        e.type = orvocom::EcuDefEntryDefinition;
        e.compression = compression;
        e.encryption = 1;
        e.hmac = 1;
        e.passwordHash = 1;
        e.contentHash = 1;
        orvo::TConstMemRefStream source(input().data(), std::uint32_t(input().size()));
        writer.addEntry(e, source, "password");
    }
    return a;
}

void finish(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kSize));
}

void unpack(benchmark::State& state, std::uint16_t compression)
{
    const std::string& a = archive(compression);
    for (auto _ : state) {
        orvo::TFileStream in(orvo::FromUtf8(a), orvo::TFileStream::ModeRead);
        orvocom::EcuDef reader(in, true);
        std::vector<std::uint8_t> plain = reader.extractEntryBytes(0, "password");
        benchmark::DoNotOptimize(plain.data());
    }
    finish(state);
}

void BM_Unpack_Encrypted(benchmark::State& state)
{
    unpack(state, 0);
}

void BM_Unpack_EncryptedXz(benchmark::State& state)
{
    unpack(state, 1);
}

void BM_OpenSsl_Sha256(benchmark::State& state)
{
    const auto& d = input();
    unsigned char out[32];
    unsigned int n = 0;
    for (auto _ : state) {
        EVP_Digest(d.data(), d.size(), out, &n, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(out);
    }
    finish(state);
}

void BM_OpenSsl_Aes256CbcDecrypt(benchmark::State& state)
{
    const auto& d = input();
    std::vector<std::uint8_t> out(d.size() + 16);
    const unsigned char key[32] = {1}, iv[16] = {2};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_DecryptUpdate(ctx, out.data(), &n, d.data(), int(d.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    finish(state);
}

} // namespace

BENCHMARK(BM_Unpack_Encrypted)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Unpack_EncryptedXz)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenSsl_Sha256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSsl_Aes256CbcDecrypt)->Unit(benchmark::kMillisecond)->Iterations(3);
