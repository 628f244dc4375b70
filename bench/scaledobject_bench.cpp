// Map cells through a scaled object bound to a calibration: decoding one million cells to
// engineering values and encoding them back, and the calibration's write throughput with the
// change notices of a whole edit batched into one announcement.

#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_region.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using orvocom::Axes;
using orvocom::EcuDataRef;
using orvocom::Var;

constexpr std::int32_t Side = 1000;
constexpr std::uint32_t MapStart = 0x100000;
constexpr std::uint32_t MapBytes = Side * Side * 2;

// An axis of Side points; only its point count matters to the map's layout.
class CountedAxis : public orvocom::Axis
{
public:
    CountedAxis* clone() const override { return new CountedAxis(*this); }
    orvo::String getText(std::int32_t, orvocom::ICalibration*) const override { return {}; }
    std::int32_t getAxisCount(orvocom::ICalibration*) const override { return 1; }
    std::int32_t getElementCount(orvocom::ICalibration*) const override { return Side; }
    bool isWritable(orvocom::ICalibration*) const override { return false; }
    MetaObject* getAxis(std::int32_t, orvocom::ICalibration*) const override { return nullptr; }
    Var readRaw(const Axes& a, std::int32_t*, orvocom::ICalibration*) const override { return Var::fromInt32(a.index(0)); }
    Var readLoadedRaw(const Axes& a, orvocom::ICalibration*) const override { return Var::fromInt32(a.index(0)); }
    bool writeRaw(const Var&, const Axes&, std::uint8_t, orvocom::ICalibration*) const override { return false; }
    Var stepRaw(const Var& r, std::int32_t, const Axes&, orvocom::ICalibration*) const override { return r; }
    Var rawToReal(const Var& r, const Axes&, orvocom::ICalibration*) const override { return r; }
    Var realToRaw(const Var& r, const Axes&, orvocom::ICalibration*) const override { return r; }
    orvo::String rawToText(const Var& r, const Axes&, std::int32_t, orvocom::ICalibration*) const override
    {
        return r.toString();
    }
    Var textToRaw(const orvo::String&, const Axes&, bool*, orvocom::ICalibration*) const override { return {}; }
    void getRawLimits(Var*, Var*, const Axes&, orvocom::ICalibration*) const override {}
    void getRealLimits(Var*, Var*, const Axes&, bool, orvocom::ICalibration*) const override {}
    std::int32_t getDependencyCount(orvocom::ICalibration*) const override { return 0; }
    MetaObject* getDependency(std::int32_t, orvocom::ICalibration*) const override { return nullptr; }
    std::uint32_t getRawType(orvocom::ICalibration*) const override { return Var::Int32; }
    orvo::String getDisplayName(orvocom::ICalibration*) const override { return L"axis"; }
};

class SquareMap : public orvocom::Map
{
public:
    using Map::Map;
    SquareMap* clone() const override { return new SquareMap(*this); }
    std::int32_t getAxisCount(orvocom::ICalibration*) const override { return 2; }
    MetaObject* getAxisByIndex(std::int32_t, orvocom::ICalibration*) const override { return m_axis.get(); }

private:
    std::shared_ptr<CountedAxis> m_axis = std::make_shared<CountedAxis>();
};

struct Fixture
{
    Fixture()
    {
        orvocom::Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{MapStart, 1, 0});
        region->setChecksumLocation(EcuDataRef{MapStart + MapBytes, 2, 0});
        region->deriveLength();
        map = static_cast<SquareMap*>(
            kiv->addItem(std::make_unique<SquareMap>(nullptr, L"Fuel", EcuDataRef{MapStart, 2, 0})));
        map->setSigned(true);
        map->setMultiplier(Var::fromDouble(0.1));
        map->setOffset(Var::fromDouble(-40.0));
        map->setFractional(true);
        calibration = orvocom::Calibration::create(kiv.get());
        kiv->setCalibration(calibration.get());
        std::mt19937 random(1);
        std::vector<std::uint8_t> bytes(MapBytes);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        calibration->writeBytes(EcuDataRef{MapStart, MapBytes, 0}, bytes.data(), 0, false);
    }
    ~Fixture() { kiv->setCalibration(nullptr); }

    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
    SquareMap* map = nullptr;
    orvo::RefCountedGuardedPtr<orvocom::Calibration> calibration;
};

void BM_DecodeMapCells(benchmark::State& state)
{
    Fixture f;
    double sum = 0;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < Side; ++i)
            for (std::int32_t j = 0; j < Side; ++j)
                sum += f.map->readReal(Axes{i, j}, nullptr, nullptr).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

void BM_EncodeMapCells(benchmark::State& state)
{
    Fixture f;
    std::vector<Var> reals;
    for (std::int32_t i = 0; i < Side; ++i)
        reals.push_back(Var::fromDouble(-40.0 + 0.1 * i));
    std::int32_t notices = 0;
    f.calibration->changes.connect([&](const orvocom::ICalibration::Changes&) { ++notices; });
    for (auto _ : state) {
        f.calibration->openChangeBatch();
        for (std::int32_t i = 0; i < Side; ++i)
            for (std::int32_t j = 0; j < Side; ++j)
                f.map->writeReal(reals[std::size_t((i + j) % Side)], Axes{i, j}, 2, nullptr);
        f.calibration->closeChangeBatch();
        // Shift the values so the next round changes every cell again.
        std::rotate(reals.begin(), reals.begin() + 1, reals.end());
    }
    state.SetItemsProcessed(state.iterations() * Side * Side);
    state.counters["notices"] = double(notices) / double(state.iterations());
}

// Two-byte writes at scattered addresses, unbatched (one notice each) or in batches of the
// given size (one notice per batch), to a receiver that looks at every changed range as a view
// testing its own bytes would.
void BM_CalibrationWrites(benchmark::State& state)
{
    Fixture f;
    std::uint64_t touched = 0;
    f.calibration->changes.connect([&](const orvocom::ICalibration::Changes& list) {
        for (const EcuDataRef& r : list)
            touched += r.address & 1;
        benchmark::DoNotOptimize(touched);
    });
    const std::int64_t batch = state.range(0);
    std::mt19937 random(2);
    std::vector<std::uint32_t> addresses(4096);
    for (auto& a : addresses)
        a = MapStart + (random() % (MapBytes / 2)) * 2;
    std::uint8_t value[2] = {0, 0};
    std::size_t k = 0;
    for (auto _ : state) {
        if (batch > 1)
            f.calibration->openChangeBatch();
        for (std::int64_t i = 0; i < std::max<std::int64_t>(batch, 1); ++i) {
            ++value[0];
            f.calibration->writeBytes(EcuDataRef{addresses[k++ % addresses.size()], 2, 0}, value, 2, false);
        }
        if (batch > 1)
            f.calibration->closeChangeBatch();
    }
    state.SetItemsProcessed(state.iterations() * std::max<std::int64_t>(batch, 1));
}

BENCHMARK(BM_DecodeMapCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeMapCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalibrationWrites)->Arg(1)->Arg(64)->Arg(4096)->ArgName("batch");

} // namespace
