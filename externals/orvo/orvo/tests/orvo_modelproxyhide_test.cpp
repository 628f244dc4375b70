#include "orvo/orvo_modelproxyhide.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_randomaccessmodel.h"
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
        name.displayText = [](const ChainRec& r) { return r.name; };
        name.roleSetters[6] = [](ChainRec& r, const Variant& v) {
            r.name = v.toString();
            return true;
        };
        auto& value = addColumn("Value");
        value.displayText = [](const ChainRec& r) { return String() << r.value; };
        value.roleSetters[6] = [](ChainRec& r, const Variant& v) {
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

TEST(ModelProxyHide, RowMapAndActivation)
{
    ChainModel base;
    for (int i = 0; i < 5; ++i)
        base.append(ChainRec{String() << i, i});
    orvo::ModelProxyHide hide;
    hide.setSourceModel(&base);
    EXPECT_EQ(hide.rowCount(), 5); // switched on but no predicate
    EXPECT_FALSE(hide.isHidingActive());

    hide.setPredicate([](const orvo::Model&, int row) { return row % 2 == 0; });
    orvo::test::ModelEventLog log(hide);
    hide.refilter();
    EXPECT_EQ(mapOf(hide), (std::vector<int>{1, 3}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    EXPECT_EQ(hide.proxyRowToSource(0), 1);
    EXPECT_EQ(hide.proxyRowToSource(2), -1);
    EXPECT_EQ(hide.proxyRowToSource(-1), -1);
    EXPECT_EQ(hide.sourceRowToProxy(3), 1);
    EXPECT_EQ(hide.sourceRowToProxy(2), -1);
    EXPECT_EQ(hide.sourceRowToProxy(-1), -1);
    EXPECT_EQ(hide.rowCount(), 2);
    EXPECT_EQ(hide.text(ModelIndex(1, 0)), "3");

    hide.refilter();
    EXPECT_TRUE(log.take().empty()); // same map
    hide.setPredicate([](const orvo::Model&, int row) { return row % 2 == 0 || row == 3; });
    hide.refilter();
    EXPECT_EQ(mapOf(hide), (std::vector<int>{1}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));

    hide.setSwitchedOn(false);
    EXPECT_EQ(hide.rowCount(), 5);
    EXPECT_EQ(hide.mapToSource(ModelIndex(4, 1)), ModelIndex(4, 1));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    base.append(ChainRec{"5", 5});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:5-5", "chg"})); // passed through
    hide.setSwitchedOn(true);
    EXPECT_EQ(mapOf(hide), (std::vector<int>{1, 5}));
}

TEST(ModelProxyHide, SourceGoneLeavesAnEmptyMap)
{
    orvo::ModelProxyHide hide;
    hide.setPredicate([](const orvo::Model&, int) { return false; });
    {
        ChainModel base;
        base.append(ChainRec{"a", 1});
        hide.setSourceModel(&base);
        EXPECT_EQ(hide.rowMap().size(), 1u);
    }
    orvo::test::ModelEventLog log(hide);
    hide.refilter();
    EXPECT_TRUE(hide.rowMap().empty());
    EXPECT_EQ(hide.rowCount(), 0);
    EXPECT_EQ(hide.mapToSource(ModelIndex(0, 0)), ModelIndex());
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
    orvo::test::ModelEventLog hideLog{hide};
    orvo::test::ModelEventLog sortLog{sort};
};

TEST_F(ProxyChain, MapsBothWaysAcrossChanges)
{
    expectConsistent("fdcb");
    EXPECT_EQ(sort.mapIndexFromModel(&base, ModelIndex(1, 0)), ModelIndex()); // "a" is hidden

    base.append(ChainRec{"g", 5});
    expectConsistent("gfdcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"ins -1:4-4", "chg"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"reset", "chg", "chg"}));

    base.insertItem(0, ChainRec{"z", -9}); // hidden: no row signal on the proxies
    expectConsistent("gfdcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"chg"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"chg"}));

    base.removeRow(3); // "f", row 1 of hide
    expectConsistent("gdcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"rem -1:1-1", "chg"}));
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"reset", "chg", "chg"}));

    base.setData(ModelIndex(1, 1), Variant(-5), 6); // "d" becomes hidden
    expectConsistent("gcb");
    EXPECT_EQ(hideLog.take(), (std::vector<std::string>{"chg"}));

    base.setData(ModelIndex(2, 1), Variant(7), 6); // "a" shows again
    expectConsistent("gcba");

    base.setData(ModelIndex(2, 0), Variant("h"), 6); // renamed: re-sorted, selection mapped
    expectConsistent("hgcb");
    EXPECT_EQ(hideLog.take().back(), "chg 0");
    EXPECT_EQ(sortLog.take().back(), "chg 0");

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
    EXPECT_EQ(sortLog.take(), (std::vector<std::string>{"rem -1:1-1", "rem -1:0-0", "chg"})); // passed through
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
