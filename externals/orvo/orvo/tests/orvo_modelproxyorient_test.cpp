#include "orvo/orvo_modelproxyorient.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxycolumns.h"
#include "orvo/orvo_modelproxyreflow.h"
#include "orvo_modelsignalrecorder.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;

// rows x columns of cells whose text is "row,column".
class Table : public Model
{
public:
    Table(int r, int c) : rows(r), columns(c) {}
    int rows, columns;
    int rowCount(const ModelIndex& parent) const override
    {
        return parent == ModelIndex::invalid() ? rows : 0;
    }
    int columnCount(const ModelIndex&) const override
    {
        return columns;
    }
    String text(const ModelIndex& index, int) const override
    {
        return String("%0,%1").arg(index.row()).arg(index.column());
    }
    String columnName(int column, const ModelIndex&) const override
    {
        return String("C%0").arg(column);
    }
    String rowHeaderText(int row, const ModelIndex&) const override
    {
        return String("R%0").arg(row);
    }
};

TEST(ModelProxyOrient, TransposesAndMirrorsBothWays)
{
    orvo::RefCountedGuardedPtr<Table> table(new Table(3, 5));
    struct Case
    {
        const char* name;
        std::uint32_t word;
        int rows, columns;
        ModelIndex proxy, source;
    };
    const Case cases[] = {
        {"pass-through", 0, 3, 5, ModelIndex(1, 2), ModelIndex(1, 2)},
        {"transpose", 1, 5, 3, ModelIndex(1, 2), ModelIndex(2, 1)},
        {"mirror rows", 4, 3, 5, ModelIndex(0, 1), ModelIndex(2, 1)},
        {"mirror both", 6, 3, 5, ModelIndex(0, 0), ModelIndex(2, 4)},
        {"mirror columns", 2, 3, 5, ModelIndex(2, 1), ModelIndex(2, 3)},
        {"transpose and mirror rows", 5, 5, 3, ModelIndex(0, 2), ModelIndex(2, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orvo::RefCountedGuardedPtr<orvo::ModelProxyOrient> p(new orvo::ModelProxyOrient(c.word));
        p->setSourceModel(table.get());
        EXPECT_EQ(p->rowCount(), c.rows);
        EXPECT_EQ(p->columnCount(), c.columns);
        EXPECT_EQ(p->mapToSource(c.proxy), c.source);
        EXPECT_EQ(p->mapFromSource(c.source), c.proxy);
        EXPECT_EQ(p->text(c.proxy), table->text(c.source, 5));
        EXPECT_EQ(p->mapToSource(ModelIndex()), ModelIndex());

        ModelSelection s(c.proxy);
        s.setRange(c.proxy, ModelIndex(0, 0));
        const ModelSelection down = p->mapSelectionToRoot(p->mapSelectionFromRoot(p->mapSelectionToSource(s)));
        EXPECT_EQ(down.first(), c.source);
        const ModelSelection back = p->mapSelectionFromSource(p->mapSelectionToSource(s));
        EXPECT_EQ(back, s);
        EXPECT_EQ(back.secondCorner(), ModelIndex(0, 0));
    }

    orvo::RefCountedGuardedPtr<orvo::ModelProxyOrient> t(new orvo::ModelProxyOrient(1));
    EXPECT_EQ(t->rowCount(), 0);
    EXPECT_EQ(t->columnCount(), 0);
    EXPECT_EQ(t->columnName(1), String());
    t->setSourceModel(table.get());
    EXPECT_EQ(t->columnName(1), "R1");
    EXPECT_EQ(t->rowHeaderText(4), "C4");
}

TEST(ModelProxyOrient, ANewOrientationIsAChangeAndSourceRowsAReset)
{
    orvo::RefCountedGuardedPtr<Table> table(new Table(3, 5));
    orvo::RefCountedGuardedPtr<orvo::ModelProxyOrient> p(new orvo::ModelProxyOrient(1));
    p->setSourceModel(table.get());
    orvo::test::ModelSignalRecorder log(*p);
    p->setOrientation(1);
    EXPECT_TRUE(log.take().empty());
    p->setOrientation(4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    table->rows = 4;
    table->emitRowsInserted(ModelIndex(), 3, 3);
    table->emitColumnsRemoved(ModelIndex(), 0, 0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"reset", "changed", "reset", "changed"}));
    EXPECT_EQ(p->mapToSource(ModelIndex(0, 0)), ModelIndex(3, 0)); // the mirror follows the new count
}

TEST(ModelProxyReflow, ListBecomesAGridFilledRowByRow)
{
    orvo::RefCountedGuardedPtr<Table> items(new Table(10, 1));
    orvo::RefCountedGuardedPtr<orvo::ModelProxyReflow> p(new orvo::ModelProxyReflow);
    p->setSourceModel(items.get());
    EXPECT_EQ(p->rowCount(), 10);
    orvo::test::ModelSignalRecorder log(*p);
    p->setColumnCount(4);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(p->rowCount(), 3);
    EXPECT_EQ(p->rowCount(ModelIndex(1, 1)), 3);
    EXPECT_EQ(p->columnCount(), 4);
    EXPECT_EQ(p->mapToSource(ModelIndex(2, 1)), ModelIndex(9, 0));
    EXPECT_EQ(p->mapToSource(ModelIndex(2, 2)), ModelIndex());
    EXPECT_EQ(p->mapToSource(ModelIndex()), ModelIndex());
    EXPECT_EQ(p->mapFromSource(ModelIndex(6, 0)), ModelIndex(1, 2));
    EXPECT_EQ(p->mapFromSource(ModelIndex()), ModelIndex());
    EXPECT_EQ(p->text(ModelIndex(1, 3)), "7,0");

    EXPECT_THROW(p->setColumnCount(0), orvo::Exception);
    EXPECT_THROW(p->setColumnCount(-3), orvo::Exception);
    EXPECT_EQ(p->reflowColumns(), 4);
    p->setColumnCount(4);
    EXPECT_TRUE(log.take().empty());

    items->rows = 13;
    items->emitRowsInserted(ModelIndex(), 10, 12);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"reset", "changed"}));
    EXPECT_EQ(p->rowCount(), 4);
    items.reset();
    EXPECT_EQ(p->rowCount(), 0);
    EXPECT_EQ(p->mapToSource(ModelIndex(0, 0)), ModelIndex());
}

TEST(ModelProxyColumns, ShowsOneColumnOfTheSource)
{
    orvo::RefCountedGuardedPtr<Table> table(new Table(6, 5));
    orvo::RefCountedGuardedPtr<orvo::ModelProxyColumns> p(new orvo::ModelProxyColumns);
    EXPECT_EQ(p->createIndex(0, 0), ModelIndex());
    p->setSourceModel(table.get());
    orvo::test::ModelSignalRecorder log(*p);
    p->setColumn(2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));

    EXPECT_EQ(p->columnCount(), 1);
    EXPECT_EQ(p->rowCount(), 6);
    EXPECT_EQ(p->columnName(0), "C2");
    EXPECT_EQ(p->text(p->createIndex(4, 0)), "4,2");
    EXPECT_EQ(p->createIndex(4, 0), ModelIndex(4, 0));
    EXPECT_EQ(p->mapFromSource(ModelIndex(4, 2)), ModelIndex(4, 0));
    EXPECT_EQ(p->mapFromSource(ModelIndex(4, 3)), ModelIndex());
    EXPECT_EQ(p->mapFromSource(ModelIndex(4, -1)), ModelIndex(4, -1));
    EXPECT_EQ(p->mapToSource(ModelIndex()), ModelIndex());

    // A change of source cells arrives only for the shown column.
    ModelSelection changed;
    changed.addRange(ModelIndex(1, 1), ModelIndex(2, 3));
    table->notifyChanged(changed);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed 1,0 2,0"}));
    changed.clear();
    changed.select(ModelIndex(1, 4));
    table->notifyChanged(changed);
    EXPECT_TRUE(log.take().empty());

    ModelSelection s;
    s.addRange(ModelIndex(0, 0), ModelIndex(1, 0));
    const ModelSelection root = p->mapSelectionToRoot(s);
    EXPECT_EQ(root.first(), ModelIndex(0, 2));
    EXPECT_EQ(root.firstCorner(), ModelIndex(1, 2)); // the corners are the last index's

    table->emitRowsInserted(ModelIndex(), 6, 7);
    table->emitColumnsInserted(ModelIndex(), 0, 0);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rowsInserted -1:6-7", "changed"}));
    p->resetColumn();
    p->resetColumn();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(p->column(), 0);
}

} // namespace
