// Cost of re-sorting and refiltering a proxy chain over a large container model.

#include <benchmark/benchmark.h>

#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace {

struct NameTraits : orvo::FieldTraits<orvo::String>
{
    NameTraits()
    {
        addColumn("Name").text = [](const orvo::String& s) { return s; };
    }
};

using Names = orvo::VectorModel<orvo::String, NameTraits>;

void fill(Names& m, int n)
{
    unsigned x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        m.container().push_back(orvo::String("item ") << (x >> 8));
    }
}

void BM_SortProxyRebuild(benchmark::State& state)
{
    Names base;
    fill(base, int(state.range(0)));
    orvo::ModelProxySort sort;
    sort.setSourceModel(&base);
    sort.setSort(0, orvo::ModelSortMode::Ascending);
    for (auto _ : state) {
        base.notifyChanged();
        benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortProxyRebuild)->Arg(1000)->Arg(10000);

void BM_HideRefilter(benchmark::State& state)
{
    Names base;
    fill(base, int(state.range(0)));
    orvo::ModelProxyHide hide;
    hide.setSourceModel(&base);
    int parity = 0;
    for (auto _ : state) {
        parity ^= 1;
        hide.setPredicate([parity](const orvo::Model&, int row) { return (row & 1) == parity; });
        hide.refilter();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HideRefilter)->Arg(1000)->Arg(10000);

} // namespace
