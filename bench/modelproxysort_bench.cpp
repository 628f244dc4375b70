// A sort proxy over a million rows: the first sort, then single-row edits of the source while
// the proxy stays sorted.

#include <benchmark/benchmark.h>

#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace {

struct Sample
{
    int value = 0;
};

struct SampleTraits : orvo::FieldTraits<Sample>
{
    SampleTraits()
    {
        auto& value = addColumn("Value");
        value.displayText = [](const Sample& s) { return orvo::String() << s.value; };
        value.roleData[orvo::RoleSortValue] = [](const Sample& s) { return orvo::Variant(std::int32_t(s.value)); };
        value.roleSetters[orvo::RoleEdit] = [](Sample& s, const orvo::Variant& v) {
            s.value = v.toInt();
            return true;
        };
    }
};

using Samples = orvo::VectorModel<Sample, SampleTraits>;

struct Random
{
    unsigned x = 12345;
    int next(int below)
    {
        x = x * 1103515245u + 12345u;
        return int((x >> 4) % unsigned(below));
    }
};

void fill(Samples& m, int n)
{
    Random r;
    m.container().reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        m.container().push_back(Sample{r.next(1 << 30)});
}

void BM_SortProxyFirstSort(benchmark::State& state)
{
    Samples base;
    fill(base, int(state.range(0)));
    for (auto _ : state) {
        orvo::ModelProxySort sort;
        sort.setSourceModel(&base);
        sort.setSort(0, orvo::ModelSortMode::Ascending);
        benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortProxyFirstSort)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration: one cell of the source changes and the proxy announces the row's new place.
void BM_SortProxySingleRowChange(benchmark::State& state)
{
    Samples base;
    const int n = int(state.range(0));
    fill(base, n);
    orvo::ModelProxySort sort;
    sort.setSourceModel(&base);
    sort.setSort(0, orvo::ModelSortMode::Ascending);
    benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    Random r{777};
    int lastRow = -1;
    sort.changed.connect([&](const orvo::ModelSelection& s, const orvo::Model*) { lastRow = s.first().row(); });
    for (auto _ : state) {
        base.setData(orvo::ModelIndex(r.next(n), 0), orvo::Variant(std::int32_t(r.next(1 << 30))), orvo::RoleEdit);
        benchmark::DoNotOptimize(lastRow);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortProxySingleRowChange)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(10000);

} // namespace
