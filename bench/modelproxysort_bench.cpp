// A sort proxy over a million rows: the first sort by integer, floating and text keys, each next
// to std::stable_sort of the same keys taken out beforehand and to the same sort asked per pair;
// then single-row edits of the source while the proxy stays sorted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace {

struct Sample
{
    int value = 0;
    double real = 0;
    orvo::String name;
};

enum Column { IntColumn, DoubleColumn, TextColumn };

struct SampleTraits : orvo::FieldTraits<Sample>
{
    SampleTraits()
    {
        auto& value = addColumn("Value");
        value.text = [](const Sample& s) { return orvo::String() << s.value; };
        value.dataByRole[orvo::RoleSortValue] = [](const Sample& s) { return orvo::Variant(std::int32_t(s.value)); };
        value.setDataByRole[orvo::RoleEdit] = [](Sample& s, const orvo::Variant& v) {
            s.value = v.toInt();
            return true;
        };
        auto& real = addColumn("Real");
        real.text = [](const Sample& s) { return orvo::String() << s.real; };
        real.dataByRole[orvo::RoleSortValue] = [](const Sample& s) { return orvo::Variant(s.real); };
        addColumn("Name").text = [](const Sample& s) { return s.name; };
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

constexpr int kRows = 1000000;

// Names of mixed case that share prefixes, as the items of a large definition do.
orvo::String nameOf(Random& r)
{
    static const wchar_t* const stems[] = {L"Fuel", L"ign", L"Boost", L"lambda", L"Cam", L"idle", L"Gear", L"knock"};
    std::wstring name = stems[r.next(8)];
    name += stems[r.next(8)];
    name += L'_';
    name += std::to_wstring(r.next(100000));
    return orvo::String(name);
}

const Samples& samples()
{
    static const Samples* const m = [] {
        auto* s = new Samples;
        Random r;
        s->container().reserve(std::size_t(kRows));
        for (int i = 0; i < kRows; ++i) {
            const int v = r.next(1 << 30);
            s->container().push_back(Sample{v, (v - (1 << 29)) / 7.0, nameOf(r)});
        }
        return s;
    }();
    return *m;
}

void BM_SortProxyFirstSort(benchmark::State& state)
{
    auto& base = const_cast<Samples&>(samples());
    for (auto _ : state) {
        orvo::ModelProxySort sort;
        sort.setSourceModel(&base);
        sort.setSort(int(state.range(0)), orvo::ModelSortMode::Ascending);
        benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortProxyFirstSort)
    ->ArgName("column")
    ->Arg(IntColumn)
    ->Arg(DoubleColumn)
    ->Arg(TextColumn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A grid already sorted by the column: each iteration turns the order round, a full sort that
// starts from the previous order and finds the proxy's own maps already in place.
void BM_SortProxyResort(benchmark::State& state)
{
    auto& base = const_cast<Samples&>(samples());
    orvo::ModelProxySort sort;
    sort.setSourceModel(&base);
    sort.setSort(int(state.range(0)), orvo::ModelSortMode::Ascending);
    benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    bool descending = true;
    for (auto _ : state) {
        sort.setSort(int(state.range(0)), descending ? orvo::ModelSortMode::Descending : orvo::ModelSortMode::Ascending);
        benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
        descending = !descending;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortProxyResort)
    ->ArgName("column")
    ->Arg(IntColumn)
    ->Arg(DoubleColumn)
    ->Arg(TextColumn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// A source that overrides compare (with the same rule) is asked for every pair, as every source
// was before keys were read once: the figure the key path is measured against.
class PerPairSamples : public Samples
{
public:
    int compare(const orvo::ModelIndex& a, const orvo::ModelIndex& b) const override
    {
        return Samples::compare(a, b);
    }
};

void BM_SortProxyFirstSortPerPair(benchmark::State& state)
{
    PerPairSamples base;
    base.container() = samples().container();
    for (auto _ : state) {
        orvo::ModelProxySort sort;
        sort.setSourceModel(&base);
        sort.setSort(int(state.range(0)), orvo::ModelSortMode::Ascending);
        benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortProxyFirstSortPerPair)
    ->ArgName("column")
    ->Arg(IntColumn)
    ->Arg(DoubleColumn)
    ->Arg(TextColumn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

template <class Key>
void stableSortOf(benchmark::State& state, const std::vector<Key>& keys)
{
    std::vector<Key> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = keys;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The reference: the keys as plain values, texts already lowered, sorted by std::stable_sort.
void BM_StableSortOfKeys(benchmark::State& state)
{
    const auto& items = samples().container();
    switch (state.range(0)) {
    case IntColumn: {
        std::vector<int> keys;
        for (const Sample& s : items)
            keys.push_back(s.value);
        stableSortOf(state, keys);
        break;
    }
    case DoubleColumn: {
        std::vector<double> keys;
        for (const Sample& s : items)
            keys.push_back(s.real);
        stableSortOf(state, keys);
        break;
    }
    default: {
        std::vector<std::wstring> keys;
        for (const Sample& s : items) {
            std::wstring k = s.name.ToStdWstring();
            for (wchar_t& c : k)
                c = wchar_t(std::towlower(wint_t(c)));
            keys.push_back(std::move(k));
        }
        stableSortOf(state, keys);
    }
    }
}
BENCHMARK(BM_StableSortOfKeys)
    ->ArgName("column")
    ->Arg(IntColumn)
    ->Arg(DoubleColumn)
    ->Arg(TextColumn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Integer keys alone, as the single-row figure has always been taken.
struct Value
{
    int value = 0;
};

struct ValueTraits : orvo::FieldTraits<Value>
{
    ValueTraits()
    {
        auto& value = addColumn("Value");
        value.text = [](const Value& v) { return orvo::String() << v.value; };
        value.dataByRole[orvo::RoleSortValue] = [](const Value& v) { return orvo::Variant(std::int32_t(v.value)); };
        value.setDataByRole[orvo::RoleEdit] = [](Value& v, const orvo::Variant& x) {
            v.value = x.toInt();
            return true;
        };
    }
};

// One iteration: one cell of the source changes and the proxy announces the row's new place.
void BM_SortProxySingleRowChange(benchmark::State& state)
{
    orvo::VectorModel<Value, ValueTraits> base;
    const int n = int(state.range(0));
    Random r;
    base.container().reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        base.container().push_back(Value{r.next(1 << 30)});
    orvo::ModelProxySort sort;
    sort.setSourceModel(&base);
    sort.setSort(0, orvo::ModelSortMode::Ascending);
    benchmark::DoNotOptimize(sort.mapToSource(orvo::ModelIndex(0, 0)));
    Random edits{777};
    int lastRow = -1;
    sort.changed.connect([&](const orvo::ModelSelection& s, const orvo::Model*) { lastRow = s.first().row(); });
    for (auto _ : state) {
        base.setData(orvo::ModelIndex(edits.next(n), 0), orvo::Variant(std::int32_t(edits.next(1 << 30))),
                     orvo::RoleEdit);
        benchmark::DoNotOptimize(lastRow);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortProxySingleRowChange)->Arg(kRows)->Unit(benchmark::kMicrosecond)->Iterations(10000);

} // namespace
