// Sorting by keys read once against the rule it stands in for: a stable sort of the previous
// order asking the source's compare for every pair.
#include "orvo/orvo_modelsortkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "orvo/orvo_modelproxyfold.h"
#include "orvo/orvo_modelproxysort.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSortMode;
using orvo::String;
using orvo::Variant;

// One column: a sort value and a display text for each row.
class Cells : public Model
{
public:
    std::vector<Variant> values;
    std::vector<String> texts;
    mutable int dataCalls = 0;

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override
    {
        return parent.row() < 0 ? int(values.size()) : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::invalid()) const override
    {
        return 1;
    }
    Variant data(const ModelIndex& index, int role = orvo::RoleDisplay) const override
    {
        if (role != orvo::RoleSortValue || !holds(index))
            return Variant();
        ++dataCalls;
        return values[std::size_t(index.row())];
    }
    String text(const ModelIndex& index, int role = orvo::RoleDisplay) const override
    {
        return role == orvo::RoleDisplay && holds(index) ? texts[std::size_t(index.row())] : String();
    }

private:
    bool holds(const ModelIndex& index) const
    {
        return index.row() >= 0 && index.row() < int(values.size()) && index.column() == 0;
    }
};

class CountedCompare : public Cells
{
public:
    mutable int compareCalls = 0;
    int compare(const ModelIndex& a, const ModelIndex& b) const override
    {
        ++compareCalls;
        return Model::compare(a, b);
    }
};

struct Tagged
{
    virtual ~Tagged() = default;
    int tag = 0;
};

class CellsSecond : public Tagged, public Cells
{
};

class CountedSecond : public Tagged, public CountedCompare
{
};

class FromCounted : public CountedCompare
{
};

std::vector<int> shownRows(const orvo::ModelProxySort& sort)
{
    std::vector<int> rows;
    for (int p = 0; p < sort.rowCount(); ++p)
        rows.push_back(sort.mapToSource(sort.createIndex(p, 0)).row());
    return rows;
}

// The rule: the stable sort of the previous order asking compare for every pair; values that
// do not order leave the source order.
std::vector<int> byRule(const Model& source, std::vector<int> previous, ModelSortMode mode)
{
    try {
        std::stable_sort(previous.begin(), previous.end(), [&](int a, int b) {
            const int c = source.compare(source.createIndex(a, 0), source.createIndex(b, 0));
            return mode == ModelSortMode::Ascending ? c < 0 : c > 0;
        });
    } catch (...) {
        std::iota(previous.begin(), previous.end(), 0);
    }
    return previous;
}

String wide(std::initializer_list<wchar_t> chars)
{
    return String(std::wstring(chars));
}

using Fill = std::function<void(std::mt19937&, Cells&, int n)>;

void each(Cells& c, int n, const std::function<void(int, Variant&, String&)>& f)
{
    c.values.assign(std::size_t(n), Variant());
    c.texts.assign(std::size_t(n), String());
    for (int i = 0; i < n; ++i)
        f(i, c.values[std::size_t(i)], c.texts[std::size_t(i)]);
}

template <class T>
T pick(std::mt19937& r, std::initializer_list<T> from)
{
    return *(from.begin() + r() % from.size());
}

TEST(ModelSortKeys, OrderIsTheRulesOnEveryKindOfKey)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const std::int64_t i64min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();
    const String texts[] = {L"abc", L"ABC", L"Abd", L"", L"a", L"A", L"b", L"\u00e9", L"\u00c9", L"\u00df", L"z",
                            wide({L'a', 0, L'b'}), wide({L'a', 0}), wide({L'a', 0, 0}), L"\u0130", L"i", L"\uffff"};
    auto text = [&](std::mt19937& r) { return texts[r() % std::size(texts)]; };

    struct Case
    {
        const char* name;
        int rows;
        Fill fill;
    } cases[] = {
        {"one row", 1, [](auto& r, Cells& c, int n) { each(c, n, [&](int, Variant& v, String&) { v = Variant(std::int32_t(r())); }); }},
        {"ties", 300, [](auto& r, Cells& c, int n) { each(c, n, [&](int, Variant& v, String&) { v = Variant(std::int32_t(r() % 3)); }); }},
        {"reversed", 200, [](auto&, Cells& c, int n) { each(c, n, [&](int i, Variant& v, String&) { v = Variant(std::int32_t(n - i)); }); }},
        {"all equal", 50, [](auto&, Cells& c, int n) { each(c, n, [&](int, Variant& v, String&) { v = Variant(std::int32_t(7)); }); }},
        {"wide ints", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 v = Variant(pick<std::int64_t>(r, {i64min, i64max, 0, -1, 1, std::int64_t(r()) << 20, -(std::int64_t(r()) << 30)}));
             });
         }},
        {"large unsigned", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) { v = Variant(pick<std::uint64_t>(r, {u64max, 0, 1, u64max - r() % 5, r()})); });
         }},
        {"negative and large unsigned", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int i, Variant& v, String&) {
                 v = i % 2 ? Variant(std::int64_t(-1 - std::int64_t(r() % 9))) : Variant(std::uint64_t(u64max - r() % 9));
             });
         }},
        {"bools and ints", 300, [](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 const unsigned k = r() % 4;
                 v = k == 0 ? Variant(bool(r() % 2)) : k == 1 ? Variant(std::uint32_t(r() % 3)) : Variant(std::int32_t(int(r() % 5) - 2));
             });
         }},
        {"doubles", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 const double d = pick<double>(r, {-0.0, 0.0, inf, -inf, 5e-324, -5e-324, 1.5, -1.5, double(r()) / 7});
                 v = r() % 3 ? Variant(d) : Variant(float(d));
             });
         }},
        {"doubles and NaN", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) { v = Variant(pick<double>(r, {nan, 1.0, 2.0, -3.0, 0.0})); });
         }},
        {"ints and doubles", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 v = r() % 2 ? Variant(std::int64_t(r() % 7)) : Variant(double(r() % 7) + 0.5);
             });
         }},
        {"text values", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 const unsigned k = r() % 4;
                 // Above U+FFFF UTF-16 orders below U+E000..U+FFFF, unlike code points.
                 v = k == 0 ? Variant(std::string("\xf0\x9f\x98\x80")) : k == 1 ? Variant(std::string("x")) : Variant(text(r));
             });
         }},
        {"display texts", 300, [&](auto& r, Cells& c, int n) { each(c, n, [&](int, Variant&, String& t) { t = text(r); }); }},
        {"null values", 200, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String& t) {
                 if (r() % 2)
                     v = Variant::null();
                 t = text(r);
             });
         }},
        {"codes above the signed range", 100, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant&, String& t) { t = r() % 3 ? text(r) : wide({L'a', wchar_t(-5 - int(r() % 3))}); });
         }},
        {"some rows without a value", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String& t) {
                 if (r() % 3)
                     v = Variant(std::int32_t(r() % 4));
                 t = text(r);
             });
         }},
        {"texts and numbers", 300, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) { v = r() % 2 ? Variant(std::int32_t(r() % 20)) : Variant(text(r)); });
         }},
        {"values that do not order", 40, [&](auto& r, Cells& c, int n) {
             each(c, n, [&](int, Variant& v, String&) {
                 v = r() % 2 ? Variant(std::vector<std::uint8_t>{std::uint8_t(r())}) : Variant(text(r));
             });
         }},
    };

    std::mt19937 random(4711);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cells cells;
        c.fill(random, cells, c.rows);
        orvo::ModelProxySort sort;
        sort.setSourceModel(&cells);
        std::vector<int> shown(std::size_t(c.rows));
        std::iota(shown.begin(), shown.end(), 0);
        // Each sort starts from the order the one before it left, so ties show that order kept.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            const ModelSortMode mode = round % 2 == 0 ? ModelSortMode::Ascending : ModelSortMode::Descending;
            if (round == 2) {
                c.fill(random, cells, c.rows);
                cells.notifyChanged();
            }
            sort.setSort(0, mode);
            const std::vector<int> expected = byRule(cells, shown, mode);
            ASSERT_EQ(shownRows(sort), expected);
            shown = expected;
        }
    }
}

TEST(ModelSortKeys, ChainsOfDefaultProxiesReadKeysOnceAndOverridesAreAskedPerPair)
{
    std::mt19937 random(99);
    const int n = 1000;

    Cells cells;
    each(cells, n, [&](int, Variant& v, String&) { v = Variant(std::int32_t(random() % 50)); });
    orvo::ModelProxySort inner; // keys reach the outer proxy through the inner one's mapping
    inner.setSourceModel(&cells);
    inner.setSort(0, ModelSortMode::Descending);
    (void)inner.rowCount();
    orvo::ModelProxySort outer;
    outer.setSourceModel(&inner);
    outer.setSort(0, ModelSortMode::Ascending);
    std::vector<int> identity(static_cast<std::size_t>(n));
    std::iota(identity.begin(), identity.end(), 0);
    const std::vector<int> expected = byRule(inner, identity, ModelSortMode::Ascending);
    cells.dataCalls = 0;
    EXPECT_EQ(shownRows(outer), expected);
    EXPECT_LE(cells.dataCalls, n + n); // a sort asking per pair reads about 2 n log n

    CountedCompare counted;
    counted.values = cells.values;
    counted.texts = cells.texts;
    orvo::ModelProxySort overSorted;
    overSorted.setSourceModel(&counted);
    overSorted.setSort(0, ModelSortMode::Ascending);
    const std::vector<int> shown = shownRows(overSorted);
    EXPECT_GT(counted.compareCalls, n);
    counted.compareCalls = 0;
    EXPECT_EQ(shown, byRule(counted, identity, ModelSortMode::Ascending));
}

TEST(ModelSortKeys, TellsTheDefaultRuleFromOverrides)
{
    Cells cells;
    CountedCompare counted;
    FromCounted fromCounted;
    CellsSecond cellsSecond;
    CountedSecond countedSecond;
    orvo::ModelProxySort sort;
    orvo::ModelProxyFold fold;
    const struct Case
    {
        const char* name;
        const Model& model;
        bool byDefault;
    } cases[] = {
        {"plain model", cells, true},
        {"overrides compare", counted, false},
        {"derived from an override", fromCounted, false},
        {"model as second base", cellsSecond, true},
        {"override as second base", countedSecond, false},
        {"sort proxy", sort, true},
        {"fold proxy", fold, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::comparesByDefaultRule(c.model), c.byDefault);
    }
}

} // namespace
