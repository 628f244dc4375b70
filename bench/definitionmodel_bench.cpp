// Name-pattern option tests and element-wise limit scans of the definition model.
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_limitscan.h"
#include "orvocom/orvocom_namepatternset.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_NamePatternMatch(benchmark::State& state)
{
    orvocom::NamePatternSet set;
    for (const wchar_t* p : {L"PWM$N_DUTY", L"INJ$*_PW", L"IGN$N_DWELL", L"OUT$+", L"AUX$?_SW", L"BOOST_$*_TARGET"})
        set.add(p);
    const std::vector<orvo::String> names = {L"pwm12_duty", L"Inj_Fuel_PW", L"IGN3_DWELL", L"Boost_Gear3_Target",
                                             L"EngineSpeed", L"aux1_sw"};
    for (auto _ : state)
        for (const orvo::String& n : names)
            benchmark::DoNotOptimize(set.matches(n));
    state.SetItemsProcessed(state.iterations() * std::int64_t(names.size()));
}
BENCHMARK(BM_NamePatternMatch);

class Map16 : public orvocom::LimitScanSubject
{
public:
    std::int32_t axisPointCount(std::int32_t, orvocom::ICalibration*) const override { return 16; }
    orvocom::Var rawToReal(const orvocom::Var& raw, const orvocom::Axes& p, orvocom::ICalibration*) const override
    {
        return orvocom::Var::fromDouble(orvocom::toDouble(raw) * (1.0 + 0.01 * p.index(0) - 0.02 * p.index(1)));
    }
    orvocom::Var elementMaximumReal(const orvocom::Axes& p, orvocom::ICalibration* c) const override
    {
        return rawToReal(orvocom::Var(255, orvocom::Var::UInt32), p, c);
    }
    orvocom::Var elementMinimumReal(const orvocom::Axes& p, orvocom::ICalibration* c) const override
    {
        return rawToReal(orvocom::Var(0, orvocom::Var::UInt32), p, c);
    }
};

void BM_RealLimits16x16(benchmark::State& state)
{
    Map16 map;
    for (auto _ : state) {
        orvocom::Var lo, hi;
        orvocom::realLimits(map, orvocom::Var(0, orvocom::Var::UInt32), orvocom::Var(255, orvocom::Var::UInt32), lo, hi,
                            false, 2, nullptr);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_RealLimits16x16);

} // namespace
