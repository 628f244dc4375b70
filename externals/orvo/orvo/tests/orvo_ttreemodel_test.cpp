#include "orvo/orvo_ttreemodel.h"

#include <gtest/gtest.h>

#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;

struct TreeItem
{
    bool expandable = false;
    String name;
    static inline int alive = 0;
    TreeItem() { ++alive; }
    TreeItem(bool e, const String& n) : expandable(e), name(n) { ++alive; }
    TreeItem(const TreeItem& o) : expandable(o.expandable), name(o.name) { ++alive; }
    ~TreeItem() { --alive; }
};

struct TreeItemTraits : orvo::FieldTraits<TreeItem>
{
    TreeItemTraits()
    {
        addColumn("Name").text = [](const TreeItem& i) { return i.name; };
    }
};

using ItemTree = orvo::ModelTreeTemplate<TreeItem, TreeItemTraits>;
using TreeNode = ItemTree::Node;

orvo::RCPtr<TreeNode> makeNode(const char* name, std::initializer_list<orvo::RCPtr<TreeNode>> children = {})
{
    orvo::RCPtr<TreeNode> n(new TreeNode(TreeItem(false, name)));
    for (const auto& c : children)
        n->insertChild(-1, c.get());
    return n;
}

// Names in depth-first order, children in brackets.
String dumpTree(const orvo::TreeModelNode* n)
{
    String s;
    for (int i = 0; i < n->childCount(); ++i) {
        const auto* c = static_cast<const TreeNode*>(n->childAt(i));
        s += c->value.name;
        if (c->childCount())
            s += "(" + dumpTree(c) + ")";
    }
    return s;
}

class TreeModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        baseline = TreeItem::alive;
        model = new ItemTree();
        keep = model;
        model->appendChild(makeNode("a", {makeNode("a1"), makeNode("a2", {makeNode("a21")})}).get());
        model->appendChild(makeNode("b").get());
        model->appendChild(makeNode("c", {makeNode("c1")}).get());
        log = std::make_unique<orvo::test::ModelEventLog>(*model);
    }
    void TearDown() override
    {
        log.reset();
        keep.reset();
        EXPECT_EQ(TreeItem::alive, baseline); // every node released
    }
    ModelIndex top(int row)
    {
        return model->createIndex(row, 0);
    }

    int baseline = 0;
    ItemTree* model = nullptr;
    orvo::RefCountedGuardedPtr<orvo::Model> keep;
    std::unique_ptr<orvo::test::ModelEventLog> log;
};

TEST_F(TreeModel, IndexesAndParents)
{
    EXPECT_EQ(model->rowCount(), 3);
    const ModelIndex a = top(0);
    EXPECT_EQ(a.node(), nullptr);
    EXPECT_EQ(model->text(a), "a");
    const ModelIndex a2 = model->createIndex(1, 0, a);
    EXPECT_EQ(model->text(a2), "a2");
    EXPECT_EQ(model->rowCount(a2), 1);
    EXPECT_EQ(model->parent(a), ModelIndex());
    const ModelIndex a21 = model->createIndex(0, 0, a2);
    const ModelIndex up = model->parent(ModelIndex(0, 3, a21.node()));
    EXPECT_EQ(up.row(), 1);
    EXPECT_EQ(up.column(), 3);
    EXPECT_EQ(model->text(model->parent(a21)), "a2");
    EXPECT_EQ(model->parent(model->createIndex(1, 0, a)).row(), 0); // second level: parent's row
    EXPECT_TRUE(model->hasChildren(a));
    EXPECT_FALSE(model->hasChildren(top(1)));
    EXPECT_EQ(model->flags(top(1)), 7u);
    EXPECT_EQ(model->flags(top(5)), 0u);
    EXPECT_EQ(model->indexOfNode(model->root()), ModelIndex());
    EXPECT_EQ(model->indexOfNode(model->node(a21)), a21);
    EXPECT_FALSE(model->setData(a, orvo::Variant("x"), 6));

    model->node(top(1))->value.expandable = true;
    EXPECT_TRUE(model->isExpandable(top(1)));
    EXPECT_FALSE(model->isExpandable(model->createIndex(0, 0, a)));
}

TEST_F(TreeModel, InsertAnnouncesTheSubtreeAndRemoveKeepsIndexesSafe)
{
    auto n = makeNode("d", {makeNode("d1", {makeNode("d11"), makeNode("d12")}), makeNode("d2")});
    model->root()->insertChild(1, n.get(), model);
    EXPECT_EQ(log->take(), (std::vector<std::string>{"ins -1:1-1", "ins 1:0-1", "ins 0:0-1"}));
    EXPECT_EQ(dumpTree(model->root()), "a(a1a2(a21))d(d1(d11d12)d2)bc(c1)");

    const ModelIndex d12 = model->createIndex(1, 0, model->createIndex(0, 0, top(1)));
    EXPECT_EQ(model->text(d12), "d12");
    model->detach(n.get());
    EXPECT_EQ(log->take(), (std::vector<std::string>{"rem -1:1-1", "chg"}));
    EXPECT_EQ(model->text(d12), "d12"); // the index holds its parent node
    n = nullptr;
    EXPECT_EQ(model->text(d12), "d12");
    EXPECT_EQ(model->parent(d12), ModelIndex()); // detached subtree is outside the model

    ModelSelection s;
    s.select(top(0));
    s.select(model->createIndex(0, 0, top(0))); // a1 inside a
    s.select(top(2));
    EXPECT_TRUE(model->removeRows(s));
    EXPECT_EQ(dumpTree(model->root()), "b");
    EXPECT_EQ(log->take(), (std::vector<std::string>{"rem -1:0-0", "rem -1:1-1", "chg"}));
}

TEST_F(TreeModel, DropSelection)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<std::vector<int>> moved; // paths of rows from the top
        std::vector<int> target;
        bool ok;
        const char* after;
        const char* out;
    };
    const Case cases[] = {
        {"into", 2, {{1}}, {2}, true, "a(a1a2(a21))c(c1b)", "b"},
        {"after a middle child", 1, {{1}}, {0, 0}, true, "a(a1ba2(a21))c(c1)", "b"},
        {"after the last child", 1, {{1}}, {0, 1}, true, "a(a1a2(a21)b)c(c1)", "b"},
        {"before", 0, {{2}, {1}}, {0, 1}, true, "a(a1c(c1)ba2(a21))", "cb"},
        {"parent with its child", 2, {{0}, {0, 1}}, {1}, true, "b(a(a1a2(a21)))c(c1)", "a"},
        {"onto own descendant", 2, {{0}}, {0, 1, 0}, false, "a(a1a2(a21))bc(c1)", ""},
        {"no target", 2, {{0}}, {7}, false, "a(a1a2(a21))bc(c1)", ""},
    };
    auto indexOf = [this](const std::vector<int>& path) {
        ModelIndex i;
        for (int r : path)
            i = model->createIndex(r, 0, i);
        return i;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        ModelSelection s, out;
        for (const auto& p : c.moved)
            s.select(indexOf(p));
        EXPECT_EQ(model->dropSelection(c.mode, indexOf(c.target), s, &out), c.ok);
        EXPECT_EQ(dumpTree(model->root()), c.after);
        String outNames;
        for (const ModelIndex& i : out)
            outNames += model->text(i);
        EXPECT_EQ(outNames, c.out);
    }
}

} // namespace

#include "orvo/orvo_modeldecoratorfoldprivate.h"
#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_modelproxysort.h"

namespace {

TEST(ModelDecoratorFoldPrivate, NodesWithTheSameKeyMakeEqualIndexes)
{
    orvo::RCPtr<orvo::ModelDecoratorFoldPrivate> a(new orvo::ModelDecoratorFoldPrivate(3));
    orvo::RCPtr<orvo::ModelDecoratorFoldPrivate> b(new orvo::ModelDecoratorFoldPrivate(3));
    orvo::RCPtr<orvo::ModelDecoratorFoldPrivate> c(new orvo::ModelDecoratorFoldPrivate(4));
    EXPECT_EQ(ModelIndex(1, 0, a.get()), ModelIndex(1, 0, b.get()));
    EXPECT_NE(ModelIndex(1, 0, a.get()), ModelIndex(1, 0, c.get()));
    EXPECT_NE(ModelIndex(1, 0, a.get()), ModelIndex(2, 0, b.get()));
    orvo::RCPtr<orvo::ModelPrivate> plain(new orvo::ModelPrivate);
    EXPECT_NE(ModelIndex(1, 0, a.get()), ModelIndex(1, 0, plain.get()));
}

// Rows below the top level pass both proxies unchanged while not sorting.
TEST_F(TreeModel, ProxiesOverATree)
{
    orvo::ModelProxyHide hide;
    hide.setPredicate([](const orvo::Model& m, int row) { return m.text(m.createIndex(row, 0)) == "b"; });
    hide.setSourceModel(model);
    orvo::ModelProxySort sort;
    sort.setSourceModel(&hide);
    EXPECT_EQ(sort.rowCount(), 2);
    const ModelIndex c = sort.createIndex(1, 0);
    EXPECT_EQ(sort.text(c), "c");
    const ModelIndex c1 = sort.createIndex(0, 0, c);
    EXPECT_EQ(sort.text(c1), "c1");
    EXPECT_EQ(sort.mapIndexToModel(c1, model), model->createIndex(0, 0, top(2)));
    EXPECT_EQ(sort.mapIndexToModel(c, model), top(2));

    orvo::test::ModelEventLog events(sort);
    // The hiding proxy turns source row signals into a reset.
    const std::vector<std::string> reset{"reset", "chg", "chg", "chg"};
    model->appendChild(makeNode("c2").get(), model->node(top(2)));
    EXPECT_EQ(events.take(), reset);
    EXPECT_EQ(sort.text(sort.createIndex(1, 0, c)), "c2");
    model->appendChild(makeNode("d").get());
    EXPECT_EQ(events.take(), reset);

    sort.setSort(0, orvo::ModelSortMode::Descending); // only the top level shows while sorting
    EXPECT_EQ(sort.text(sort.createIndex(0, 0)), "d");
    EXPECT_EQ(sort.rowCount(sort.createIndex(1, 0)), 0);
    EXPECT_EQ(sort.createIndex(0, 0, sort.createIndex(1, 0)), ModelIndex());
    EXPECT_EQ(sort.mapIndexFromModel(model, model->createIndex(0, 0, top(2))), ModelIndex());
    EXPECT_EQ(sort.mapIndexFromModel(model, top(0)), ModelIndex(2, 0));
}

} // namespace
