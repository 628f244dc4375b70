// Values per second through a conversion table of 16 and of 256 points, raw to engineering and
// back, directly and through the cached table routine of a bound channel.

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_nullcalibration.h"
#include "orvocom/orvocom_parameter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using orvocom::Var;

// A bent curve over raw 0..65535 so that every segment differs.
orvocom::FunctionTableRef makeTable(int points, bool interpolating)
{
    orvocom::FunctionTableRef t(new orvocom::FunctionTable);
    for (int i = 0; i < points; ++i) {
        const double x = 65535.0 * i / (points - 1);
        t->entries.push_back({Var(std::uint64_t(x), Var::Int32), Var::fromDouble(std::sqrt(x) * 3.0 - 40.0)});
    }
    t->interpolate = interpolating;
    return t;
}

std::vector<Var> inputs(bool raw)
{
    std::vector<Var> values;
    for (unsigned i = 0; i < 1024; ++i) {
        const unsigned x = (i * 2654435761u) & 0xFFFF;
        values.push_back(raw ? Var(x, Var::UInt16) : Var::fromDouble(std::sqrt(double(x)) * 3.0 - 40.0));
    }
    return values;
}

void BM_TableToReal(benchmark::State& state)
{
    const auto t = makeTable(int(state.range(0)), state.range(1) != 0);
    const auto values = inputs(true);
    for (auto _ : state)
        for (const Var& v : values)
            benchmark::DoNotOptimize(t->toReal(v));
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}

void BM_TableToRaw(benchmark::State& state)
{
    const auto t = makeTable(int(state.range(0)), state.range(1) != 0);
    const auto values = inputs(false);
    for (auto _ : state)
        for (const Var& v : values)
            benchmark::DoNotOptimize(t->toRaw(v));
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}

void BM_TableConverterRoundTrip(benchmark::State& state)
{
    // A bound two-byte channel converting through the table.
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    orvocom::Parameter* channel = kiv->createParameter();
    channel->setDataRef(orvocom::EcuDataRef{0x100, 2, 0});
    const orvocom::FunctionTableRef table = makeTable(int(state.range(0)), true);
    channel->setFunctionTable(table.get());
    orvocom::NullCalibration calibration;
    kiv->setCalibration(&calibration);
    const auto values = inputs(true);
    for (auto _ : state)
        for (const Var& v : values)
            benchmark::DoNotOptimize(channel->realToRaw(channel->rawToReal(v, orvocom::Axes::empty()),
                                                        orvocom::Axes::empty()));
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
    kiv->setCalibration(nullptr);
}

} // namespace

BENCHMARK(BM_TableToReal)->ArgsProduct({{16, 256}, {1, 0}})->ArgNames({"points", "interpolate"});
BENCHMARK(BM_TableToRaw)->ArgsProduct({{16, 256}, {1, 0}})->ArgNames({"points", "interpolate"});
BENCHMARK(BM_TableConverterRoundTrip)->Arg(16)->Arg(256)->ArgName("points");
