// Saving and reopening a data file of one million 8-byte values (10,000 items of 100 values).

#include "corvane5/cv5.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int32_t kItems = 10000;
constexpr std::uint16_t kValuesPerItem = 100;

CV5_Session* buildSession()
{
    CV5_Session* session = CV5_newSession();
    CV5_addRefCount(session);
    CV5_Item* root = CV5_getRoot(session);
    for (std::int32_t i = 0; i < kItems; i += 1000)
        CV5_appendItems(root, 7, 1000);
    for (std::int32_t i = 0; i < kItems; ++i) {
        CV5_Item* item = CV5_getItem(root, 7, i);
        for (std::uint16_t vid = 1; vid <= kValuesPerItem; ++vid) {
            std::uint64_t value = static_cast<std::uint64_t>(i) * 1000 + vid;
            CV5_setValue(item, vid, &value, 8);
        }
    }
    return session;
}

struct FileTarget
{
    FileTarget()
        : path(std::filesystem::temp_directory_path() / ("datafile-bench-" + std::to_string(::getpid()) + ".cal")),
          text(path.u16string())
    {
        options.flags = CV5_FLAG_FILE;
        options.source = text.c_str();
    }
    ~FileTarget() { std::filesystem::remove(path); }
    std::filesystem::path path;
    std::u16string text;
    CV5_Options options;
};

void BM_SaveMillionValuesToFile(benchmark::State& state)
{
    CV5_Session* session = buildSession();
    FileTarget target;
    for (auto _ : state)
        if (CV5_save(session, &target.options) != CV5_OK)
            state.SkipWithError(CV5_lastErrorString(session));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CV5_saveSize(session, nullptr)));
    state.SetItemsProcessed(state.iterations() * kItems * kValuesPerItem);
    CV5_remRefCount(session);
}

void BM_OpenMillionValuesFromFile(benchmark::State& state)
{
    CV5_Session* session = buildSession();
    FileTarget target;
    CV5_save(session, &target.options);
    std::uint64_t size = CV5_saveSize(session, nullptr);
    CV5_remRefCount(session);
    for (auto _ : state) {
        CV5_Session* reopened = CV5_newSession();
        CV5_addRefCount(reopened);
        if (CV5_open(reopened, &target.options) != CV5_OK)
            state.SkipWithError(CV5_lastErrorString(reopened));
        CV5_remRefCount(reopened);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetItemsProcessed(state.iterations() * kItems * kValuesPerItem);
}

void BM_SaveAndOpenMillionValuesInMemory(benchmark::State& state)
{
    CV5_Session* session = buildSession();
    std::vector<std::uint8_t> image(CV5_saveSize(session, nullptr));
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = image.data();
    options.size = image.size();
    for (auto _ : state) {
        CV5_save(session, &options);
        CV5_Session* reopened = CV5_newSession();
        CV5_addRefCount(reopened);
        if (CV5_open(reopened, &options) != CV5_OK)
            state.SkipWithError(CV5_lastErrorString(reopened));
        CV5_remRefCount(reopened);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.SetItemsProcessed(state.iterations() * kItems * kValuesPerItem);
    CV5_remRefCount(session);
}

} // namespace

BENCHMARK(BM_SaveMillionValuesToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMillionValuesFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndOpenMillionValuesInMemory)->Unit(benchmark::kMillisecond);
