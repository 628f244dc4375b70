#include <chrono>
// Reading a 10 MB JSON document: the extended JSON reader and the plain JSON reader (events and
// Variant tree) against RapidJSON's DOM parse of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_lang_jsonx.h"
#include "orvo/orvo_parsers_sourcefiles.h"

namespace {

// Deterministic mix of objects, arrays, integers, doubles and strings with escapes.
std::string makeDocument(std::size_t targetBytes)
{
    std::uint32_t seed = 12345;
    auto rnd = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "engine", "sensor", "torque", "map"};
    std::string out = "{\"records\": [\n";
    char buffer[64];
    bool first = true;
    for (std::size_t i = 0; out.size() < targetBytes; ++i)
    {
        if (!first)
            out += ",\n";
        first = false;
        out += "  {\"id\": ";
        out += std::to_string(i);
        out += ", \"name\": \"";
        out += words[rnd(8)];
        out += rnd(4) == 0 ? " \\\"quoted\\\" \\u00e9\\t" : "_";
        out += words[rnd(8)];
        out += "\", \"value\": ";
        std::snprintf(buffer, sizeof buffer, "%.6g", (static_cast<double>(rnd(2000000)) - 1e6) / 997.0);
        out += buffer;
        out += ", \"offset\": -";
        out += std::to_string(rnd(100000));
        out += ", \"enabled\": ";
        out += rnd(2) ? "true" : "false";
        out += ", \"unit\": null, \"samples\": [";
        const auto n = rnd(12);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            if (k)
                out += ", ";
            out += std::to_string(rnd(65536));
        }
        out += "], \"meta\": {\"path\": \"C:\\\\data\\\\";
        out += words[rnd(8)];
        out += ".bin\", \"scale\": ";
        std::snprintf(buffer, sizeof buffer, "%.3f", rnd(10000) / 100.0);
        out += buffer;
        out += "}}";
    }
    out += "\n]}\n";
    return out;
}

const std::string& document()
{
    static const std::string text = makeDocument(10u << 20);
    return text;
}


void BM_Split(benchmark::State& state)
{
    const std::string& text = document();
    double parse = 0, destroy = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        {
            orvo::Variant value;
            orvo::JsonReadVariant(text.data(), text.size(), value);
            auto t1 = std::chrono::steady_clock::now();
            parse += std::chrono::duration<double, std::milli>(t1 - t0).count();
            t0 = t1;
        }
        destroy += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["parse_ms"] = parse / state.iterations();
    state.counters["destroy_ms"] = destroy / state.iterations();
}
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&){ document(); });
} // namespace
