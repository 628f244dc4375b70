// The colour choice lists: the tree of groups, the recent list, one group's search, the
// auto-completion list and the swatch table with its order.

#include "orvo/orvo_gui_wx_colourmodel.h"

#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_gui_wx_colourgroup.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::ModelIndex;
using orvo::String;

SmartColour fixed(int n)
{
    return SmartColour(ColourRgba{std::uint8_t(n), 0, 0, 255});
}

struct RecentCleared
{
    RecentCleared()
    {
        ClearRecentColours();
    }
    ~RecentCleared()
    {
        ClearRecentColours();
    }
};

TEST(ColourModel, TreeRecentListAndApplying)
{
    RecentCleared cleared;
    ColourModel model;
    ASSERT_EQ(model.rowCount(), 3 + ColourGroupRegistry::instance().count());
    const char* titles[] = {"Custom...", "Default", "Recent", "System", "Named", "Preferences"};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(titles[row]);
        EXPECT_EQ(model.text(model.createIndex(row, 0)), titles[row]);
        EXPECT_TRUE(model.isGroupRow(model.createIndex(row, 0)));
        EXPECT_EQ(model.flags(model.createIndex(row, 0)), 5u);
    }
    const ModelIndex named = model.createIndex(4, 0);
    EXPECT_EQ(model.rowCount(named), NamedColourGroup().count());
    const ModelIndex first = model.createIndex(0, 0, named);
    EXPECT_EQ(model.text(first), NamedColourGroup().at(0)->name());
    EXPECT_EQ(model.parent(first), named);
    EXPECT_EQ(model.createIndex(model.rowCount(named), 0, named), ModelIndex::invalid());
    EXPECT_FALSE(model.hasChildren(first));
    EXPECT_TRUE(model.groupOf(named)->isSame(model.groupOf(named)));
    EXPECT_FALSE(model.groupOf(named)->isSame(model.groupOf(model.createIndex(3, 0))));

    for (int i = 1; i <= 12; ++i)
        model.addRecent(fixed(i));
    const ModelIndex front = model.addRecent(fixed(6));
    std::vector<int> order;
    for (const SmartColour& c : RecentColours())
        order.push_back(c.colour().red);
    EXPECT_EQ(order, (std::vector<int>{6, 12, 11, 10, 9, 8, 7, 5, 4, 3}));
    EXPECT_TRUE(model.isRecentEntry(front));
    EXPECT_EQ(front.row(), 0);

    SmartColour target(ColourRgba{1, 2, 3, 255});
    EXPECT_FALSE(model.groupOf(named)->apply(nullptr, -1, target));
    EXPECT_TRUE(model.groupOf(named)->apply(nullptr, 0, target));
    EXPECT_EQ(target.source(), NamedColourGroup().at(0));
    EXPECT_TRUE(model.groupOf(model.createIndex(1, 0))->apply(nullptr, 0, target));
    EXPECT_EQ(target.colour(), (ColourRgba{1, 2, 3, 255})) << "back to its default";
}

TEST(ColourModel, GroupListAutoCompletionAndSwatches)
{
    RecentCleared cleared;
    AddRecentColour(fixed(1));
    AddRecentColour(fixed(2));
    ColourModelGroupModel recent(orvo::RCPtr<ColourModelGroup>(new ColourModelGroupRecent));
    EXPECT_EQ(recent.rowCount(), 2);
    EXPECT_EQ(recent.indexOf(fixed(1)).row(), 1);
    EXPECT_EQ(recent.indexOf(fixed(9)), ModelIndex::invalid());
    EXPECT_FALSE(recent.colourAt(ModelIndex(2, 0)).isValid());

    ColourModelAutoComplete all;
    int members = 0;
    for (int i = 0; i < ColourGroupRegistry::instance().count(); ++i)
        members += ColourGroupRegistry::instance().at(i)->count();
    ASSERT_EQ(all.rowCount(), 2 + members);
    EXPECT_TRUE(all.colourAt(ModelIndex(0, 0)) == fixed(2));
    EXPECT_EQ(all.text(ModelIndex(2, 0)), ColourGroupRegistry::instance().at(0)->at(0)->name());
    EXPECT_EQ(all.flags(ModelIndex(0, 0)), 5u);
    EXPECT_EQ(all.text(ModelIndex(2 + members, 0)), String());

    struct Case
    {
        const char* name;
        ColourRgba a, b;
        bool less;
    };
    const Case cases[] = {
        {"grey before any colour", {200, 200, 200, 255}, {200, 0, 0, 255}, true},
        {"darker grey first", {50, 50, 50, 255}, {60, 60, 60, 255}, true},
        {"black before grey", {0, 0, 0, 255}, {1, 1, 1, 255}, true},
        {"equal saturation and value: red hue before green", {255, 0, 0, 255}, {0, 255, 0, 255}, true},
        {"blue after green", {0, 0, 255, 255}, {0, 255, 0, 255}, false},
        {"less saturated first", {255, 128, 128, 255}, {255, 0, 0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SwatchOrderLess(c.a, c.b), c.less);
    }

    ColourSwatchModel swatches;
    EXPECT_EQ(swatches.columnCount(), 16);
    EXPECT_EQ(swatches.rowCount(), NamedColourGroup().count() / 16);
    ColourRgba last{0, 0, 0, 255};
    for (int row = 0; row < swatches.rowCount(); ++row)
        for (int column = 0; column < 16; ++column) {
            const ModelIndex cell(row, column);
            std::uint32_t rgb = 0;
            ASSERT_TRUE(swatches.cellColour(cell, 16, rgb));
            const ColourRgba c{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
            if (row + column > 0)
                EXPECT_FALSE(SwatchOrderLess(c, last)) << row << "," << column;
            last = c;
            EXPECT_EQ(swatches.text(cell, orvo::RoleEdit), swatches.sourceAt(cell)->name());
            EXPECT_EQ(swatches.text(cell), String());
        }
    std::uint32_t rgb = 0;
    EXPECT_FALSE(swatches.cellColour(ModelIndex(swatches.rowCount(), 0), 16, rgb));
}

} // namespace
