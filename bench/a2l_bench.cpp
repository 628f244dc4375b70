// Parse speed and memory of a large description: one module of typical content repeated with
// renamed identifiers up to 40 MB; and the load of one 40 MB module into a definition.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <string>

#include "a2l/a2l_file.h"
#include "a2l/a2l_loader.h"
#include "orvocom/orvocom_kiv.h"

namespace {

std::string moduleText(int k)
{
    const std::string s = "_" + std::to_string(k);
    std::string m = "  /begin MODULE Engine" + s + " \"Engine controller " + s + "\"\n";
    m += "    /begin MOD_COMMON \"\"\n      BYTE_ORDER MSB_LAST\n      ALIGNMENT_BYTE 1\n    /end MOD_COMMON\n";
    m += "    /begin IF_DATA XCP\n      /begin PROTOCOL_LAYER 0x0100 2000 2000 0 0 0 0 0 8 8 BYTE_ORDER_MSB_LAST "
         "ADDRESS_GRANULARITY_BYTE /end PROTOCOL_LAYER\n    /end IF_DATA\n";
    m += "    /begin RECORD_LAYOUT RL_u16" + s + "\n      FNC_VALUES 1 UWORD ROW_DIR DIRECT\n    /end RECORD_LAYOUT\n";
    m += "    /begin COMPU_METHOD CM_rpm" + s + " \"speed\" LINEAR \"%6.1\" \"rpm\"\n      COEFFS_LINEAR 0.25 0\n"
         "    /end COMPU_METHOD\n";
    m += "    /begin COMPU_VTAB VT_state" + s + " \"state\" TAB_VERB 3\n      0 \"off\" 1 \"on\" 2 \"error\"\n"
         "    /end COMPU_VTAB\n";
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i) + s;
        m += "    /begin MEASUREMENT signal_" + n + " \"Measured signal number " + n + "\" UWORD CM_rpm" + s +
             " 1 100 0 8000\n      ECU_ADDRESS 0x0000A" + std::to_string(100 + i) +
             "\n      FORMAT \"%6.1\"\n      PHYS_UNIT \"rpm\"\n      /begin IF_DATA XCP /begin DAQ_EVENT FIXED_EVENT_LIST "
             "EVENT 0x0001 /end DAQ_EVENT /end IF_DATA\n    /end MEASUREMENT\n";
        m += "    /begin CHARACTERISTIC map_" + n + " \"Calibration map number " + n + "\" MAP 0x000200" +
             std::to_string(10 + i) + " RL_u16" + s + " 0 CM_rpm" + s + " -10.0 60.0\n" +
             "      /begin AXIS_DESCR STD_AXIS signal_" + n + " CM_rpm" + s + " 8 0 8000\n        FORMAT \"%5.0\"\n"
             "      /end AXIS_DESCR\n      FORMAT \"%4.1\"\n      /begin ANNOTATION\n        ANNOTATION_LABEL \"note\"\n"
             "        /begin ANNOTATION_TEXT \"A line of text describing this map.\" /end ANNOTATION_TEXT\n"
             "      /end ANNOTATION\n    /end CHARACTERISTIC\n";
    }
    m += "    /begin FUNCTION Control" + s + " \"control\"\n      /begin DEF_CHARACTERISTIC map_0" + s + " map_1" + s +
         " /end DEF_CHARACTERISTIC\n    /end FUNCTION\n";
    m += "    /begin GROUP Group" + s + " \"group\"\n      ROOT\n      /begin REF_MEASUREMENT signal_0" + s +
         " /end REF_MEASUREMENT\n    /end GROUP\n";
    m += "  /end MODULE\n";
    return m;
}

// Resident bytes of the process now; the parse keeps all it made until the file goes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

std::string makeDescription(std::size_t megabytes)
{
    std::string t = "ASAP2_VERSION 1 71\n/begin PROJECT Bench \"benchmark\"\n";
    for (int k = 0; t.size() < megabytes * 1024 * 1024; ++k)
        t += moduleText(k);
    t += "/end PROJECT\n";
    return t;
}

// 40 MB is the size the figures are quoted for; 4 MB keeps an instruction-counting run short.
const std::string& description(std::size_t megabytes)
{
    if (megabytes == 40) {
        static const std::string large = makeDescription(40);
        return large;
    }
    static const std::string small = makeDescription(4);
    return small;
}

void BM_ParseDescription(benchmark::State& state)
{
    const std::string& text = description(static_cast<std::size_t>(state.range(0)));
    double heap = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        A2L::File file;
        const int r = file.parseBuffer("bench.a2l", text.data(), text.size());
        // Everything the parse keeps is still alive here: the source copy, tokens and tree. Later
        // rounds reuse memory the allocator kept from the first, so the largest growth counts.
        heap = std::max(heap, residentBytes() - before);
        if (r != 0)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(file.PROJECT.pointer());
        state.counters["tokens"] = double(file.tokens().count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["resident_MB"] = heap / (1024.0 * 1024.0);
    state.counters["resident_per_file_byte"] = heap / static_cast<double>(text.size());
}
BENCHMARK(BM_ParseDescription)->Arg(40)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// One MODULE whose content repeats with renamed identifiers: the loader reads the first MODULE
// only, so the load is measured on a single module of the full size.
std::string loadBlock(int k)
{
    const std::string s = "_" + std::to_string(k);
    std::string m = "    /begin COMPU_METHOD CM" + s + " \"speed\" LINEAR \"%6.1\" \"rpm\" COEFFS_LINEAR 0.25 0 /end COMPU_METHOD\n";
    m += "    /begin AXIS_PTS AX" + s + " \"axis\" 0x" + std::to_string(100000 + k) + "0 signal_0" + s +
         " RL_AX 0 CM" + s + " 8 0 8000 /end AXIS_PTS\n";
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i) + s;
        m += "    /begin MEASUREMENT signal_" + n + " \"Measured signal number " + n + "\" UWORD CM" + s +
             " 1 100 0 8000\n      ECU_ADDRESS 0x" + std::to_string(200000 + k * 20 + i) +
             "\n      FORMAT \"%6.1\"\n      /begin FUNCTION_LIST F" + s + " /end FUNCTION_LIST\n    /end MEASUREMENT\n";
        m += "    /begin CHARACTERISTIC map_" + n + " \"Calibration map number " + n + "\" MAP 0x" +
             std::to_string(300000 + k * 20 + i) + "0 RL_W 0 CM" + s + " -10.0 60.0\n" +
             "      /begin AXIS_DESCR COM_AXIS signal_0" + s + " CM" + s + " 8 0 8000 AXIS_PTS_REF AX" + s +
             " /end AXIS_DESCR\n      /begin AXIS_DESCR FIX_AXIS NO_INPUT_QUANTITY NO_COMPU_METHOD 4 0 3"
             " FIX_AXIS_PAR_DIST 0 1 4 /end AXIS_DESCR\n      FORMAT \"%4.1\"\n      /begin ANNOTATION ANNOTATION_LABEL \"note\"\n"
             "        /begin ANNOTATION_TEXT \"A line of text describing this map.\" /end ANNOTATION_TEXT\n"
             "      /end ANNOTATION\n    /end CHARACTERISTIC\n";
    }
    m += "    /begin FUNCTION F" + s + " \"function\" /end FUNCTION\n";
    m += "    /begin GROUP G" + s + " \"group\" /begin REF_CHARACTERISTIC map_0" + s + " /end REF_CHARACTERISTIC /end GROUP\n";
    return m;
}

const std::string& singleModule()
{
    static const std::string text = [] {
        std::string t = "ASAP2_VERSION 1 71\n/begin PROJECT Bench \"benchmark\"\n  /begin MODULE Engine \"\"\n"
                        "    /begin RECORD_LAYOUT RL_W FNC_VALUES 1 UWORD ROW_DIR DIRECT /end RECORD_LAYOUT\n"
                        "    /begin RECORD_LAYOUT RL_AX AXIS_PTS_X 1 UWORD INDEX_INCR DIRECT /end RECORD_LAYOUT\n";
        for (int k = 0; t.size() < 40u * 1024 * 1024; ++k)
            t += loadBlock(k);
        return t + "  /end MODULE\n/end PROJECT\n";
    }();
    return text;
}

void BM_LoadDescription(benchmark::State& state)
{
    const std::string& text = singleModule();
    double heap = 0;
    std::size_t objects = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        auto kiv = orvocom::importA2LBuffer(orvo::String("bench.a2l"), text.data(), text.size(), {});
        heap = std::max(heap, residentBytes() - before);
        objects = std::size_t(kiv->table(orvocom::MapId)->count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["maps"] = static_cast<double>(objects);
    state.counters["resident_MB"] = heap / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadDescription)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
