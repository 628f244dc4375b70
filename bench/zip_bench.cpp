// Zip archives of many small entries: writing them, and extracting them with our reader next to
// the unzip program on the same archive. Extraction must grow linearly with the entry count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <stdlib.h>

#include "orvo/orvo_zip.h"

namespace {

namespace fs = std::filesystem;

// Removed at exit; made after its remover, so it is still there when that runs.
struct Scratch
{
    fs::path dir;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "orvo-zip-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            dir = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
};

const fs::path& scratch()
{
    static const Scratch s;
    return s.dir;
}

// Entries spread over 50 folders, a few bytes each: the shape of a diagnostics bundle's logs.
const fs::path& archiveOf(int entries)
{
    static std::map<int, fs::path> made;
    auto it = made.find(entries);
    if (it != made.end())
        return it->second;
    const fs::path path = scratch() / ("many-" + std::to_string(entries) + ".zip");
    orvo::ZipWriter w;
    w.open(orvo::String(path.string()));
    for (int i = 0; i < entries; ++i) {
        const std::string name = "d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".txt";
        const std::string body = "entry " + std::to_string(i);
        w.addBuffer(body.data(), std::uint32_t(body.size()), orvo::String(name), orvo::ZipEntryInfo());
    }
    w.close();
    return made.emplace(entries, path).first->second;
}

void BM_ZipWrite(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const fs::path path = scratch() / "write.zip";
    for (auto _ : state) {
        orvo::ZipWriter w;
        w.open(orvo::String(path.string()));
        for (int i = 0; i < entries; ++i) {
            const std::string name = "d" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".txt";
            const std::string body = "entry " + std::to_string(i);
            w.addBuffer(body.data(), std::uint32_t(body.size()), orvo::String(name), orvo::ZipEntryInfo());
        }
        w.close();
    }
    state.SetComplexityN(entries);
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_ZipExtractAll(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const fs::path& archive = archiveOf(entries);
    const fs::path out = scratch() / "ours";
    for (auto _ : state) {
        orvo::ZipReader r;
        r.open(orvo::String(archive.string()));
        r.extractAll(orvo::String(out.string()));
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.SetComplexityN(entries);
    state.SetItemsProcessed(state.iterations() * entries);
}

// The same archive through the unzip program, process start included.
void BM_UnzipProgram(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const fs::path& archive = archiveOf(entries);
    const fs::path out = scratch() / "theirs";
    const std::string command = "unzip -qq -o " + archive.string() + " -d " + out.string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed or is missing");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.SetComplexityN(entries);
    state.SetItemsProcessed(state.iterations() * entries);
}

} // namespace

BENCHMARK(BM_ZipWrite)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(70000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ZipExtractAll)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(70000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_UnzipProgram)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(70000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
