#include "orvo/orvo_modelproxysort.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::ModelSortMode;
using orvo::String;
using orvo::Variant;

struct Keyed
{
    int key = 0;
    String tag;
};

struct KeyedTraits : orvo::FieldTraits<Keyed>
{
    KeyedTraits()
    {
        auto& key = addColumn("Key");
        key.text = [](const Keyed& k) { return String() << k.key; };
        key.dataByRole[orvo::RoleSortValue] = [](const Keyed& k) { return Variant(std::int32_t(k.key)); };
        key.setDataByRole[orvo::RoleEdit] = [](Keyed& k, const Variant& v) {
            k.key = v.toInt();
            return true;
        };
        addColumn("Tag").text = [](const Keyed& k) { return k.tag; };
    }
};

using KeyedModel = orvo::VectorModel<Keyed, KeyedTraits>;

std::vector<int> shownRows(const orvo::ModelProxySort& sort)
{
    std::vector<int> rows;
    for (int p = 0; p < sort.rowCount(); ++p)
        rows.push_back(sort.mapToSource(sort.createIndex(p, 0)).row());
    return rows;
}

std::string shownTags(const orvo::ModelProxySort& sort)
{
    std::string out;
    for (int p = 0; p < sort.rowCount(); ++p)
        out += sort.text(sort.createIndex(p, 1)).ToStdString();
    return out;
}

// What a stable sort of the previously shown order by the current keys gives.
std::vector<int> resorted(std::vector<int> previous, const KeyedModel& base, ModelSortMode mode)
{
    std::stable_sort(previous.begin(), previous.end(), [&](int a, int b) {
        const int ka = base.item(a).key;
        const int kb = base.item(b).key;
        return mode == ModelSortMode::Ascending ? ka < kb : ka > kb;
    });
    return previous;
}

TEST(ModelProxySort, EditedRowsLandWhereAFullStableResortPutsThem)
{
    for (ModelSortMode mode : {ModelSortMode::Ascending, ModelSortMode::Descending}) {
        SCOPED_TRACE(int(mode));
        KeyedModel base;
        unsigned x = 99;
        auto next = [&x](int below) {
            x = x * 1103515245u + 12345u;
            return int((x >> 8) % unsigned(below));
        };
        for (int i = 0; i < 120; ++i)
            base.append(Keyed{next(6), {}}); // few keys: many ties
        orvo::ModelProxySort sort;
        sort.setSourceModel(&base);
        sort.setSort(0, mode);
        std::vector<int> previous = resorted(shownRows(sort), base, mode);
        ASSERT_EQ(shownRows(sort), previous);

        int announced = -1;
        sort.changed.connect([&](const ModelSelection& s, const orvo::Model*) { announced = s.first().row(); });
        for (int step = 0; step < 600; ++step) {
            SCOPED_TRACE(step);
            const bool several = step % 7 == 3;
            const int row = next(base.count());
            if (several) {
                ModelSelection s;
                for (int r : {row, next(base.count()), next(base.count())}) {
                    base.item(r).key = next(6);
                    s.select(base.createIndex(r, 0));
                }
                base.notifyChanged(s);
            } else {
                base.setData(base.createIndex(row, 0), Variant(std::int32_t(next(6))), orvo::RoleEdit);
            }
            const std::vector<int> expected = resorted(previous, base, mode);
            ASSERT_EQ(shownRows(sort), expected);
            if (!several) {
                ASSERT_EQ(expected[std::size_t(announced)], row); // the row's new place was announced
            }
            if (step % 50 == 0 || step > 590) { // the reverse map, however many moves are pending
                for (int p = 0; p < int(expected.size()); ++p) {
                    ASSERT_EQ(sort.mapFromSource(base.createIndex(expected[std::size_t(p)], 1)), ModelIndex(p, 1));
                }
            }
            previous = expected;
        }
    }
}

TEST(ModelProxySort, EqualKeysKeepThePreviousOrderAcrossRebuilds)
{
    KeyedModel base;
    for (auto [k, t] : {std::pair{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}})
        base.append(Keyed{k, t});
    orvo::ModelProxySort sort;
    sort.setSourceModel(&base);
    sort.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(shownTags(sort), "bdac");

    base.item(0).key = 1; // a joins b and d after them: it was shown after them
    base.notifyChanged();
    EXPECT_EQ(shownTags(sort), "bdac");
    base.append(Keyed{1, "e"}); // appended rows follow equal keys
    EXPECT_EQ(shownTags(sort), "bdaec");
    sort.setSort(0, ModelSortMode::Descending);
    EXPECT_EQ(shownTags(sort), "cbdae");
    base.removeRow(1); // b
    EXPECT_EQ(shownTags(sort), "cdae");
    EXPECT_EQ(sort.mapFromSource(base.createIndex(3, 0)), ModelIndex(3, 0)); // e
}

} // namespace
