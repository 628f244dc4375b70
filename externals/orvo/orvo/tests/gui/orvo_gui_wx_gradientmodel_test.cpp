// The gradient choice lists: the tree of groups, the recent list's order and limit, one group
// as a flat list with its search, and the auto-completion list over every group.

#include "orvo/orvo_gui_wx_gradientmodel.h"

#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::ModelIndex;
using orvo::String;

SmartGradient fixed(int n)
{
    Gradient g;
    g.setTwoColours(SmartColour(ColourRgba{std::uint8_t(n), 0, 0, 255}), 0.5,
                    SmartColour(ColourRgba{0, 0, std::uint8_t(n), 255}));
    return SmartGradient(g);
}

class GradientModelTest : public ::testing::Test
{
protected:
    GradientModelTest()
    {
        RegisterPredefinedGradients();
        ClearRecentGradients();
    }
    ~GradientModelTest() override
    {
        ClearRecentGradients();
    }
    static int predefinedRow()
    {
        return 3 + GradientGroups::instance().indexOf(L"Predefined");
    }
};

TEST_F(GradientModelTest, TreeOfGroupsAndEntries)
{
    GradientModel model;
    const int groups = 3 + GradientGroups::instance().count();
    ASSERT_EQ(model.rowCount(), groups);
    const int predefined = predefinedRow();
    struct Row
    {
        int row;
        const char* text;
    };
    for (const Row& r : {Row{0, "Custom..."}, Row{1, "Default"}, Row{2, "Recent"}, Row{3, "Preferences"},
                         Row{predefined, "Predefined"}}) {
        SCOPED_TRACE(r.text);
        const ModelIndex index = model.createIndex(r.row, 0);
        EXPECT_EQ(model.text(index), r.text);
        EXPECT_TRUE(model.isGroupRow(index));
        EXPECT_EQ(model.parent(index), ModelIndex::invalid());
        EXPECT_EQ(model.flags(index), 5u);
    }
    EXPECT_EQ(model.createIndex(groups, 0), ModelIndex::invalid());
    EXPECT_TRUE(model.hasChildren(ModelIndex::invalid()));
    EXPECT_FALSE(model.hasChildren(model.createIndex(0, 0))) << "Custom... is one row";
    EXPECT_FALSE(model.hasChildren(model.createIndex(2, 0))) << "nothing recent yet";

    const ModelIndex group = model.createIndex(predefined, 0);
    EXPECT_EQ(model.rowCount(group), 35);
    EXPECT_TRUE(model.hasChildren(group));
    const ModelIndex sunset = model.createIndex(
        GradientGroups::instance().at(predefined - 3)->indexOf(L"Sunset"), 0, group);
    ASSERT_NE(sunset, ModelIndex::invalid());
    EXPECT_EQ(model.text(sunset), "Sunset");
    EXPECT_EQ(model.text(sunset, orvo::RoleEdit), String());
    EXPECT_EQ(model.parent(sunset), group);
    EXPECT_FALSE(model.isGroupRow(sunset));
    EXPECT_FALSE(model.isRecentEntry(sunset));
    EXPECT_EQ(model.rowCount(sunset), 0);
    EXPECT_EQ(model.createIndex(35, 0, group), ModelIndex::invalid());
    EXPECT_EQ(model.createIndex(0, 0, sunset), ModelIndex::invalid());

    // Choosing an entry makes the target follow it; "Default" resets.
    SmartGradient target(fixed(9));
    GradientModelGroup* groupOfSunset = model.groupOf(sunset);
    ASSERT_NE(groupOfSunset, nullptr);
    EXPECT_FALSE(groupOfSunset->apply(nullptr, -1, target));
    EXPECT_TRUE(groupOfSunset->apply(nullptr, sunset.row(), target));
    EXPECT_EQ(target.referenceText(), "Predefined/Sunset");
    EXPECT_TRUE(model.groupOf(model.createIndex(1, 0))->apply(nullptr, 0, target));
    EXPECT_TRUE(target == fixed(9));
}

TEST_F(GradientModelTest, RecentListNewestFirstAtMostTen)
{
    GradientModel model;
    int changes = 0;
    model.changed.connect([&](const orvo::ModelSelection&, const orvo::Model*) { ++changes; });
    for (int i = 1; i <= 12; ++i)
        model.addRecent(fixed(i));
    EXPECT_EQ(changes, 12);
    ASSERT_EQ(RecentGradients().size(), 10u);
    EXPECT_TRUE(RecentGradients().front() == fixed(12));
    EXPECT_TRUE(RecentGradients().back() == fixed(3));

    // An equal one moves to the front; the others keep their order.
    const ModelIndex first = model.addRecent(fixed(7));
    ASSERT_EQ(RecentGradients().size(), 10u);
    std::vector<int> order;
    for (const SmartGradient& g : RecentGradients())
        order.push_back(g.gradient().stop(0).colour.colour().red);
    EXPECT_EQ(order, (std::vector<int>{7, 12, 11, 10, 9, 8, 6, 5, 4, 3}));

    EXPECT_EQ(first.row(), 0);
    EXPECT_TRUE(model.isRecentEntry(first));
    EXPECT_EQ(model.parent(first), model.createIndex(2, 0));
    EXPECT_EQ(model.rowCount(model.createIndex(2, 0)), 10);
}

TEST_F(GradientModelTest, GroupListsAndAutoCompletion)
{
    AddRecentGradient(fixed(1));
    AddRecentGradient(fixed(2));
    const auto lists = GradientGroupModels();
    ASSERT_EQ(int(lists.size()), 1 + GradientGroups::instance().count());
    EXPECT_TRUE(lists[0]->group().isHistory());
    EXPECT_EQ(lists[0]->rowCount(), 2);
    EXPECT_EQ(lists[0]->find(fixed(1)).row(), 1);
    EXPECT_EQ(lists[0]->find(fixed(5)), ModelIndex::invalid());

    const auto& predefined = *lists[std::size_t(predefinedRow() - 2)];
    EXPECT_FALSE(predefined.group().isHistory());
    EXPECT_EQ(predefined.rowCount(), 35);
    const ModelIndex sunset = predefined.find(predefined.entryGradient(ModelIndex(4, 0)));
    EXPECT_EQ(sunset.row(), 4) << "found by following the same member";
    EXPECT_EQ(predefined.text(ModelIndex(35, 0)), String());
    EXPECT_EQ(predefined.entryGradient(ModelIndex(35, 0)).source(), &InvalidGradientSource::instance());

    GradientModelAutoComplete all;
    int members = 0;
    for (int i = 0; i < GradientGroups::instance().count(); ++i)
        members += GradientGroups::instance().at(i)->count();
    ASSERT_EQ(all.rowCount(), 2 + members);
    EXPECT_EQ(all.flags(ModelIndex(0, 0)), 5u);
    EXPECT_TRUE(all.entryGradient(ModelIndex(0, 0)) == fixed(2)) << "recent entries first";
    EXPECT_EQ(all.text(ModelIndex(2 + members - 1, 0)).length() > 0, true);
    EXPECT_EQ(all.text(ModelIndex(2 + members, 0)), String());
}

} // namespace
