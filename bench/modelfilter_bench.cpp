// Cost of re-evaluating the hiding proxy's filter over a million source rows, and of mapping
// through it afterwards.

#include <benchmark/benchmark.h>

#include <vector>

#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace {

constexpr int Rows = 1000000;

struct NameTraits : orvo::FieldTraits<orvo::String>
{
    NameTraits()
    {
        addColumn("Name").text = [](const orvo::String& s) { return s; };
    }
};

using Names = orvo::VectorModel<orvo::String, NameTraits>;

Names& names()
{
    static Names* m = [] {
        auto* model = new Names;
        unsigned x = 12345;
        model->container().reserve(Rows);
        for (int i = 0; i < Rows; ++i) {
            x = x * 1103515245u + 12345u;
            model->container().push_back(orvo::String("item ") << (x >> 8));
        }
        return model;
    }();
    return *m;
}

// A plain list whose predicate needs no text: the proxy's own cost.
class Counted : public orvo::Model
{
public:
    int rowCount(const orvo::ModelIndex& parent) const override
    {
        return parent == orvo::ModelIndex::invalid() ? Rows : 0;
    }
};

void BM_RefilterByRow(benchmark::State& state)
{
    Counted base;
    orvo::ModelProxyHide hide;
    hide.setSourceModel(&base);
    int parity = 0;
    for (auto _ : state) {
        parity ^= 1;
        hide.setHidePredicate([parity](const orvo::Model&, int row) { return (row & 1) == parity; });
        hide.refilter();
        benchmark::DoNotOptimize(hide.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_RefilterByRow)->Unit(benchmark::kMillisecond);

// The usual use: the predicate reads each row's text; re-evaluated because the source changed.
void BM_RefilterByTextOnSourceChange(benchmark::State& state)
{
    Names& base = names();
    orvo::ModelProxyHide hide;
    const orvo::String needle("item 1");
    hide.setHidePredicate([&needle](const orvo::Model& m, int row) {
        return !m.text(m.createIndex(row, 0)).StartsWith(needle);
    });
    hide.setSourceModel(&base);
    for (auto _ : state) {
        base.notifyChanged();
        benchmark::DoNotOptimize(hide.rowCount());
    }
    state.counters["shown"] = double(hide.rowCount());
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_RefilterByTextOnSourceChange)->Unit(benchmark::kMillisecond);

// Mapping source rows up through a half-hidden million: each lookup searches the visible rows.
void BM_MapFromSourceHalfHidden(benchmark::State& state)
{
    Counted base;
    orvo::ModelProxyHide hide;
    hide.setHidePredicate([](const orvo::Model&, int row) { return row % 2 == 1; });
    hide.setSourceModel(&base);
    unsigned x = 1;
    for (auto _ : state) {
        x = x * 1103515245u + 12345u;
        benchmark::DoNotOptimize(hide.mapFromSource(orvo::ModelIndex(int(x % Rows), 0)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFromSourceHalfHidden);

// A selection of every shown row mapped down to the source, as a grid's select-all does.
void BM_MapSelectAllToSource(benchmark::State& state)
{
    Counted base;
    orvo::ModelProxyHide hide;
    hide.setHidePredicate([](const orvo::Model&, int row) { return row % 2 == 1; });
    hide.setSourceModel(&base);
    orvo::ModelSelection all;
    all.addRange(orvo::ModelIndex(0, -1), orvo::ModelIndex(hide.rowCount() - 1, -1));
    for (auto _ : state)
        benchmark::DoNotOptimize(hide.mapSelectionToRoot(all).size());
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
}
BENCHMARK(BM_MapSelectAllToSource)->Unit(benchmark::kMillisecond);

} // namespace
