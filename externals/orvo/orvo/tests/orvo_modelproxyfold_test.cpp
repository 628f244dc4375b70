#include "orvo/orvo_modelproxyfold.h"

#include <gtest/gtest.h>

#include <memory>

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
        name.displayText = [](const Channel& c) { return c.name; };
        name.roleSetters[6] = [](Channel& c, const Variant& v) {
            c.name = v.toString();
            return true;
        };
        name.colours[15] = [](const Channel&, std::uint32_t& colour) {
            colour = 0x123456;
            return true;
        };
        addColumn("Pin").displayText = [](const Channel& c) { return String() << c.pin; };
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

} // namespace
