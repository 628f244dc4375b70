// Listing a folder of 100,000 files for the file list: the worker alone (time to the first
// batch and to the whole list), and the model behind a sort proxy with the benchmark thread
// playing the GUI thread, where the longest time the GUI thread spends on one batch is the
// stall a user could notice.
#include "orvo/orvo_gui_wx_filelistitem.h"
#include "orvo/orvo_gui_wx_filelistmodel.h"
#include "orvo/orvo_gui_wx_filelistthread.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_signal.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

/// A folder of `count` small files, made once per run and removed at exit.
const fs::path& bigFolder(int count)
{
    static fs::path dir;
    static struct Remove
    {
        ~Remove()
        {
            std::error_code ec;
            if (!dir.empty())
                fs::remove_all(dir, ec);
        }
    } remover;
    if (dir.empty())
    {
        std::string pattern = (fs::temp_directory_path() / "filelist-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        for (int i = 0; i < count; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof name, "calibration %06d.cal", (i * 7919) % count);
            if (FILE* f = std::fopen((dir / name).c_str(), "w"))
                std::fclose(f);
        }
    }
    return dir;
}

void BM_FileListThread(benchmark::State& state)
{
    static wxInitializer init;
    const int count = int(state.range(0));
    const fs::path& dir = bigFolder(count);
    double first = 0, full = 0;
    std::size_t listed = 0;
    for (auto _ : state)
    {
        orvo::gui::wx::FileListThread thread;
        thread.start();
        orvo::gui::wx::FileListRequest request = orvo::gui::wx::FileListRequest::forMode(2);
        request.folder = orvo::String(dir.wstring());
        const auto t0 = Clock::now();
        const int number = thread.request(request);
        std::vector<orvo::gui::wx::FileListItemPtr> items;
        while (items.empty() && msSince(t0) < 60000)
            thread.takeResults(number, items);
        first = msSince(t0);
        while ((thread.isBusy() || items.size() < std::size_t(count)) && msSince(t0) < 60000)
            thread.takeResults(number, items);
        thread.takeResults(number, items);
        full = msSince(t0);
        listed = items.size();
        // The worker's posts reach nobody here; drop them.
        wxTheApp->ProcessPendingEvents();
    }
    state.counters["first_rows_ms"] = first;
    state.counters["full_list_ms"] = full;
    state.counters["items"] = double(listed);
}

void BM_FileListModelGuiStall(benchmark::State& state)
{
    static wxInitializer init;
    const int count = int(state.range(0));
    const fs::path& dir = bigFolder(count);
    double first = 0, full = 0, worst = 0, worstSort = 0, setFolder = 0;
    int batches = 0;
    for (auto _ : state)
    {
        orvo::gui::wx::FileListModel model;
        orvo::ModelProxySort sort;
        sort.setSourceModel(&model);
        sort.setSort(0, orvo::ModelSortMode::Ascending);
        bool done = false;
        model.listed.connect([&] { done = true; });
        batches = 0;
        worst = 0;
        worstSort = 0;
        first = 0;
        const auto t0 = Clock::now();
        model.setFolderPath(orvo::String(dir.wstring()));
        setFolder = msSince(t0);
        while (!done && msSince(t0) < 60000)
        {
            const auto turn = Clock::now();
            const int before = model.rowCount();
            wxTheApp->ProcessPendingEvents();
            // What a shown grid does after a change: ask the sorted rows and draw the first ones.
            if (model.rowCount() != before)
            {
                ++batches;
                const auto sortStart = Clock::now();
                const int rows = sort.rowCount();
                worstSort = std::max(worstSort, msSince(sortStart));
                for (int r = 0; r < std::min(rows, 40); ++r)
                    benchmark::DoNotOptimize(sort.text(sort.createIndex(r, 0)));
                if (first == 0)
                    first = msSince(t0);
            }
            worst = std::max(worst, msSince(turn));
            if (model.rowCount() == before)
                ::usleep(200);
        }
        full = msSince(t0);
        if (model.rowCount() != count)
            state.SkipWithError("not every file was listed");
    }
    state.counters["first_rows_ms"] = first;
    state.counters["full_list_ms"] = full;
    state.counters["worst_gui_turn_ms"] = worst;
    state.counters["worst_sort_ms"] = worstSort;
    state.counters["set_folder_ms"] = setFolder;
    state.counters["batches"] = batches;
}

BENCHMARK(BM_FileListThread)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListModelGuiStall)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
