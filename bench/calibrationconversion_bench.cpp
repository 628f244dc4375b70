// Converting a calibration to another version of a 20,000-object definition (every object
// moved, a tenth rescaled, the tables grown) and comparing two calibrations of it.
#include "bench_data.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationcomparer.h"
#include "orvocom/orvocom_calibrationconverter.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace orvocom;

constexpr int kOptions = 14000, kTables = 4000, kMaps = 2000;

struct Version
{
    /// Version 2 moves every object by `shift`, rescales every tenth option and grows the tables.
    explicit Version(const wchar_t* version, std::uint32_t shift = 0) : kiv(new Kiv)
    {
        kiv->setEcuName(L"SPRINT");
        kiv->setEcuVersion(version);
        Region* r = kiv->createRegion();
        r->setName(L"cal");
        r->setStart(EcuDataRef{0x10000, 1, 0});
        r->setChecksumLocation(EcuDataRef{0x4FFFE, 2, 0});
        r->deriveLength();
        const bool second = shift != 0;
        std::uint32_t at = 0x10000 + shift;
        for (int i = 0; i < kOptions; ++i) {
            auto o = std::make_unique<Option>(nullptr, L"option " + std::to_wstring(i), EcuDataRef{at, 2, 0});
            o->setMultiplier(Var::fromDouble(second && i % 10 == 0 ? 0.05 : 0.1));
            o->setFractional(true);
            kiv->addItem(std::move(o));
            at += 2;
        }
        for (int i = 0; i < kTables; ++i) {
            const int points = second ? 10 : 8;
            auto t = std::make_unique<Table>(nullptr, L"table " + std::to_wstring(i), EcuDataRef{at, 1, 0});
            t->setPointCount(std::uint16_t(points));
            kiv->addItem(std::move(t));
            at += std::uint32_t(points);
        }
        for (int i = 0; i < kMaps; ++i) {
            auto m = std::make_unique<Map>(nullptr, L"map " + std::to_wstring(i), EcuDataRef{at, 1, 0});
            m->setXPointCount(8);
            m->setYPointCount(8);
            kiv->addItem(std::move(m));
            at += 64;
        }
        calibration = Calibration::create(kiv.get());
        kiv->setCalibration(calibration.get());
        orvo::bench::Random random;
        std::vector<std::uint8_t> bytes(0x40000);
        for (auto& b : bytes)
            b = std::uint8_t(random.next(200));
        calibration->writeBytes(EcuDataRef{0x10000, std::uint32_t(bytes.size() - 2), 0}, bytes.data(), 0, false);
    }
    ~Version() { kiv->setCalibration(nullptr); }

    orvo::RefCountedGuardedPtr<Kiv> kiv;
    orvo::RefCountedGuardedPtr<Calibration> calibration;
};

Version& first()
{
    static Version v(L"1.0");
    return v;
}

Version& second()
{
    static Version v(L"2.0", 0x100);
    return v;
}

void BM_ConvertToAnotherVersion(benchmark::State& state)
{
    Version& from = first();
    Version& to = second();
    for (auto _ : state) {
        CalibrationConverter converter;
        converter.convert(*to.calibration, *from.calibration);
        benchmark::DoNotOptimize(converter.convertedDestinations.size());
    }
    state.SetItemsProcessed(state.iterations() * (kOptions + kTables + kMaps));
}
BENCHMARK(BM_ConvertToAnotherVersion)->Unit(benchmark::kMillisecond);

/// A copy of the first version's calibration with one object in a hundred changed.
Calibration& changedCopy()
{
    static std::unique_ptr<Calibration> copy = [] {
        std::unique_ptr<Calibration> c(first().calibration->clone());
        Kiv* kiv = c->getKiv();
        for (int i = 0; i < kOptions; i += 100)
            kiv->findOption(L"option " + std::to_wstring(i))->writeReal(Var::fromDouble(19.9), Axes::empty(), 2, c.get());
        return c;
    }();
    return *copy;
}

void BM_CompareByName(benchmark::State& state)
{
    Calibration& a = *first().calibration;
    Calibration& b = changedCopy();
    std::size_t differing = 0;
    for (auto _ : state) {
        CalibrationComparer comparer;
        ComparisonResult results;
        comparer.compareByName(a, b, results, false);
        differing = results.objects.size();
    }
    state.counters["differing"] = double(differing);
    state.SetItemsProcessed(state.iterations() * (kOptions + kTables + kMaps));
}
BENCHMARK(BM_CompareByName)->Unit(benchmark::kMillisecond);

void BM_CompareByIndex(benchmark::State& state)
{
    Calibration& a = *first().calibration;
    Calibration& b = changedCopy();
    for (auto _ : state) {
        CalibrationComparer comparer;
        ComparisonResult results;
        comparer.compareByIndex(a, b, results);
        benchmark::DoNotOptimize(results.objects.size());
    }
    state.SetItemsProcessed(state.iterations() * (kOptions + kTables + kMaps));
}
BENCHMARK(BM_CompareByIndex)->Unit(benchmark::kMillisecond);

void BM_CompareAcrossVersions(benchmark::State& state)
{
    Version& a = second();
    Version& b = first();
    for (auto _ : state) {
        CalibrationComparer comparer;
        ComparisonResult results;
        comparer.compareByName(*a.calibration, *b.calibration, results, false);
        benchmark::DoNotOptimize(results.objects.size());
    }
    state.SetItemsProcessed(state.iterations() * (kOptions + kTables + kMaps));
}
BENCHMARK(BM_CompareAcrossVersions)->Unit(benchmark::kMillisecond);

} // namespace
