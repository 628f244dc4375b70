// The site of a live point on a 32 x 32 map (axis lookup on both axes) with the bilinear value
// there, and name lookups among 100,000 items of one kind.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_axislookup.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

namespace {

using orvocom::Var;

constexpr std::uint32_t Base = 0x1000;

struct Definition
{
    Definition()
    {
        orvocom::Region* region = kiv->createRegion();
        region->setName(L"cal");
        region->setStart(orvocom::EcuDataRef{Base, 1, 0});
        region->setChecksumLocation(orvocom::EcuDataRef{Base + 0x1000 - 2, 2, 0});
        region->deriveLength();
        calibration = orvocom::Calibration::create(kiv.get());
        kiv->setCalibration(calibration.get());
    }
    ~Definition() { kiv->setCalibration(nullptr); }
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
    orvo::RefCountedGuardedPtr<orvocom::Calibration> calibration;
};

// 32 x 32 bytes over computed axes: 500 to 8250 rpm in steps of 250, load 0 to 155 in steps of 5.
struct Map32 : Definition
{
    Map32()
    {
        auto owned = std::make_unique<orvocom::Map>(nullptr, L"ign", orvocom::EcuDataRef{Base, 1, 0});
        for (orvocom::Axis* axis : {&owned->xAxis(), &owned->yAxis()})
            axis->setPointCount(32);
        owned->xAxis().setFixedStart(Var::fromDouble(500));
        owned->xAxis().setFixedStep(Var::fromDouble(250));
        owned->yAxis().setFixedStep(Var::fromDouble(5));
        map = static_cast<orvocom::Map*>(kiv->addItem(std::move(owned)));
        kiv->setCalibration(calibration.get());
        std::vector<std::uint8_t> cells(32 * 32);
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = std::uint8_t(i * 7);
        calibration->writeBytes(orvocom::EcuDataRef{Base, std::uint32_t(cells.size()), 0}, cells.data(), 0, false);

        std::mt19937 random(1);
        std::uniform_real_distribution<double> rpm(0, 9000), load(-10, 170);
        for (int i = 0; i < 1024; ++i)
            points.push_back({Var::fromDouble(rpm(random)), Var::fromDouble(load(random))});
    }
    orvocom::Map* map = nullptr;
    std::vector<std::pair<Var, Var>> points;
};

void BM_AxisLookupAndBilinear32x32(benchmark::State& state)
{
    Map32 m;
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& [x, y] = m.points[k++ & 1023];
        std::int32_t xi = 0, yi = 0;
        double xf = 0, yf = 0;
        orvocom::findSiteOnAxis(m.map->xAxis(), x, xi, xf);
        orvocom::findSiteOnAxis(m.map->yAxis(), y, yi, yf);
        benchmark::DoNotOptimize(m.map->interpolateAt(xi + xf, yi + yf));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AxisLookupAndBilinear32x32);

// A 32-point axis table searched value by value (the linear scan the views run).
void BM_SiteInTableValues32(benchmark::State& state)
{
    Definition d;
    auto owned = std::make_unique<orvocom::Table>(nullptr, L"rpm axis", orvocom::EcuDataRef{Base, 2, 0});
    owned->setFractional(true);
    std::vector<Var> list;
    for (int i = 0; i < 32; ++i)
        list.push_back(Var::fromDouble(i));
    owned->axis().setFixedValues(list);
    const orvocom::Table* table = static_cast<orvocom::Table*>(d.kiv->addItem(std::move(owned)));
    d.kiv->setCalibration(d.calibration.get());
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 32; ++i) {
        const int v = 500 + 250 * i;
        bytes.push_back(std::uint8_t(v >> 8)); // big-endian by default
        bytes.push_back(std::uint8_t(v));
    }
    d.calibration->writeBytes(orvocom::EcuDataRef{Base, 64, 0}, bytes.data(), 0, false);
    std::mt19937 random(2);
    std::uniform_real_distribution<double> rpm(0, 9000);
    std::vector<Var> inputs;
    for (int i = 0; i < 1024; ++i)
        inputs.push_back(Var::fromDouble(rpm(random)));
    std::size_t k = 0;
    for (auto _ : state) {
        std::int32_t index = 0;
        double fraction = 0;
        orvocom::findSiteInValues(*table, inputs[k++ & 1023], index, fraction);
        benchmark::DoNotOptimize(fraction);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SiteInTableValues32);

void BM_NameLookup100k(benchmark::State& state)
{
    const bool caseSensitive = state.range(0) != 0;
    orvocom::EcuItemCollection items;
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i)
        items.add(std::make_unique<orvocom::Parameter>(nullptr, orvo::String::Format(L"Channel_%d", i)));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pick(0, Count - 1);
    std::vector<orvo::String> names;
    for (int i = 0; i < 1024; ++i)
        names.push_back(orvo::String::Format(caseSensitive ? L"Channel_%d" : L"CHANNEL_%d", pick(random)));
    const orvocom::LookupOptions options{caseSensitive, false};
    benchmark::DoNotOptimize(items.findByName(names[0], options)); // builds the index
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(items.findByName(names[k++ & 1023], options));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameLookup100k)->Arg(0)->Arg(1);

} // namespace
