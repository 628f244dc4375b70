// Evaluations per second of compiled formulas: pure arithmetic on input variables, functions and
// comparisons, an option reference read through a calibration, and a table interpolation; and
// the rate at which a pin script compiles.

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_formulaa2lvm.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orvocom::EcuDataRef;
using orvocom::Var;

// One region with an option "Idle" (7) and a 16-point table "Fuel".
struct BenchDefinition
{
    BenchDefinition()
    {
        kiv->setEndianMode(2);
        auto* region = kiv->createRegion();
        region->setName(L"cal");
        region->setStart(EcuDataRef{0x1000, 1, 0});
        region->setChecksumLocation(EcuDataRef{0x13FE, 2, 0});
        region->deriveLength();
        calibration = orvocom::Calibration::create(kiv.get());
        kiv->addItem(std::make_unique<orvocom::Option>(nullptr, L"Idle", EcuDataRef{0x1100, 1, 0}));
        auto table = std::make_unique<orvocom::Table>(nullptr, L"Fuel", EcuDataRef{0x1110, 1, 0});
        std::vector<Var> points;
        for (int i = 0; i < 16; ++i)
            points.push_back(Var::fromDouble(i * 500.0));
        table->axis().setFixedValues(points);
        kiv->addItem(std::move(table));
        kiv->setCalibration(calibration.get());
        std::vector<std::uint8_t> bytes{7};
        calibration->writeBytes(EcuDataRef{0x1100, 1, 0}, bytes.data(), 0, false);
        for (std::uint8_t i = 0; i < 16; ++i)
            calibration->writeBytes(EcuDataRef{0x1110u + i, 1, 0}, &i, 0, false);
    }
    ~BenchDefinition() { kiv->setCalibration(nullptr); }

    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
    orvo::RefCountedGuardedPtr<orvocom::Calibration> calibration;
};

const char* const kFormulas[] = {
    "X * 0.5 - 40",                                    // a linear scaling
    "(X1 * 3 + X2) / 4 > 10 && X2 != 0 || !X1",        // comparisons and logic
    "sqrt(pow(X1, 2) + pow(X2, 2)) * sin(X1 / 100)",   // functions
    "option(\"Idle\") * 100 + X",                      // a reference read through the calibration
    "interp(table(\"Fuel\"), X * 7.0)",                // an interpolation over 16 points
};

void BM_FormulaEvaluate(benchmark::State& state)
{
    BenchDefinition def;
    orvocom::FormulaA2LVM vm;
    orvo::parsers::ThrowingReporter reporter;
    const char* text = kFormulas[state.range(0)];
    vm.compile(def.calibration.get(), std::string(text), &reporter);
    vm.setInputs({123.0, 45.0});
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.run());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(text);
}
BENCHMARK(BM_FormulaEvaluate)->DenseRange(0, 4);

void BM_FormulaCompile(benchmark::State& state)
{
    BenchDefinition def;
    orvocom::FormulaA2LVM vm;
    orvo::parsers::ThrowingReporter reporter;
    const std::string text = "option(\"Idle\") != 0 && (X1 * 3 + X2) / 4 > 10 /* pin script */";
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.compile(def.calibration.get(), text, &reporter));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaCompile);

} // namespace
