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

void BM_JsonxReader(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        orvo::JsonValue value;
        value.parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonxReader)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError())
            state.SkipWithError("RapidJSON rejected the document");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The pull parser alone, without building a tree: shows how the time splits.
void BM_JsonxEventsOnly(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        orvo::parsers::SourceFiles source(text);
        orvo::parsers::lang_jsonx::Parser parser(source);
        parser.start();
        std::size_t events = 0;
        while (parser.next())
            ++events;
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonxEventsOnly)->Unit(benchmark::kMillisecond);
} // namespace

namespace {
void BM_PlainJsonEvents(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        orvo::JsonEventParser parser;
        const orvo::JsonParseResult result = orvo::JsonParseText(parser, text.data(), text.size());
        if (result.result != 0)
            state.SkipWithError("the plain reader rejected the document");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainJsonEvents)->Unit(benchmark::kMillisecond);

void BM_PlainJsonVariant(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state)
    {
        orvo::Variant value;
        const orvo::JsonParseResult result = orvo::JsonReadVariant(text.data(), text.size(), value);
        if (result.result != 0)
            state.SkipWithError("the plain reader rejected the document");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainJsonVariant)->Unit(benchmark::kMillisecond);
} // namespace
