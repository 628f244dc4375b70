// Values per second through the scaled converters, raw to engineering and back, per raw type.

#include "orvocom/orvocom_scaledconverter.h"

#include "orvo/orvocom_var.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orvocom::Var;

constexpr std::uint32_t kTypes[] = {Var::UInt8, Var::UInt16, Var::UInt24, Var::UInt32, Var::UInt64, Var::Int8,
                                    Var::Int16, Var::Int24,  Var::Int32,  Var::Int64,  Var::Half,   Var::Float,
                                    Var::Double};

orvocom::Scaling makeScaling(std::uint32_t type)
{
    orvocom::Scaling s;
    s.setMultiplier(Var::fromDouble(0.25));
    s.setOffset(Var::fromDouble(-40.0));
    s.rawType = type;
    s.isSigned = orvocom::isSignedType(type);
    orvo::FieldLayout layout;
    layout.byteCount = std::uint8_t(type & 0x0F);
    layout.signedness = s.isSigned ? 2 : 0;
    s.codec = orvo::FieldCodec(layout);
    return s;
}

std::vector<Var> rawValues(std::uint32_t type)
{
    std::vector<Var> values;
    for (unsigned i = 0; i < 1024; ++i) {
        if (type == Var::Double)
            values.push_back(Var::fromDouble(double(i)));
        else if (type == Var::Float)
            values.push_back(Var::fromFloat(float(i)));
        else if (type == Var::Half)
            values.push_back(Var(orvocom::floatToHalf(float(i)), Var::Half));
        else
            values.push_back(Var(i * 37u & 0xFF, type));
    }
    return values;
}

void BM_RawToReal(benchmark::State& state)
{
    const std::uint32_t type = kTypes[state.range(0)];
    const auto s = makeScaling(type);
    const auto convert = orvocom::selectRawToReal(s, false);
    const auto values = rawValues(type);
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(convert(s, v, orvocom::AxesVar::empty(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}

void BM_RealToRaw(benchmark::State& state)
{
    const std::uint32_t type = kTypes[state.range(0)];
    const auto s = makeScaling(type);
    const auto toReal = orvocom::selectRawToReal(s, false);
    const auto convert = orvocom::selectRealToRaw(s);
    std::vector<Var> values;
    for (const auto& v : rawValues(type))
        values.push_back(toReal(s, v, orvocom::AxesVar::empty(), nullptr));
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(convert(s, v, orvocom::AxesVar::empty(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}

constexpr const char* kNames[] = {"uint8", "uint16", "uint24", "uint32", "uint64", "int8", "int16",
                                  "int24", "int32",  "int64",  "half",   "float",  "double"};

void registerAll()
{
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        benchmark::RegisterBenchmark((std::string("RawToReal/") + kNames[i]).c_str(), BM_RawToReal)->Arg(i);
        benchmark::RegisterBenchmark((std::string("RealToRaw/") + kNames[i]).c_str(), BM_RealToRaw)->Arg(i);
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace
