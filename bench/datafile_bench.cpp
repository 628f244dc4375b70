// Data files at two scales. Log scale: files of 10 MB, 100 MB and 1 GB shaped like a log (blocks
// of 1 MiB samples, each with a source item and a few small values), generated in the folder the
// benchmark runs in and deleted after: saving, opening, opening and reading every value, and
// reading the same bytes with read(2) for comparison. Peak memory of opening alone and of reading
// everything is measured in a child process started afresh, so that nothing of this one counts.
// Calibration scale: a million 8-byte values (10,000 items of 100 values), saved and reopened.

#include "corvane5/cv5.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// ---- Log scale ----

constexpr std::uint16_t kLoggerTid = 25;
constexpr std::uint16_t kSourceTid = 100;
constexpr std::uint16_t kBlockTid = 135;
constexpr std::size_t kBlockSize = 1 << 20;

std::filesystem::path benchFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::filesystem::path logPath(std::int64_t megabytes)
{
    return benchFolder() / ("datafile-bench-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes) + ".stf");
}

struct Options
{
    explicit Options(const std::filesystem::path& path) : text(path.u16string())
    {
        options.flags = CV5_FLAG_FILE;
        options.source = text.c_str();
    }
    std::u16string text;
    CV5_Options options;
};

CV5_Session* buildLog(std::int64_t megabytes)
{
    CV5_Session* session = CV5_newSession();
    CV5_addRefCount(session);
    CV5_Item* root = CV5_getRoot(session);
    CV5_appendItems(root, kLoggerTid, 1);
    CV5_Item* logger = CV5_getItem(root, kLoggerTid, 0);
    std::uint32_t duration = 600000;
    CV5_setValue(logger, 1018, &duration, 4);
    std::vector<std::uint8_t> samples(kBlockSize);
    for (std::int64_t i = 0; i < megabytes; ++i) {
        std::u16string name = u"source " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                              std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        CV5_appendItems(logger, kSourceTid, 1);
        CV5_Item* source = CV5_getItem(logger, kSourceTid, static_cast<std::int32_t>(i));
        CV5_setUtf16(source, 1002, name.c_str());
        std::uint16_t kind = static_cast<std::uint16_t>(i % 4);
        std::uint32_t period = 8000;
        CV5_setValue(source, 1051, &kind, 2);
        CV5_setValue(source, 1143, &period, 4);
        CV5_appendItems(logger, kBlockTid, 1);
        CV5_Item* block = CV5_getItem(logger, kBlockTid, static_cast<std::int32_t>(i));
        CV5_setUtf16(block, 1002, name.c_str());
        for (std::size_t k = 0; k < kBlockSize; k += 8) {
            std::uint64_t word = (static_cast<std::uint64_t>(i) << 32) ^ (k * 0x9E3779B97F4A7C15ull);
            std::memcpy(samples.data() + k, &word, 8);
        }
        CV5_InsertSource insert;
        insert.kind = CV5_INSERT_MEMORY;
        insert.length = samples.size();
        insert.data = samples.data();
        CV5_insertData(block, &insert, 0, 0);
    }
    return session;
}

// One file per size, made on first use and deleted when the program ends.
class LogFiles
{
public:
    ~LogFiles()
    {
        for (auto& [size, path] : paths_)
            std::filesystem::remove(path);
    }
    const std::filesystem::path& get(std::int64_t megabytes)
    {
        auto it = paths_.find(megabytes);
        if (it != paths_.end())
            return it->second;
        std::filesystem::path path = logPath(megabytes);
        CV5_Session* session = buildLog(megabytes);
        Options options(path);
        if (CV5_save(session, &options.options) != CV5_OK)
            std::fprintf(stderr, "cannot save %s: %s\n", path.c_str(), CV5_lastErrorString(session));
        CV5_remRefCount(session);
        return paths_.emplace(megabytes, path).first->second;
    }

private:
    std::map<std::int64_t, std::filesystem::path> paths_;
};

LogFiles& logFiles()
{
    static LogFiles files;
    return files;
}

std::uint64_t fileSize(const std::filesystem::path& path)
{
    return std::filesystem::file_size(path);
}

// Reads every value of every item; answers the bytes read, 0 on a failure.
std::uint64_t readEverything(CV5_Session* session, std::vector<std::uint8_t>& buffer)
{
    std::uint64_t total = 0;
    std::vector<CV5_Item*> pending{CV5_getRoot(session)};
    std::vector<std::uint16_t> ids;
    while (!pending.empty()) {
        CV5_Item* item = pending.back();
        pending.pop_back();
        ids.resize(CV5_getValueList(item, nullptr, 0));
        CV5_getValueList(item, ids.data(), static_cast<std::uint32_t>(ids.size()));
        for (std::uint16_t vid : ids) {
            std::uint64_t size = CV5_getValueSize(item, vid);
            if (size <= buffer.size()) {
                if (CV5_getValue(item, vid, buffer.data(), size) != size)
                    return 0;
            } else {
                CV5_Value* handle = CV5_valueHandle(item, vid);
                for (std::uint64_t at = 0; at < size; at += buffer.size())
                    if (CV5_readValue(item, handle, at, buffer.data(), buffer.size()) == 0)
                        return 0;
            }
            total += size;
        }
        ids.resize(CV5_getTypeList(item, nullptr, 0));
        CV5_getTypeList(item, ids.data(), static_cast<std::uint32_t>(ids.size()));
        for (std::uint16_t tid : ids)
            for (std::uint32_t i = CV5_getItemCount(item, tid); i-- > 0;)
                pending.push_back(CV5_getItem(item, tid, static_cast<std::int32_t>(i)));
    }
    return total;
}

// Peak resident memory in bytes of a fresh copy of this program doing `mode` ("open" or "read") on
// `path`, as the child reports it (its VmHWM; the rusage of a child keeps the peak of the process it
// was started from); 0 when it fails.
double childPeak(const std::string& mode, const std::filesystem::path& path)
{
    std::string exe = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--benchmark_filter=^BM_MeasureInChild/";
    std::string variable = "CV5_BENCH_MEASURE=" + mode + ":" + path.string();
    std::vector<char*> argv{exe.data(), filter.data(), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    int report[2];
    if (::pipe(report) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, report[0]); // first: the pipe may sit at 3 itself
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    pid_t child = 0;
    int failed = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    std::string text;
    char chunk[64];
    for (ssize_t got; !failed && (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    if (failed || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        text.empty())
        return 0;
    return std::stod(text) * 1024;
}

void BM_LogSave(benchmark::State& state)
{
    CV5_Session* session = buildLog(state.range(0));
    std::filesystem::path path = benchFolder() / ("datafile-bench-" + std::to_string(::getpid()) + "-save.stf");
    Options options(path);
    for (auto _ : state)
        if (CV5_save(session, &options.options) != CV5_OK)
            state.SkipWithError(CV5_lastErrorString(session));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize(path)));
    std::filesystem::remove(path);
    CV5_remRefCount(session);
}

void BM_LogOpen(benchmark::State& state)
{
    const auto& path = logFiles().get(state.range(0));
    Options options(path);
    for (auto _ : state) {
        CV5_Session* session = CV5_newSession();
        CV5_addRefCount(session);
        if (CV5_open(session, &options.options) != CV5_OK)
            state.SkipWithError(CV5_lastErrorString(session));
        CV5_remRefCount(session);
    }
    state.counters["file_MB"] = static_cast<double>(fileSize(path)) / 1e6;
    state.counters["peak_MB"] = childPeak("open", path) / 1e6;
}

void BM_LogOpenAndReadAll(benchmark::State& state)
{
    const auto& path = logFiles().get(state.range(0));
    Options options(path);
    std::vector<std::uint8_t> buffer(kBlockSize);
    for (auto _ : state) {
        CV5_Session* session = CV5_newSession();
        CV5_addRefCount(session);
        if (CV5_open(session, &options.options) != CV5_OK || readEverything(session, buffer) == 0)
            state.SkipWithError(CV5_lastErrorString(session));
        CV5_remRefCount(session);
    }
    std::uint64_t size = fileSize(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    double peak = childPeak("read", path);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / static_cast<double>(size);
}

void BM_LogReadSyscall(benchmark::State& state)
{
    const auto& path = logFiles().get(state.range(0));
    std::vector<std::uint8_t> buffer(kBlockSize);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = 0;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
            benchmark::DoNotOptimize(buffer.data());
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize(path)));
}

// Run only in the child that childPeak starts.
void BM_MeasureInChild(benchmark::State& state, std::string mode, std::string path)
{
    Options options(path);
    std::vector<std::uint8_t> buffer(mode == "read" ? kBlockSize : 0);
    for (auto _ : state) {
        CV5_Session* session = CV5_newSession();
        CV5_addRefCount(session);
        if (CV5_open(session, &options.options) != CV5_OK || (mode == "read" && readEverything(session, buffer) == 0))
            std::exit(1);
        CV5_remRefCount(session);
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) {
            std::string kilobytes = std::to_string(std::stoull(line.substr(6)));
            if (::write(3, kilobytes.data(), kilobytes.size()) < 0)
                std::exit(1);
        }
}

[[maybe_unused]] const bool kChildRegistered = [] {
    const char* measure = std::getenv("CV5_BENCH_MEASURE");
    if (!measure)
        return false;
    std::string text = measure;
    std::size_t colon = text.find(':');
    benchmark::RegisterBenchmark("BM_MeasureInChild", BM_MeasureInChild, text.substr(0, colon), text.substr(colon + 1))
        ->Iterations(1);
    return true;
}();

// ---- Calibration scale ----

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

void BM_OpenAndReadMillionValuesFromFile(benchmark::State& state)
{
    CV5_Session* session = buildSession();
    FileTarget target;
    CV5_save(session, &target.options);
    std::uint64_t size = CV5_saveSize(session, nullptr);
    CV5_remRefCount(session);
    std::vector<std::uint8_t> buffer(64);
    for (auto _ : state) {
        CV5_Session* reopened = CV5_newSession();
        CV5_addRefCount(reopened);
        if (CV5_open(reopened, &target.options) != CV5_OK || readEverything(reopened, buffer) == 0)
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

BENCHMARK(BM_LogSave)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogOpen)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogOpenAndReadAll)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogReadSyscall)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveMillionValuesToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMillionValuesFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadMillionValuesFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndOpenMillionValuesInMemory)->Unit(benchmark::kMillisecond);
