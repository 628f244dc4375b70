#include "orvo/orvo_modelproxybackinserter.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxyindexlist.h"
#include "orvo_modelsignalrecorder.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

// A flat list of texts that appends on insertRow and takes values through setData and setText.
class TextList : public Model
{
public:
    std::vector<String> items;
    int inserts = 0;
    int rowCount(const ModelIndex& parent) const override
    {
        return parent == ModelIndex::invalid() ? int(items.size()) : 0;
    }
    int columnCount(const ModelIndex&) const override
    {
        return 2;
    }
    String text(const ModelIndex& index, int) const override
    {
        return index.row() >= 0 && index.row() < int(items.size()) ? items[std::size_t(index.row())] : String();
    }
    std::uint32_t flags(const ModelIndex&) const override
    {
        return 5;
    }
    bool insertRow(int row, const ModelIndex&) override
    {
        ++inserts;
        if (row < 0 || row > int(items.size()))
            row = int(items.size());
        items.insert(items.begin() + row, String());
        emitRowsInserted(ModelIndex(), row, row);
        return true;
    }
    bool setData(const ModelIndex& index, const Variant& value, int) override
    {
        if (index.row() < 0 || index.row() >= int(items.size()))
            return false;
        items[std::size_t(index.row())] = value.toString();
        notifyChanged(ModelSelection(index));
        return true;
    }
    void setText(const ModelIndex& index, int role, const String& text) override
    {
        setData(index, Variant(text), role);
    }
};

TEST(ModelProxyBackInserter, WritingIntoTheExtraRowAppendsToTheSource)
{
    orvo::RefCountedGuardedPtr<TextList> list(new TextList);
    orvo::RefCountedGuardedPtr<orvo::ModelProxyBackInserter> proxy(new orvo::ModelProxyBackInserter);
    EXPECT_EQ(proxy->rowCount(), 0);
    EXPECT_EQ(proxy->createIndex(0, 0), ModelIndex());
    proxy->setSourceModel(list.get());
    orvo::test::ModelSignalRecorder log(*proxy);

    ASSERT_EQ(proxy->rowCount(), 1);
    const ModelIndex extra = proxy->createIndex(0, 1);
    EXPECT_TRUE(proxy->isPlaceholder(extra));
    EXPECT_EQ(proxy->flags(extra), 7u);
    EXPECT_EQ(proxy->rowCount(ModelIndex(0, 0)), 0); // no extra row below a parent

    EXPECT_TRUE(proxy->setData(extra, Variant(String("first"))));
    EXPECT_EQ(list->items, (std::vector<String>{"first"}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsInserted -1:0-0", "changed 0,1"}));
    EXPECT_EQ(proxy->rowCount(), 2);
    EXPECT_FALSE(proxy->isPlaceholder(extra));
    EXPECT_EQ(proxy->flags(extra), 5u); // now a source row

    proxy->setText(proxy->createIndex(1, 0), 5, String("second"));
    proxy->setText(proxy->createIndex(0, 0), 5, String("FIRST")); // an existing row: no insert
    EXPECT_EQ(list->items, (std::vector<String>{"FIRST", "second"}));
    EXPECT_EQ(list->inserts, 2);
    log.take();

    list->emitRowsRemoved(ModelIndex(), 0, 1);
    list->emitColumnsInserted(ModelIndex(), 2, 2);
    list->emitColumnsRemoved(ModelIndex(), 2, 2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsRemoved -1:0-1", "columnsInserted -1:2-2",
                                                    "columnsRemoved -1:2-2"}));

    proxy->setPlaceholder(false);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(proxy->rowCount(), 2);
    EXPECT_FALSE(proxy->setData(proxy->createIndex(2, 0), Variant(String("x"))));
    EXPECT_EQ(list->inserts, 2);

    list.reset();
    EXPECT_EQ(proxy->rowCount(), 0);
    EXPECT_FALSE(proxy->setData(ModelIndex(0, 0), Variant(String("x"))));
}

TEST(ModelProxyIndexList, RowsAreTheListedSourceIndexes)
{
    orvo::RefCountedGuardedPtr<TextList> list(new TextList);
    for (int i = 0; i < 8; ++i)
        list->items.push_back(String("item%0").arg(i));
    orvo::RefCountedGuardedPtr<orvo::ModelProxyIndexList> matches(new orvo::ModelProxyIndexList);
    matches->setSource(list.get());
    orvo::test::ModelSignalRecorder log(*matches);
    matches->setIndexes({ModelIndex(5, 0), ModelIndex(2, 0)});
    EXPECT_EQ(log.take(), (std::vector<std::string>{"aboutToReset", "reset", "changed"}));

    EXPECT_EQ(matches->rowCount(), 2);
    EXPECT_EQ(matches->rowCount(ModelIndex(1, 0)), 2);
    EXPECT_EQ(matches->mapToSource(ModelIndex(0, 1)), ModelIndex(5, 0)); // the asked column is not used
    EXPECT_EQ(matches->mapToSource(ModelIndex(2, 0)), ModelIndex());
    EXPECT_EQ(matches->mapFromSource(ModelIndex(2, 0)), ModelIndex(1, 0));
    EXPECT_EQ(matches->mapFromSource(ModelIndex(7, 0)), ModelIndex());
    EXPECT_EQ(matches->text(ModelIndex(1, 0)), "item2");
    EXPECT_EQ(matches->mapToRoot(ModelIndex(0, 0)), ModelIndex(5, 0));
    EXPECT_EQ(matches->mapFromRoot(ModelIndex(5, 0)), ModelIndex(0, 0));
    EXPECT_EQ(matches->mapIndexToModel(ModelIndex(1, 0), list.get()), ModelIndex(2, 0));

    list->notifyChanged(); // not listened to
    EXPECT_TRUE(log.take().empty());

    matches->setSource(list.get());
    EXPECT_EQ(matches->rowCount(), 0);
    matches->setIndexes({ModelIndex(1, 0)});
    list.reset();
    EXPECT_EQ(matches->sourceModel(), nullptr);
    EXPECT_EQ(matches->text(ModelIndex(0, 0)), String());
    EXPECT_EQ(matches->mapFromRoot(ModelIndex(1, 0)), ModelIndex());
}

} // namespace
