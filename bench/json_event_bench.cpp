// Throughput of the plain JSON reader: the typed Variant builder, the Double builder and the
// pull reader over one settings-like document.
#include <benchmark/benchmark.h>

#include <string>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonpullreader.h"
#include "orvo/orvo_variant.h"

namespace {

std::string document()
{
    std::string text = "{\n";
    for (int i = 0; i < 500; ++i) {
        text += "  item" + std::to_string(i) + ": {\"name\": \"channel " + std::to_string(i) +
                "\", gain: 1.25, offset: -" + std::to_string(i) + ", mask: 0xFF, on: true, // note\n"
                "    \"points\": [0, 1.5, 2.5, 3.5, null]},\n";
    }
    return text + "}";
}

void typedBuilder(benchmark::State& state)
{
    const std::string text = document();
    for (auto _ : state) {
        orvo::Variant v;
        benchmark::DoNotOptimize(orvo::JsonReadVariant(text.data(), text.size(), v));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(typedBuilder);

void doubleBuilder(benchmark::State& state)
{
    const std::string text = document();
    for (auto _ : state) {
        orvo::Variant v;
        benchmark::DoNotOptimize(orvo::Variant::parseJsonValue(text, v));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(doubleBuilder);

void pullReaderSkip(benchmark::State& state)
{
    const std::string text = document();
    for (auto _ : state) {
        orvo::JsonPullReader r(text.data(), text.data() + text.size());
        r.next();
        benchmark::DoNotOptimize(r.skipValue());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(pullReaderSkip);

void variantToJson(benchmark::State& state)
{
    orvo::Variant v;
    const std::string text = document();
    orvo::JsonReadVariant(text.data(), text.size(), v);
    for (auto _ : state)
        benchmark::DoNotOptimize(v.toJson());
}
BENCHMARK(variantToJson);

} // namespace
