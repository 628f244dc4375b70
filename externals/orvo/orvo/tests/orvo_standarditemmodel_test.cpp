#include "orvo/orvo_standarditemmodel.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxyhide.h"
#include "orvo_modelsignalrecorder.h"

namespace {

using orvo::ModelIndex;
using orvo::RCPtr;
using orvo::StandardItemModel;
using orvo::StandardModelItem;
using orvo::String;
using orvo::Variant;

RCPtr<StandardModelItem> withColumns(std::initializer_list<const char*> texts, int flags = 7)
{
    RCPtr<StandardModelItem> row(new StandardModelItem(String("own"), flags));
    for (const char* t : texts)
        row->appendColumnItem(RCPtr<StandardModelItem>(new StandardModelItem(String(t), 1)));
    return row;
}

TEST(StandardModelItem, ColumnItemsReplaceTheItemsOwnValues)
{
    StandardModelItem plain(String("text"), 5);
    EXPECT_EQ(plain.dataAt(5, 0).toString(), "text");
    EXPECT_TRUE(plain.dataAt(5, 1).isEmpty()); // no column items: only column 0
    EXPECT_FALSE(plain.setDataAt(5, 1, Variant(String("x"))));
    EXPECT_TRUE(plain.data(42).isEmpty());
    EXPECT_FALSE(plain.isChecked()); // an empty Variant reads as false
    plain.setChecked();
    EXPECT_TRUE(plain.isChecked());
    plain.setChecked(false);
    EXPECT_FALSE(plain.isChecked());
    plain.setUserData(Variant(17));
    EXPECT_EQ(plain.userData().toInt(), 17);
    EXPECT_EQ(StandardModelItem(3).data(5).isEmpty(), true);

    auto row = withColumns({"a", "b", "c"});
    EXPECT_EQ(row->dataAt(5, 0).toString(), "a");
    EXPECT_EQ(row->textAt(5, 2), "c");
    EXPECT_TRUE(row->dataAt(5, 3).isEmpty());
    EXPECT_TRUE(row->setDataAt(5, 1, Variant(String("B"))));
    EXPECT_FALSE(row->setDataAt(5, 3, Variant(String("D"))));
    EXPECT_EQ(row->textAt(5, 1), "B");
    EXPECT_EQ(row->data(5).toString(), "own");

    row->columnItems()[1]->setColumnSpan(2);
    row->setColumnSpan(9);
    EXPECT_EQ(row->columnSpanAt(1), 2);
    EXPECT_EQ(row->columnSpanAt(0), 1);
    EXPECT_EQ(row->columnSpanAt(5), 1);
    plain.setColumnSpan(3);
    EXPECT_EQ(plain.columnSpanAt(4), 3);
}

TEST(StandardItemModel, AnswersCellsFromItsItems)
{
    StandardItemModel model;
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnName(0), String());
    orvo::test::ModelSignalRecorder log(model);
    model.setColumnNames({String("Name"), String("Kind"), String("Size")});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.columnName(2), "Size");
    model.setColumnName(String("Title"));
    EXPECT_EQ(model.columnName(0), "Title");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));

    model.append(RCPtr<StandardModelItem>(new StandardModelItem(String("single"), 5)));
    model.append(withColumns({"x", "y", "z"}, 3));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsInserted -1:0-0", "changed", "rowsInserted -1:1-1", "changed"}));

    EXPECT_EQ(model.text(ModelIndex(0, 0)), "single");
    EXPECT_EQ(model.text(ModelIndex(0, 1)), String());
    EXPECT_EQ(model.text(ModelIndex(1, 0)), "x");
    EXPECT_EQ(model.data(ModelIndex(1, 2)).toString(), "z");
    EXPECT_TRUE(model.data(ModelIndex(-1, 0)).isEmpty());
    EXPECT_EQ(model.flags(ModelIndex(1, 0)), 3u);
    EXPECT_EQ(model.flags(ModelIndex(5, 0)), 0u);
    EXPECT_EQ(model.columnSpan(ModelIndex(5, 0)), 1);
    EXPECT_EQ(model.rowSpan(ModelIndex(0, 0)), 1);

    EXPECT_EQ(model.itemAt(0), model.itemAt(ModelIndex(0, 0)));
    EXPECT_EQ(model.itemAt(ModelIndex(0, 1)), nullptr);
    EXPECT_EQ(model.itemAt(ModelIndex(1, 0)), model.itemAt(1)->columnItems()[0].get());
    EXPECT_EQ(model.itemAt(2), nullptr);

    // Writes go to the cell's item and announce that cell.
    EXPECT_TRUE(model.setData(ModelIndex(1, 1), Variant(String("Y")), 5));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed 1,1"}));
    EXPECT_EQ(model.text(ModelIndex(1, 1)), "Y");
    EXPECT_FALSE(model.setData(ModelIndex(0, 1), Variant(String("no")), 5));
    EXPECT_TRUE(log.take().empty());

    model.sort(0, 1);
    EXPECT_EQ(model.text(ModelIndex(0, 0)), "single");
    model.sort(0, 2);
    EXPECT_EQ(model.text(ModelIndex(0, 0)), "x");

    model.setColumnCount(2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columnName(1), "Kind");
}

TEST(StandardItemModel, WorksUnderAProxy)
{
    StandardItemModel model;
    for (const char* t : {"keep", "drop", "keep too"})
        model.append(RCPtr<StandardModelItem>(new StandardModelItem(String(t), 7)));
    orvo::ModelProxyHide hide;
    hide.setHidePredicate([](const orvo::Model& m, int row) { return m.text(m.createIndex(row, 0)) == "drop"; });
    hide.setSourceModel(&model);
    ASSERT_EQ(hide.rowCount(), 2);
    EXPECT_EQ(hide.text(ModelIndex(1, 0)), "keep too");
    EXPECT_TRUE(hide.setData(ModelIndex(1, 0), Variant(String("drop")), 5));
    EXPECT_EQ(hide.rowCount(), 1);
}

} // namespace

namespace {

TEST(StandardModelItemTraits, SetDataForwardsToTheItemsColumn)
{
    const orvo::StandardModelItemTraits traits;
    const auto row = withColumns({"a", "b"});
    const RCPtr<StandardModelItem> single(new StandardModelItem(String("one"), 5));
    struct Case
    {
        const char* name;
        RCPtr<StandardModelItem> item;
        int column;
        bool accepted;
    };
    const Case cases[] = {
        {"column item", row, 1, true},
        {"past the column items", row, 2, false},
        {"item without columns, column 0", single, 0, true},
        {"item without columns, column 1", single, 1, false},
        {"no item", RCPtr<StandardModelItem>(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traits.setData(c.item, ModelIndex(0, c.column), Variant(String("new")), 5), c.accepted);
        if (c.accepted)
            EXPECT_EQ(c.item->textAt(5, c.column), "new");
    }

    // The model writes through the traits.
    StandardItemModel model;
    model.append(withColumns({"x", "y"}));
    EXPECT_TRUE(model.setData(ModelIndex(0, 1), Variant(String("Y")), 5));
    EXPECT_EQ(model.text(ModelIndex(0, 1)), "Y");
    EXPECT_FALSE(model.setData(ModelIndex(3, 0), Variant(String("none")), 5));
}

} // namespace
