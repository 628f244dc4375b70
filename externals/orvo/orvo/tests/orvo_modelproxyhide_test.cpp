#include "orvo/orvo_modelproxyhide.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_modelsignalrecorder.h"
#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

struct ChainRec
{
    String name;
    int value = 0;
};

struct ChainRecTraits : orvo::FieldTraits<ChainRec>
{
    ChainRecTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const ChainRec& r) { return r.name; };
        name.setDataByRole[6] = [](ChainRec& r, const Variant& v) {
            r.name = v.toString();
            return true;
        };
        auto& value = addColumn("Value");
        value.text = [](const ChainRec& r) { return String() << r.value; };
        value.setDataByRole[6] = [](ChainRec& r, const Variant& v) {
            r.value = v.toInt();
            return true;
        };
    }
};

using ChainModel = orvo::VectorModel<ChainRec, ChainRecTraits>;

bool hideNegative(const orvo::Model& m, int row)
{
    return m.text(m.createIndex(row, 1)).StartsWith("-");
}

std::vector<int> mapOf(const orvo::ModelProxyHide& p)
{
    return std::vector<int>(p.rowMap().begin(), p.rowMap().end());
}

TEST(ModelProxyHide, HiddenRowsMapNowhere)
{
    ChainModel base;
    for (int i = 0; i < 5; ++i)
        base.append(ChainRec{String() << i, i});
    orvo::ModelProxyHide hide;
    hide.setSourceModel(&base);
    EXPECT_EQ(hide.rowCount(), 5); // enabled but no predicate: a pass-through
    EXPECT_FALSE(hide.isHidingActive());
    EXPECT_EQ(hide.mapFromSource(ModelIndex(3, 1)), ModelIndex(3, 1));

    hide.setHidePredicate([](const orvo::Model&, int row) { return row == 1 || row == 3; });
    orvo::test::ModelSignalRecorder log(hide);
    hide.refilter();
    EXPECT_EQ(mapOf(hide), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    hide.refilter();
    EXPECT_TRUE(log.take().empty()); // the same rows: quiet

    EXPECT_EQ(hide.rowCount(), 3);
    EXPECT_EQ(hide.text(ModelIndex(1, 0)), "2");
    EXPECT_EQ(hide.mapToSource(ModelIndex(2, 1)), ModelIndex(4, 1));
    EXPECT_EQ(hide.mapToSource(ModelIndex(3, 1)), ModelIndex(-1, 1)); // beyond the visible rows
    EXPECT_EQ(hide.mapToSource(ModelIndex()), ModelIndex());
    EXPECT_EQ(hide.mapFromSource(ModelIndex(4, 1)), ModelIndex(2, 1));
    EXPECT_EQ(hide.mapFromSource(ModelIndex(3, 2)), ModelIndex()); // not a whole column
    EXPECT_EQ(hide.mapFromSource(ModelIndex(-1, 2)), ModelIndex(-1, 2));
    EXPECT_EQ(hide.mapFromSource(ModelIndex(3, -1)), ModelIndex());
    EXPECT_EQ(hide.proxyRowToSource(-1), -1);
    EXPECT_EQ(hide.sourceRowToProxy(2), 1);
    EXPECT_EQ(hide.sourceRowToProxy(3), -1);

    ModelSelection s;
    s.select(ModelIndex(2, 0));
    s.select(ModelIndex(0, -1));
    s.add(ModelIndex(7, 0)); // beyond the visible rows: dropped
    const ModelSelection toRoot = hide.mapSelectionToRoot(s);
    EXPECT_EQ(toRoot.rows(), (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(toRoot.firstCorner(), ModelIndex(0, -1));
    ModelSelection rootSel;
    for (int r : {3, 4, 1, 2})
        rootSel.add(ModelIndex(r, 0));
    EXPECT_EQ(hide.mapSelectionFromRoot(rootSel).rows(), (std::vector<std::int32_t>{1, 2}));

    hide.setHideEnabled(false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(hide.rowCount(), 5);
    EXPECT_EQ(hide.mapToSource(ModelIndex(4, 1)), ModelIndex(4, 1));
    EXPECT_EQ(hide.mapSelectionFromRoot(rootSel), rootSel);
}

TEST(ModelProxyHide, RowSignalsResetWhileEnabledAndPassWhileDisabled)
{
    ChainModel base;
    for (int i = 0; i < 4; ++i)
        base.append(ChainRec{String() << i, i % 2 ? -i : i});
    orvo::ModelProxyHide hide;
    hide.setHidePredicate(&hideNegative);
    hide.setSourceModel(&base);
    EXPECT_EQ(mapOf(hide), (std::vector<int>{0, 2}));
    orvo::test::ModelSignalRecorder log(hide);

    base.append(ChainRec{"4", 4});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"aboutToReset", "reset", "changed", "changed"}));
    EXPECT_EQ(mapOf(hide), (std::vector<int>{0, 2, 4}));
    base.removeRow(0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"aboutToReset", "reset", "changed", "changed"}));
    EXPECT_EQ(mapOf(hide), (std::vector<int>{1, 3}));

    // A changed value that hides a row: the rows change first, then the cell change arrives mapped.
    base.setData(ModelIndex(1, 1), Variant(-7), 6);
    EXPECT_EQ(mapOf(hide), (std::vector<int>{3}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    base.setData(ModelIndex(3, 0), Variant("x"), 6);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed 0,0"}));

    base.emitColumnsInserted(ModelIndex(), 2, 3);
    base.emitColumnsRemoved(ModelIndex(), 2, 2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"columnsInserted -1:2-3", "columnsRemoved -1:2-2"}));

    hide.setHideEnabled(false);
    log.take();
    base.append(ChainRec{"5", 5});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsInserted -1:4-4", "changed"}));
    base.removeRow(0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsRemoved -1:0-0", "changed"}));
    hide.setHideEnabled(true);
    EXPECT_EQ(mapOf(hide), (std::vector<int>{2, 3}));
}

TEST(ModelProxyHide, SourceGoneLeavesNoRows)
{
    orvo::ModelProxyHide hide;
    hide.setHidePredicate([](const orvo::Model&, int) { return false; });
    {
        ChainModel base;
        base.append(ChainRec{"a", 1});
        hide.setSourceModel(&base);
        EXPECT_EQ(hide.rowMap().size(), 1u);
    }
    orvo::test::ModelSignalRecorder log(hide);
    hide.refilter();
    EXPECT_TRUE(hide.rowMap().empty());
    EXPECT_EQ(hide.rowCount(), 0);
    EXPECT_EQ(hide.mapToSource(ModelIndex(0, 0)), ModelIndex());
    EXPECT_EQ(hide.mapFromRoot(ModelIndex(0, 0)), ModelIndex());
    EXPECT_TRUE(log.events.empty());
}

// Sort over hide over a container: every shown row must map to the base row with the same
// text and back, after each change of the base.
class ProxyChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto [n, v] : {std::pair{"d", 1}, {"a", -1}, {"f", 2}, {"b", 3}, {"e", -2}, {"c", 4}})
            base.append(ChainRec{n, v});
        hide.setPredicate(&hideNegative);
        hide.setSourceModel(&base);
        sort.setSourceModel(&hide);
        sort.setSort(0, orvo::ModelSortMode::Descending);
        hideLog.take();
        sortLog.take();
    }

    String shown() const
    {
        String s;
        for (int p = 0; p < sort.rowCount(); ++p)
            s += sort.text(sort.createIndex(p, 0));
        return s;
    }
    void expectConsistent(const char* expected)
    {
        EXPECT_EQ(shown(), expected);
        for (int p = 0; p < sort.rowCount(); ++p) {
            SCOPED_TRACE(p);
            const ModelIndex proxy = sort.createIndex(p, 0);
            const ModelIndex inBase = sort.mapIndexToModel(proxy, &base);
            ASSERT_GE(inBase.row(), 0);
            EXPECT_EQ(base.text(inBase), sort.text(proxy));
            EXPECT_EQ(sort.mapIndexFromModel(&base, inBase), proxy);
            EXPECT_EQ(sort.mapToRoot(proxy), inBase);
        }
    }

    ChainModel base;
    orvo::ModelProxyHide hide;
    orvo::ModelProxySort sort;
    orvo::test::ModelSignalRecorder hideLog{hide};
    orvo::test::ModelSignalRecorder sortLog{sort};
};

TEST_F(ProxyChain, MapsBothWaysAcrossChanges)
{
    expectConsistent("fdcb");
    EXPECT_EQ(sort.mapIndexFromModel(&base, ModelIndex(1, 0)), ModelIndex()); // "a" is hidden

    // The hiding proxy turns every row signal into a reset; the sort proxy passes it on.
    const std::vector<std::string> hideReset{"aboutToReset", "reset", "changed", "changed"};
    const std::vector<std::string> sortReset{"aboutToReset", "reset", "changed", "changed", "changed"};
    base.append(ChainRec{"g", 5});
    expectConsistent("gfdcb");
    EXPECT_EQ(hideLog.take(), hideReset);
    EXPECT_EQ(sortLog.take(), sortReset);

    base.insertItem(0, ChainRec{"z", -9}); // hidden, but every proxy row below it is another source row now
    expectConsistent("gfdcb");
    EXPECT_EQ(hideLog.take(), hideReset);
    EXPECT_EQ(sortLog.take(), sortReset);

    base.removeRow(3); // "f"
    expectConsistent("gdcb");
    EXPECT_EQ(hideLog.take(), hideReset);
    EXPECT_EQ(sortLog.take(), sortReset);

    base.setData(ModelIndex(1, 1), Variant(-5), 6); // "d" becomes hidden; the hidden cell maps nowhere
    expectConsistent("gcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"changed"}));

    base.setData(ModelIndex(2, 1), Variant(7), 6); // "a" shows again
    expectConsistent("gcba");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"changed", "changed 0,1"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"changed", "changed 3,1"}));

    base.setData(ModelIndex(2, 0), Variant("h"), 6); // renamed: re-sorted, selection mapped
    expectConsistent("hgcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"changed 0,0"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"changed 0,0"}));

    ModelSelection two;
    two.select(sort.createIndex(1, 0));
    two.select(sort.createIndex(3, 0));
    EXPECT_TRUE(sort.removeRows(two)); // "g" and "b" in the base
    expectConsistent("hc");

    sort.setSort(0, orvo::ModelSortMode::Ascending);
    expectConsistent("ch");
    sort.setSort(-1, orvo::ModelSortMode::Ascending);
    expectConsistent("hc");
    sortLog.take();
    base.clear();
    expectConsistent("");
    EXPECT_EQ(sortLog.take(), sortReset);
}

TEST_F(ProxyChain, SortStateAndModeNames)
{
    std::vector<std::pair<int, orvo::ModelSortMode>> seen;
    sort.sortChanged.connect([&](int c, orvo::ModelSortMode m) { seen.emplace_back(c, m); });
    sort.setSort(0, orvo::ModelSortMode::Descending);
    sort.setSortMode(orvo::ModelSortMode::Ascending);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(sort.sortMode(), orvo::ModelSortMode::Ascending);
    EXPECT_EQ(orvo::sortModeName(orvo::ModelSortMode::Descending), "Descending");
    EXPECT_EQ(orvo::sortModeFromName("ascending"), orvo::ModelSortMode::Ascending);
    EXPECT_EQ(orvo::sortModeFromName("upward"), orvo::ModelSortMode::None);
}

TEST_F(ProxyChain, SortStateSettingRoundTripsAndIgnoresDamage)
{
    auto setting = sort.stateSetting(String("grid/sort"));
    orvo::Variant stored;
    setting->get(stored);
    const String text = stored.toString();
    EXPECT_NE(text.find(L"Descending"), String::npos);

    sort.setSort(1, orvo::ModelSortMode::Ascending);
    int changes = 0;
    orvo::SignalConnection watch =
        sort.changed.connect([&](const orvo::ModelSelection&, const orvo::Model*) { ++changes; });
    setting->set(stored);
    EXPECT_EQ(sort.sortColumn(), 0);
    EXPECT_EQ(sort.sortMode(), orvo::ModelSortMode::Descending);
    EXPECT_EQ(changes, 1);
    expectConsistent("fdcb");

    setting->set(stored); // the same state: nothing changes
    EXPECT_EQ(changes, 1);
    setting->set(orvo::Variant(String("<sorting><col>oops")));
    setting->set(orvo::Variant(String("not xml at all")));
    EXPECT_EQ(sort.sortColumn(), 0);
    EXPECT_EQ(sort.sortMode(), orvo::ModelSortMode::Descending);
}

} // namespace
