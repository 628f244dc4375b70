#include "orvo/orvo_modelproxyfold.h"

#include <gtest/gtest.h>

#include <memory>

#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_modelproxytree.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

struct Channel
{
    String name;
    int pin = 0;
};

struct ChannelTraits : orvo::FieldTraits<Channel>
{
    ChannelTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const Channel& c) { return c.name; };
        name.setDataByRole[6] = [](Channel& c, const Variant& v) {
            c.name = v.toString();
            return true;
        };
        name.colourByRole[15] = [](const Channel&, std::uint32_t& colour) {
            colour = 0x123456;
            return true;
        };
        addColumn("Pin").text = [](const Channel& c) { return String() << c.pin; };
    }
};

using Channels = orvo::VectorModel<Channel, ChannelTraits>;

// Groups as "key[rows]" in order.
std::string dumpGroups(const orvo::ModelProxyFold& fold)
{
    std::string out;
    for (const auto& g : fold.groups()) {
        out += (out.empty() ? "" : " ") + g.title.ToStdString() + "[";
        for (std::size_t i = 0; i < g.rows.size(); ++i)
            out += (i ? "," : "") + std::to_string(g.rows[i]);
        out += "]";
    }
    return out;
}

TEST(ModelProxyFold, GroupsByLeadingWordIgnoringCase)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> texts;
        const char* groups;
    };
    const Case cases[] = {
        {"key as first written", {"Injector 1", "Injector 2", "Coil", "injector3"}, "Injector[0,1,3] Coil[2]"},
        {"digit or space first gives the empty key", {"2nd gear", " idle", "Gear 1", "3rd"}, "[0,1,3] Gear[2]"},
        {"whole text without space or digit", {"Lambda", "lambda", "LambdaTarget"}, "Lambda[0,1] LambdaTarget[2]"},
        {"empty source", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channels base;
        for (const char* t : c.texts)
            base.append(Channel{t, 0});
        orvo::ModelProxyFold fold;
        fold.setSourceModel(&base);
        EXPECT_EQ(dumpGroups(fold), c.groups);
        EXPECT_EQ(fold.rowCount(), int(fold.groups().size()));
    }
    EXPECT_EQ(orvo::ModelProxyFold::foldKey("Knock 12 x"), "Knock");
}

class FoldedChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* t : {"Injector 1", "Injector 2", "Coil", "injector3"})
            base.append(Channel{t, int(base.count()) + 10});
        fold.setSourceModel(&base);
    }
    ModelIndex child(int group, int position, int column = 0) const
    {
        return fold.createIndex(position, column, fold.createIndex(group, 0));
    }

    Channels base;
    orvo::ModelProxyFold fold;
};

TEST_F(FoldedChannels, GroupRowsChildRowsAndPlainRows)
{
    const ModelIndex injector = fold.createIndex(0, 0);
    const ModelIndex coil = fold.createIndex(1, 0);
    EXPECT_EQ(fold.rowCount(), 2);
    EXPECT_EQ(fold.rowCount(injector), 3);
    EXPECT_EQ(fold.rowCount(coil), 0);
    EXPECT_EQ(fold.rowCount(child(0, 0)), 0);
    EXPECT_EQ(fold.rowCount(fold.createIndex(7, 0)), 0);
    EXPECT_TRUE(fold.hasChildren(injector));
    EXPECT_FALSE(fold.hasChildren(coil));
    EXPECT_TRUE(fold.isExpandable(coil));

    // The group row: its key in the fold column only, flags 5, no source index.
    EXPECT_EQ(fold.text(injector), "Injector");
    EXPECT_EQ(fold.text(fold.createIndex(0, 1)), "");
    EXPECT_EQ(fold.flags(injector), 5u);
    EXPECT_EQ(fold.mapToSource(injector), ModelIndex());
    EXPECT_EQ(fold.mapToRoot(injector), ModelIndex());
    std::uint32_t colour = 1;
    EXPECT_TRUE(fold.cellColour(injector, 15, colour));
    EXPECT_EQ(colour, 0x000000u);
    EXPECT_TRUE(fold.cellColour(injector, 16, colour));
    EXPECT_EQ(colour, 0xF0F0F0u);
    EXPECT_FALSE(fold.cellColour(injector, 17, colour));
    orvo::ModelProxyFold::setSystemColourFunction([](int index) { return std::uint32_t(0x100 + index); });
    EXPECT_TRUE(fold.cellColour(injector, 16, colour));
    orvo::ModelProxyFold::setSystemColourFunction(nullptr);
    EXPECT_EQ(colour, 0x10Fu);

    // A single-row group shows its row directly.
    EXPECT_EQ(fold.text(coil), "Coil");
    EXPECT_EQ(fold.text(fold.createIndex(1, 1)), "12");
    EXPECT_EQ(fold.mapToSource(coil), ModelIndex(2, 0));
    EXPECT_EQ(fold.flags(coil), base.flags(ModelIndex(2, 0)));
    EXPECT_TRUE(fold.cellColour(coil, 15, colour));
    EXPECT_EQ(colour, 0x123456u);

    // Children: the group's source rows in source order, parent the whole group row.
    EXPECT_EQ(fold.text(child(0, 2)), "injector3");
    EXPECT_EQ(fold.text(child(0, 1, 1)), "11");
    EXPECT_EQ(fold.parent(child(0, 2, 1)), ModelIndex(0, -1));
    EXPECT_EQ(fold.parent(coil), ModelIndex());
    EXPECT_EQ(fold.mapToSource(child(0, 2, 1)), ModelIndex(3, 1));
    EXPECT_EQ(fold.mapToSource(child(0, 3)), ModelIndex());
    EXPECT_EQ(fold.mapToSource(child(5, 0)), ModelIndex());
    EXPECT_EQ(fold.columnCount(injector), 2);
    EXPECT_EQ(fold.columnName(1), "Pin");

    // Both ways for every source row.
    for (int row = 0; row < base.count(); ++row) {
        SCOPED_TRACE(row);
        const ModelIndex folded = fold.mapFromSource(ModelIndex(row, 1));
        EXPECT_EQ(fold.mapToSource(folded), ModelIndex(row, 1));
        EXPECT_EQ(fold.mapFromRoot(ModelIndex(row, 1)), folded);
        EXPECT_EQ(fold.mapToRoot(folded), ModelIndex(row, 1));
    }
    EXPECT_EQ(fold.mapFromSource(ModelIndex(3, 0)), child(0, 2));
    EXPECT_EQ(fold.mapFromSource(ModelIndex(2, 0)), coil);
    EXPECT_EQ(fold.mapFromSource(ModelIndex(4, 0)), ModelIndex());
}

TEST_F(FoldedChannels, SourceRowsAreAnnouncedByTheFollowingChange)
{
    orvo::test::ModelEventLog log(fold);
    std::vector<std::string> columns;
    fold.columnsRemoved.connect(
        [&](const ModelIndex& p, int a, int b) { columns.push_back(std::to_string(p.row()) + ":" + std::to_string(a) + "-" + std::to_string(b)); });

    base.container().push_back(Channel{"Coil 2", 0});
    base.emitRowsInserted(ModelIndex(), 4, 4);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(dumpGroups(fold), "Injector[0,1,3] Coil[2]"); // not yet regrouped
    base.notifyChanged(ModelSelection(ModelIndex(4, 0)));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"})); // everything changed
    EXPECT_EQ(dumpGroups(fold), "Injector[0,1,3] Coil[2,4]");

    base.removeRow(0); // rowsRemoved, then changed
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    EXPECT_EQ(dumpGroups(fold), "Injector[0,2] Coil[1,3]");

    base.setData(ModelIndex(0, 0), Variant("Knock"), 6);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    EXPECT_EQ(dumpGroups(fold), "Knock[0] Coil[1,3] injector[2]");

    base.columnsRemoved.emit(ModelIndex(3, 0), 1, 1);
    EXPECT_EQ(columns, (std::vector<std::string>{"1:1-1"})); // parent: position 1 in the Coil group

    int rowsAtReset = -1;
    fold.reset.connect([&] { rowsAtReset = fold.rowCount(); });
    base.container().clear();
    base.reset.emit();
    EXPECT_EQ(rowsAtReset, 0); // regrouped before listeners hear of it
    EXPECT_EQ(log.take(), (std::vector<std::string>{"reset", "chg"}));
}

TEST_F(FoldedChannels, SwitchedOffItAnswersAsItsSource)
{
    orvo::test::ModelEventLog log(fold);
    fold.setEnabled(false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    EXPECT_EQ(fold.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const ModelIndex i = fold.createIndex(row, 1);
        EXPECT_EQ(i, base.createIndex(row, 1));
        EXPECT_EQ(fold.text(i), base.text(i));
        EXPECT_EQ(fold.flags(i), base.flags(i));
        EXPECT_EQ(fold.mapToSource(i), i);
        EXPECT_EQ(fold.mapFromSource(i), i);
        EXPECT_EQ(fold.mapToRoot(i), i);
        EXPECT_EQ(fold.rowCount(i), base.rowCount(i));
        EXPECT_FALSE(fold.hasChildren(i));
        EXPECT_TRUE(fold.isExpandable(i));
    }
    base.append(Channel{"Coil 2", 0});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:4-4", "chg"}));
    base.setData(ModelIndex(4, 0), Variant("Coil 3"), 6);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg 4"}));

    fold.setEnabled(true);
    EXPECT_EQ(dumpGroups(fold), "Injector[0,1,3] Coil[2,4]");
    fold.setFoldColumn(1); // pins 10 to 13 and 0: all begin with a digit
    EXPECT_EQ(dumpGroups(fold), "[0,1,2,3,4]");
}

TEST(ModelProxyFold, WithoutSourceItIsEmpty)
{
    orvo::ModelProxyFold fold;
    {
        Channels base;
        base.append(Channel{"Coil 1", 1});
        base.append(Channel{"Coil 2", 2});
        fold.setSourceModel(&base);
        EXPECT_EQ(fold.rowCount(), 1);
    }
    EXPECT_EQ(fold.rowCount(), 0);
    EXPECT_EQ(fold.columnCount(), 1);
    EXPECT_EQ(fold.text(fold.createIndex(0, 0)), "");
    EXPECT_EQ(fold.flags(fold.createIndex(0, 0)), 0u);
    std::uint32_t colour = 0;
    EXPECT_FALSE(fold.cellColour(fold.createIndex(0, 0), 15, colour));
    EXPECT_EQ(fold.mapToSource(fold.createIndex(0, 0)), ModelIndex());
    EXPECT_EQ(fold.mapFromSource(ModelIndex(0, 0)), ModelIndex());
    EXPECT_EQ(fold.mapFromRoot(ModelIndex(0, 0)), ModelIndex());
}

// Records what several models emit, in the order it is emitted, each entry named by its model.
class ChainLog
{
public:
    void watch(orvo::Model& model, const std::string& name)
    {
        model.rowsInserted.connect([this, name](const ModelIndex& p, int a, int b) { add(name + ":ins", p, a, b); });
        model.rowsRemoved.connect([this, name](const ModelIndex& p, int a, int b) { add(name + ":rem", p, a, b); });
        model.reset.connect([this, name] { events.push_back(name + ":reset"); });
        model.changed.connect([this, name](const ModelSelection& s) {
            std::string e = name + ":chg";
            for (const auto& i : s)
                e += " " + std::to_string(i.row());
            events.push_back(e);
        });
    }
    std::vector<std::string> take()
    {
        return std::exchange(events, {});
    }

private:
    void add(const std::string& what, const ModelIndex& p, int a, int b)
    {
        events.push_back(what + " " + std::to_string(p.row()) + ":" + std::to_string(a) + "-" + std::to_string(b));
    }
    std::vector<std::string> events;
};

std::string shown(const orvo::Model& m)
{
    std::string out;
    for (int row = 0; row < m.rowCount(); ++row)
        out += (row ? "|" : "") + m.text(m.createIndex(row, 0)).ToStdString();
    return out;
}

using Events = std::vector<std::string>;

// Sort over hide over fold over a container, stacked before the container changes.
class FoldChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* t : {"Injector 1", "Injector 2", "Coil", "Lambda 1", "Lambda 2", "Idle"})
            base.append(Channel{t, 0});
        // Logs first, so that each model's entry comes before what its listeners emit in turn.
        log.watch(fold, "fold");
        log.watch(hide, "hide");
        log.watch(sort, "sort");
        hide.setPredicate([](const orvo::Model& m, int row) { return m.text(m.createIndex(row, 0)).StartsWith("Lambda"); });
        fold.setSourceModel(&base);
        hide.setSourceModel(&fold);
        sort.setSourceModel(&hide);
        sort.setSort(0, orvo::ModelSortMode::Ascending);
        log.take();
    }

    // Every shown row reaches the container and comes back; group rows end in the fold proxy.
    void expectConsistent(const char* expected)
    {
        EXPECT_EQ(shown(sort), expected);
        for (int p = 0; p < sort.rowCount(); ++p) {
            SCOPED_TRACE(p);
            const ModelIndex s = sort.createIndex(p, 0);
            const ModelIndex b = sort.mapIndexToModel(s, &base);
            if (b.row() < 0) {
                const ModelIndex group = sort.mapIndexToModel(s, &fold);
                EXPECT_GT(fold.rowCount(group), 1);
                EXPECT_EQ(fold.groups()[std::size_t(group.row())].title, sort.text(s));
                continue;
            }
            EXPECT_EQ(base.text(b), sort.text(s));
            EXPECT_EQ(sort.mapToRoot(s), b);
            EXPECT_EQ(sort.mapIndexFromModel(&base, b), s);
            EXPECT_EQ(sort.mapFromRoot(b), s);
        }
    }

    Channels base;
    orvo::ModelProxyFold fold;
    orvo::ModelProxyHide hide;
    orvo::ModelProxySort sort;
    ChainLog log;
};

// The fold proxy's own events are exact; each event of the hiding proxy is at once followed by
// the sorting proxy's answer to it (a reset for row signals, a change for a change), and the
// chain ends with the sorting proxy's change.
void expectTravelled(const Events& events, const Events& foldEvents, const char* lastEvent = "sort:chg")
{
    Events fold;
    for (const auto& e : events)
        if (e.rfind("fold:", 0) == 0)
            fold.push_back(e);
    EXPECT_EQ(fold, foldEvents);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), foldEvents.front());
    EXPECT_EQ(events.back(), lastEvent);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].rfind("hide:", 0) != 0)
            continue;
        SCOPED_TRACE(events[i]);
        ASSERT_LT(i + 1, events.size());
        if (events[i].rfind("hide:chg", 0) == 0) {
            EXPECT_EQ(events[i + 1].rfind("sort:chg", 0), 0u);
        } else {
            ASSERT_LT(i + 2, events.size());
            EXPECT_EQ(events[i + 1], "sort:reset");
            EXPECT_EQ(events[i + 2], "sort:chg");
        }
    }
}

TEST_F(FoldChain, SourceChangesTravelUpTheChainInOrder)
{
    const Events regrouped{"fold:chg"};
    expectConsistent("Coil|Idle|Injector");

    base.append(Channel{"Coil 2", 0}); // Coil becomes a group; row signals stop at the fold proxy
    expectTravelled(log.take(), regrouped);
    expectConsistent("Coil|Idle|Injector");

    base.insertItem(0, Channel{"Lambda 3", 0}); // every group number moves
    expectTravelled(log.take(), regrouped);
    expectConsistent("Coil|Idle|Injector");

    base.setData(ModelIndex(6, 0), Variant("Knock 1"), 6); // Idle
    expectTravelled(log.take(), regrouped);
    expectConsistent("Coil|Injector|Knock 1");

    base.removeRow(3); // the first Coil: the group falls back to a plain row
    expectTravelled(log.take(), regrouped);
    expectConsistent("Coil 2|Injector|Knock 1");

    fold.setEnabled(false);
    expectTravelled(log.take(), regrouped);
    expectConsistent("Coil 2|Injector 1|Injector 2|Knock 1");

    // Unfolded, row signals pass the fold proxy; the sorting proxy answers them with a reset.
    base.append(Channel{"Lambda 9", 0}); // hidden
    expectTravelled(log.take(), {"fold:ins -1:7-7", "fold:chg"});
    base.append(Channel{"Coil 1", 0});
    expectTravelled(log.take(), {"fold:ins -1:8-8", "fold:chg"});
    expectConsistent("Coil 1|Coil 2|Injector 1|Injector 2|Knock 1");
    base.removeRow(1); // Injector 1
    expectTravelled(log.take(), {"fold:rem -1:1-1", "fold:chg"});
    expectConsistent("Coil 1|Coil 2|Injector 2|Knock 1");

    base.setData(ModelIndex(4, 0), Variant("Able 1"), 6); // Knock 1: one cell, mapped at each level
    expectTravelled(log.take(), {"fold:chg 4"}, "sort:chg 0");
    expectConsistent("Able 1|Coil 1|Coil 2|Injector 2");

    fold.setEnabled(true);
    expectTravelled(log.take(), regrouped);
    expectConsistent("Able 1|Coil|Injector 2");
    base.reset.emit();
    expectTravelled(log.take(), {"fold:reset", "fold:chg"});
    expectConsistent("Able 1|Coil|Injector 2");
}

// A folded list drawn flat with its groups opened, as a picker does.
TEST_F(FoldChain, FlattenedFoldedList)
{
    orvo::ModelProxyTree tree;
    tree.setSourceModel(&fold);
    EXPECT_EQ(shown(tree), "Injector|Coil|Lambda|Idle");
    EXPECT_TRUE(tree.expand(tree.createIndex(2, 0)));
    EXPECT_EQ(shown(tree), "Injector|Coil|Lambda|Lambda 1|Lambda 2|Idle");
    EXPECT_EQ(tree.indentLevel(tree.createIndex(4, 0)), 1);
    EXPECT_EQ(tree.mapToRoot(tree.createIndex(4, 1)), ModelIndex(4, 1));
    EXPECT_EQ(tree.mapFromRoot(ModelIndex(3, 0)), tree.createIndex(3, 0));
    EXPECT_EQ(tree.mapToRoot(tree.createIndex(2, 0)), ModelIndex()); // the group row

    ChainLog treeLog;
    treeLog.watch(tree, "tree");
    base.append(Channel{"Lambda 3", 0});
    EXPECT_EQ(treeLog.take(), (Events{"tree:chg"}));
    EXPECT_EQ(shown(tree), "Injector|Coil|Lambda|Lambda 1|Lambda 2|Lambda 3|Idle");
    EXPECT_EQ(tree.mapFromRoot(ModelIndex(6, 0)), tree.createIndex(5, 0));
    tree.expandAll(true);
    EXPECT_EQ(shown(tree), "Injector|Injector 1|Injector 2|Coil|Lambda|Lambda 1|Lambda 2|Lambda 3|Idle");
}

} // namespace
