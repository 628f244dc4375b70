// Proxies stacked over a source that changes underneath them: every shown cell must map to the
// root and back, and the signals must arrive in the order each proxy translates them.

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxybackinserter.h"
#include "orvo/orvo_modelproxycolumns.h"
#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_modelproxyindexlist.h"
#include "orvo/orvo_modelproxyorient.h"
#include "orvo/orvo_modelproxyreflow.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo_modelsignalrecorder.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

// Rows of "word:number" with two columns: the word and the number; emits as a container model does.
class Words : public Model
{
public:
    struct Row
    {
        String word;
        int number;
    };
    std::vector<Row> rows;

    int rowCount(const ModelIndex& parent) const override
    {
        return parent == ModelIndex::invalid() ? int(rows.size()) : 0;
    }
    int columnCount(const ModelIndex&) const override
    {
        return 2;
    }
    String text(const ModelIndex& index, int) const override
    {
        if (index.row() < 0 || index.row() >= int(rows.size()))
            return String();
        const Row& r = rows[std::size_t(index.row())];
        return index.column() == 1 ? String(String("%0").arg(r.number)) : r.word;
    }
    bool insertRow(int row, const ModelIndex&) override
    {
        insert(row < 0 ? int(rows.size()) : row, String(), 0);
        return true;
    }
    bool setData(const ModelIndex& index, const Variant& value, int) override
    {
        if (index.row() < 0 || index.row() >= int(rows.size()))
            return false;
        Row& r = rows[std::size_t(index.row())];
        if (index.column() == 1)
            r.number = value.toInt();
        else
            r.word = value.toString();
        notifyChanged(ModelSelection(index));
        return true;
    }

    void insert(int row, const String& word, int number)
    {
        rows.insert(rows.begin() + row, Row{word, number});
        emitRowsInserted(ModelIndex(), row, row);
        notifyChanged();
    }
    void remove(int row)
    {
        rows.erase(rows.begin() + row);
        emitRowsRemoved(ModelIndex(), row, row);
        notifyChanged();
    }
};

bool hideOdd(const Model& m, int row)
{
    const std::string number = m.text(m.createIndex(row, 1)).ToStdString();
    return !number.empty() && number.back() % 2 == 1;
}

// Every cell of the top model maps to the root and back along every route.
void expectMapsBothWays(Model& top, Model& root)
{
    const int rows = top.rowCount();
    const int columns = top.columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            const ModelIndex shown = top.createIndex(r, c);
            const ModelIndex inRoot = top.mapToRoot(shown);
            if (inRoot == ModelIndex())
                continue; // an empty cell of a reflowed grid
            EXPECT_EQ(top.mapIndexToModel(shown, &root), inRoot);
            EXPECT_EQ(top.mapFromRoot(inRoot), shown);
            EXPECT_EQ(top.mapIndexFromModel(&root, inRoot), shown);
            EXPECT_EQ(top.text(shown), root.text(inRoot, 5));
            ModelSelection one(shown);
            EXPECT_EQ(top.mapSelectionFromRoot(top.mapSelectionToRoot(one)), one);
        }
}

std::vector<String> column0(Model& m)
{
    std::vector<String> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.text(m.createIndex(r, 0)));
    return out;
}

class Chain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto [w, n] : {std::pair{"pear", 2}, {"fig", 3}, {"apple", 4}, {"kiwi", 6}, {"date", 7}, {"lime", 8}})
            words.rows.push_back(Words::Row{w, n});
    }
    orvo::RefCountedGuardedPtr<Words> base{new Words};
    Words& words = *base;
};

TEST_F(Chain, SortOverHideFollowsInsertsRemovalsAndChanges)
{
    orvo::ModelProxyHide hide;
    hide.setHidePredicate(&hideOdd);
    hide.setSourceModel(base.get());
    orvo::ModelProxySort sort;
    sort.setSourceModel(&hide);
    sort.setSort(0, orvo::ModelSortMode::Ascending);
    orvo::test::ModelSignalRecorder log(sort);
    EXPECT_EQ(column0(sort), (std::vector<String>{"apple", "kiwi", "lime", "pear"}));
    expectMapsBothWays(sort, words);

    // The hiding proxy announces a reset around the rebuilt rows; the sort proxy passes
    // aboutToReset on, resets itself and passes both changes on.
    const std::vector<std::string> reset{"aboutToReset", "reset", "changed", "changed", "changed"};
    words.insert(0, "banana", 10);
    EXPECT_EQ(log.take(), reset);
    EXPECT_EQ(column0(sort), (std::vector<String>{"apple", "banana", "kiwi", "lime", "pear"}));
    expectMapsBothWays(sort, words);

    words.insert(3, "grape", 5); // hidden, still a reset: the source rows below it moved
    EXPECT_EQ(log.take(), reset);
    expectMapsBothWays(sort, words);

    words.remove(1); // "pear"
    EXPECT_EQ(log.take(), reset);
    EXPECT_EQ(column0(sort), (std::vector<String>{"apple", "banana", "kiwi", "lime"}));
    expectMapsBothWays(sort, words);

    // A value that hides its row: the rows change (empty change); the hidden cell maps nowhere.
    words.setData(words.createIndex(4, 1), Variant(9), 6); // kiwi
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(column0(sort), (std::vector<String>{"apple", "banana", "lime"}));
    expectMapsBothWays(sort, words);

    // A text change of a shown row arrives as that cell, at its sorted place.
    words.setData(words.createIndex(3, 0), Variant(String("zucchini")), 6); // apple
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed 2,0"}));
    EXPECT_EQ(column0(sort), (std::vector<String>{"banana", "lime", "zucchini"}));
    expectMapsBothWays(sort, words);

    // Rows removed through the top of the chain reach the source as its own rows.
    ModelSelection first(sort.createIndex(0, 0));
    EXPECT_TRUE(sort.mapSelectionToRoot(first).contains(ModelIndex(0, 0)));
}

TEST_F(Chain, HideOverBackInserterAppendsThroughTheChain)
{
    // Proxies do not forward insertRow, so the new-entry row sits right on the container.
    orvo::ModelProxyBackInserter entry;
    entry.setSourceModel(base.get());
    orvo::ModelProxyHide hide;
    hide.setHidePredicate(&hideOdd);
    hide.setSourceModel(&entry);
    orvo::test::ModelSignalRecorder log(hide);
    ASSERT_EQ(hide.rowCount(), 5); // four shown rows and the new-entry row, which has no number
    const ModelIndex extra = hide.createIndex(4, 0);
    EXPECT_EQ(hide.flags(extra), 7u);
    EXPECT_EQ(hide.mapToRoot(extra), ModelIndex(6, 0));

    EXPECT_TRUE(hide.setData(extra, Variant(String("melon")), 6));
    EXPECT_EQ(words.rows.back().word, "melon");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"aboutToReset", "reset", "changed", "changed", "changed 4,0"}));
    EXPECT_EQ(hide.rowCount(), 6);
    EXPECT_EQ(hide.text(hide.createIndex(4, 0)), "melon");
    expectMapsBothWays(hide, words);

    // A number that hides the new row: the rows are rebuilt, the hidden cell's change maps nowhere.
    EXPECT_TRUE(hide.setData(hide.createIndex(4, 1), Variant(11), 6));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(hide.rowCount(), 5);
    EXPECT_EQ(hide.mapIndexFromModel(base.get(), ModelIndex(6, 0)), ModelIndex());
}

TEST_F(Chain, ReflowOverHideAndOrientOverColumns)
{
    orvo::ModelProxyHide hide;
    hide.setHidePredicate(&hideOdd);
    hide.setSourceModel(base.get());
    orvo::ModelProxyReflow grid;
    grid.setSourceModel(&hide);
    grid.setColumnCount(3);
    orvo::test::ModelSignalRecorder gridLog(grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.text(grid.createIndex(1, 0)), "lime");
    expectMapsBothWays(grid, words);

    words.insert(6, "plum", 12);
    EXPECT_EQ(gridLog.take(), (std::vector<std::string>{"aboutToReset", "reset", "changed", "changed", "changed"}));
    EXPECT_EQ(grid.text(grid.createIndex(1, 1)), "plum");
    expectMapsBothWays(grid, words);

    orvo::ModelProxyColumns numbers;
    numbers.setSourceModel(base.get());
    numbers.setColumn(1);
    orvo::ModelProxyOrient across(orvo::ModelProxyOrient::Transpose | orvo::ModelProxyOrient::MirrorColumns);
    across.setSourceModel(&numbers);
    orvo::test::ModelSignalRecorder acrossLog(across);
    EXPECT_EQ(across.rowCount(), 1);
    EXPECT_EQ(across.columnCount(), 7);
    EXPECT_EQ(across.text(across.createIndex(0, 0)), "12"); // the last source row first
    expectMapsBothWays(across, words);

    words.remove(0);
    // The single-column proxy passes the row signal on; the orientation proxy resets for it.
    EXPECT_EQ(acrossLog.take(), (std::vector<std::string>{"reset", "changed", "changed"}));
    EXPECT_EQ(across.columnCount(), 6);
    expectMapsBothWays(across, words);
    words.setData(words.createIndex(0, 1), Variant(40), 6);
    EXPECT_EQ(acrossLog.take(), (std::vector<std::string>{"changed 0,5"}));
    words.setData(words.createIndex(0, 0), Variant(String("x")), 6); // another column: not shown
    EXPECT_TRUE(acrossLog.take().empty());
}

TEST_F(Chain, IndexListOverASortedChainReachesTheRoot)
{
    orvo::ModelProxySort sort;
    sort.setSourceModel(base.get());
    sort.setSort(0, orvo::ModelSortMode::Descending);
    orvo::ModelProxyIndexList matches;
    matches.setSource(&sort);
    matches.setIndexes({sort.createIndex(0, 0), sort.createIndex(5, 0)});
    EXPECT_EQ(column0(matches), (std::vector<String>{"pear", "apple"}));
    EXPECT_EQ(matches.mapToRoot(ModelIndex(1, 0)), ModelIndex(2, 0));
    EXPECT_EQ(matches.mapFromRoot(ModelIndex(0, 0)), ModelIndex(0, 0));
    EXPECT_EQ(matches.mapIndexToModel(ModelIndex(1, 0), base.get()), ModelIndex(2, 0));
    EXPECT_EQ(matches.mapIndexFromModel(base.get(), ModelIndex(2, 0)), ModelIndex(1, 0));
    EXPECT_EQ(matches.mapFromRoot(ModelIndex(3, 0)), ModelIndex()); // not listed
}

} // namespace
