// Raw internal-log decoding against reading the same bytes from memory, and the log processing
// thread on a 200 MB log-and-setup log on disk: to the finished log file, and stopped part way.
// The byte rates are the raw log's bytes per second. The large runs report the process's peak
// resident memory during the run ("peak_rss_MB", the high-water mark reset before it starts),
// the resident memory at its start ("rss_before_MB") and, for the stopped run, the fraction
// reached when the stop was asked and the result.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_processlogthread.h"
#include "orvocom_test_calibrated.h"
#include "orvocom_test_rawlog.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
namespace fs = std::filesystem;

constexpr std::size_t kMemoryLog = 32u << 20;
constexpr std::uint64_t kLargeLog = 200ull << 20;

/// A kind 2 log: eight fast channels (four of two bytes) and eight slow ones, one segment.
LogBytes framedLog(std::size_t size)
{
    std::vector<LogDescriptor> d;
    for (std::uint16_t i = 0; i < 16; ++i)
        d.push_back({i < 4 ? wordCode(std::uint16_t(0x200 + 2 * i)) : byteCode(std::uint16_t(0x100 + i))});
    LogBytes file = framedLogHeader(2, d, 1000);
    put16be(file, 1);
    std::uint8_t v = 0;
    while (file.size() + 8 * 13 + 2 <= size) {
        for (int s = 0; s < 8; ++s)
            for (int b = 0; b < 13; ++b) // 4 x 2 + 4 x 1 fast bytes, then one slow byte
                file.push_back(v++);
        put16be(file, 1);
    }
    return file;
}

/// A linear log of eight channels.
LogBytes linearLog(std::size_t size)
{
    std::vector<std::uint16_t> codes;
    for (std::uint16_t i = 0; i < 8; ++i)
        codes.push_back(wordCode(std::uint16_t(0x200 + 2 * i)));
    LogBytes file = linearLogHeader(codes, 1);
    put16be(file, 0x0001);
    std::uint8_t v = 0;
    while (file.size() + 18 <= size) {
        for (int b = 0; b < 16; ++b)
            file.push_back(v++);
        put16be(file, 0x0001);
    }
    return file;
}

/// A log-and-setup layout of eight fast and four slow word channels in error-corrected pages.
SetupLog setupLayout()
{
    SetupLog s;
    s.pageData = 512;
    s.pageCheck = 6;
    for (std::uint16_t i = 0; i < 8; ++i)
        s.fast.push_back(wordCode(std::uint16_t(0x200 + 2 * i)));
    for (std::uint16_t i = 0; i < 4; ++i)
        s.slow.push_back(wordCode(std::uint16_t(0x300 + 2 * i)));
    return s;
}

/// One block of one id with its check bytes, its samples running on from `first`.
LogBytes checkedBlock(const SetupLog& s, std::uint16_t first, bool beacons)
{
    std::vector<SetupLog::Beacon> table;
    if (beacons)
        table.push_back(SetupLog::beacon(10, first));
    LogBytes b = s.block(1, table, 0xFFFF, first);
    LogBytes check(s.pageCheck, 0xFF);
    for (std::size_t c = 0; c < b.size() / 256; ++c)
        orvo::EccCalculate256(b.data() + 256 * c, check.data() + 3 * c);
    b.insert(b.end(), check.begin(), check.end());
    return b;
}

template <class Out>
void setupLog(std::uint64_t size, Out&& out)
{
    SetupLog s = setupLayout();
    s.blocks = {s.block(1, {})};
    LogBytes head = s.file();
    head.resize(head.size() - s.pageData - s.pageCheck); // up to the log
    out(head);
    std::uint64_t written = head.size();
    for (std::uint32_t n = 0; written + s.pageData + s.pageCheck <= size; ++n) {
        const LogBytes block = checkedBlock(s, std::uint16_t(n * 254), n % 64 == 0);
        out(block);
        written += block.size();
    }
}

LogBytes setupLogBytes(std::size_t size)
{
    LogBytes file;
    setupLog(size, [&](const LogBytes& b) { file.insert(file.end(), b.begin(), b.end()); });
    return file;
}

const LogBytes& memoryLog(int kind)
{
    static const LogBytes framed = framedLog(kMemoryLog);
    static const LogBytes linear = linearLog(kMemoryLog);
    static const LogBytes setup = setupLogBytes(kMemoryLog);
    return kind == 2 ? framed : kind == 7 ? linear : setup;
}

void BM_DecodeRawLog(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const LogBytes& file = memoryLog(kind);
    const std::size_t header = EcuLogFile::headerText(std::uint32_t(kind)).size();
    for (auto _ : state) {
        LogProcessor p(std::uint32_t(kind), file.size(), nullptr, nullptr);
        orvo::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
        stream.seek(std::int64_t(header), 0);
        p.read(stream);
        benchmark::DoNotOptimize(p.runTimeMs);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_DecodeRawLog)->Arg(2)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

/// The floor: the same bytes read from the same kind of stream in 64 KiB pieces.
void BM_ReadSameBytesFromMemory(benchmark::State& state)
{
    const LogBytes& file = memoryLog(2);
    std::vector<std::uint8_t> buffer(65536);
    for (auto _ : state) {
        orvo::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
        std::uint64_t left = file.size();
        while (left > 0) {
            const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(left, buffer.size()));
            stream.read(buffer.data(), n);
            benchmark::DoNotOptimize(buffer.data());
            left -= n;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_ReadSameBytesFromMemory)->Unit(benchmark::kMillisecond);

// --- the thread on a large log ---

/// Resets the peak resident set (Linux: write 5 to clear_refs) and reads it back.
void resetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
/// A line of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" now).
double statusMB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0)
            return std::stod(line.substr(n)) / 1024.0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct LargeLog
{
    LargeLog()
    {
        folder = fs::temp_directory_path() / ("orvo-rawlog-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        raw = folder / "raw.bin";
        std::ofstream f(raw, std::ios::binary);
        setupLog(kLargeLog, [&](const LogBytes& b) {
            f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        });
    }
    ~LargeLog()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    fs::path raw;
};

const LargeLog& largeLog()
{
    static const LargeLog log;
    return log;
}

/// The toolkit's main loop, which the worker's emissions are posted to.
void runLoopUntil(const std::function<bool()>& done)
{
    static wxInitializer init;
    static wxEventLoop* loop = [] {
        auto* l = new wxEventLoop;
        wxEventLoopBase::SetActive(l);
        return l;
    }();
    while (!done()) {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        loop->DispatchTimeout(20);
    }
}

void BM_ProcessLargeLog(benchmark::State& state)
{
    const bool stopPartWay = state.range(0) != 0;
    const LargeLog& log = largeLog();
    Calibrated cal;
    const fs::path out = log.folder / "out.log";
    double peak = 0, before = 0, stoppedAt = 0;
    EcuError result = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(out, ec);
        ProcessLogThread thread;
        bool done = false;
        double reached = 0;
        thread.progressSignal.connect([&](double f) { reached = f; });
        thread.completedSignal.connect([&](EcuError r, const orvo::String&) {
            result = r;
            done = true;
        });
        resetPeakRss();
        before = statusMB("VmRSS:");
        thread.startProcessing(orvo::String(log.raw.string()), orvo::String(out.string()), cal.calibration.get(),
                               orvo::String(), orvo::String());
        if (stopPartWay) {
            runLoopUntil([&] { return done || reached >= 0.3; });
            stoppedAt = reached;
            thread.stop();
        }
        runLoopUntil([&] { return done && !thread.isRunning(); });
        peak = statusMB("VmHWM:");
    }
    std::error_code ec;
    state.counters["peak_rss_MB"] = peak;
    state.counters["rss_before_MB"] = before;
    state.counters["result"] = double(result);
    if (stopPartWay) {
        state.counters["stopped_at"] = stoppedAt;
        state.counters["log_file_left"] = fs::exists(out, ec) ? 1 : 0;
    } else {
        state.counters["log_file_MB"] = double(fs::file_size(out, ec)) / 1048576.0;
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(log.raw)));
    }
}
BENCHMARK(BM_ProcessLargeLog)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
