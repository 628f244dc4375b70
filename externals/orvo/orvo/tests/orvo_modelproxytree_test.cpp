#include "orvo/orvo_modelproxytree.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "orvo/orvo_modelproxysubtree.h"
#include "orvo/orvo_ttreemodel.h"
#include "orvo_modeltesthelpers.h"

namespace {

using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;

struct Item
{
    String name;
};

struct ItemTraits : orvo::FieldTraits<Item>
{
    ItemTraits()
    {
        addColumn("Name").text = [](const Item& i) { return i.name; };
        addColumn("Kind").text = [](const Item&) { return String("k"); };
    }
};

// A tree that remembers which nodes were expanded, as the grids' own tree models do.
class RememberingTree : public orvo::ModelTreeTemplate<Item, ItemTraits>
{
public:
    bool isExpanded(const ModelIndex& index) const override
    {
        return index.row() < 0 || remembered.count(nodeFor(index)) > 0;
    }
    void setExpanded(const ModelIndex& index, bool expanded) override
    {
        calls.push_back(text(index).ToStdString() + (expanded ? "+" : "-"));
        if (expanded)
            remembered.insert(nodeFor(index));
        else
            remembered.erase(nodeFor(index));
    }

    std::set<const orvo::TreeModelNode*> remembered;
    std::vector<std::string> calls;
};

using TreeNode = RememberingTree::Node;

orvo::RCPtr<TreeNode> makeNode(const char* name, std::initializer_list<orvo::RCPtr<TreeNode>> children = {})
{
    orvo::RCPtr<TreeNode> n(new TreeNode(Item{name}));
    for (const auto& c : children)
        n->insertChild(-1, c.get());
    return n;
}

std::string names(const orvo::Model& m)
{
    std::string out;
    for (int row = 0; row < m.rowCount(); ++row)
        out += (row ? " " : "") + m.text(m.createIndex(row, 0)).ToStdString();
    return out;
}

class TreeProxy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        A = makeNode("A", {makeNode("a1"), makeNode("a2", {makeNode("a21")})});
        B = makeNode("B", {makeNode("b1")});
        tree.appendChild(A.get());
        tree.appendChild(B.get());
        proxy.setSourceModel(&tree);
    }
    ModelIndex flat(int row, int column = 0) const
    {
        return proxy.createIndex(row, column);
    }
    ModelIndex inTree(const TreeNode* node) const
    {
        return tree.indexOfNode(node);
    }
    TreeNode* child(const orvo::RCPtr<TreeNode>& n, int position) const
    {
        return n->child(position);
    }
    // Every shown row maps to the tree and back, and each tree row of an expanded parent shows.
    void expectConsistent()
    {
        for (int row = 0; row < proxy.rowCount(); ++row) {
            SCOPED_TRACE(row);
            const ModelIndex s = proxy.mapToSource(flat(row, 1));
            ASSERT_GE(s.row(), 0);
            EXPECT_EQ(s.column(), 1);
            EXPECT_EQ(proxy.mapFromSource(s), flat(row, 1));
            EXPECT_EQ(proxy.mapToRoot(flat(row, 1)), s);
            EXPECT_EQ(proxy.mapFromRoot(s), flat(row, 1));
        }
        EXPECT_EQ(proxy.mapToSource(flat(proxy.rowCount())), ModelIndex());
    }

    RememberingTree tree;
    orvo::RCPtr<TreeNode> A, B, keep;
    orvo::ModelProxyTree proxy;
};

TEST_F(TreeProxy, ExpandingAndCollapsingShowsRowsDepthFirst)
{
    orvo::test::ModelEventLog log(proxy);
    EXPECT_EQ(names(proxy), "A B");
    EXPECT_TRUE(proxy.expand(flat(0)));
    EXPECT_EQ(names(proxy), "A a1 a2 B");
    EXPECT_EQ(tree.calls, (std::vector<std::string>{"A+"}));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg"}));
    EXPECT_FALSE(proxy.expand(flat(0))); // already expanded
    EXPECT_FALSE(proxy.expand(flat(1))); // a leaf
    EXPECT_FALSE(proxy.collapse(flat(2))); // never expanded
    EXPECT_TRUE(log.take().empty());
    EXPECT_TRUE(proxy.isRowExpanded(flat(0)));
    EXPECT_FALSE(proxy.isRowExpanded(flat(2)));
    EXPECT_EQ(proxy.parent(flat(1)), ModelIndex());
    EXPECT_EQ(proxy.rowCount(flat(0)), 4);

    EXPECT_TRUE(proxy.expand(flat(2)));
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B");
    EXPECT_EQ(proxy.mapToSource(flat(3)), tree.createIndex(0, 0, inTree(child(A, 1))));
    EXPECT_EQ(proxy.indentLevel(flat(3)), 2);
    EXPECT_EQ(proxy.indentLevel(flat(0)), 0);
    expectConsistent();

    EXPECT_TRUE(proxy.collapse(flat(0)));
    EXPECT_EQ(names(proxy), "A B");
    EXPECT_EQ(proxy.mapFromSource(inTree(child(A, 0))), ModelIndex()); // hidden below a collapsed row
    EXPECT_EQ(proxy.mapFromSource(inTree(B.get())), flat(1));
    EXPECT_TRUE(proxy.expand(flat(0))); // the grandchildren come back as they were
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B");
    EXPECT_EQ(tree.calls, (std::vector<std::string>{"A+", "a2+", "A-", "A+"}));

    proxy.toggle(flat(4));
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B b1");
    proxy.toggle(flat(4));
    proxy.toggle(flat(5)); // a leaf past the end: nothing
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B");

    proxy.expandAll(false);
    EXPECT_EQ(names(proxy), "A B");
    proxy.expandAll(true);
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B b1");
    expectConsistent();

    proxy.expandAll(false);
    proxy.expandTo(inTree(child(A, 1)->child(0)));
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B");
}

TEST_F(TreeProxy, SourceRowChangesMoveNodesAndAnnounceFlatRanges)
{
    proxy.expand(flat(0));
    proxy.expand(flat(2)); // A a1 a2 a21 B
    proxy.expand(flat(4)); // ... B b1
    orvo::test::ModelEventLog log(proxy);

    tree.root()->insertChild(0, makeNode("Z").get(), &tree); // in front of A: A's node moves down
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:0-0"}));
    EXPECT_EQ(names(proxy), "Z A a1 a2 a21 B b1");
    expectConsistent();

    tree.detach(child(A, 1)); // a2 with its shown child
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:3-4", "chg"}));
    EXPECT_EQ(names(proxy), "Z A a1 B b1");

    A->insertChild(-1, makeNode("a3", {makeNode("a31")}).get(), &tree);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:3-3"})); // its subtree is below a collapsed row
    tree.remembered.insert(child(A, 1));
    EXPECT_EQ(names(proxy), "Z A a1 a3 B b1"); // a new child comes up collapsed, whatever the source says

    tree.detach(A.get());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:1-3", "chg"}));
    EXPECT_EQ(names(proxy), "Z B b1");
    expectConsistent();

    // A new top-level row takes its remembered state.
    auto C = makeNode("C", {makeNode("c1")});
    tree.remembered.insert(C.get());
    tree.appendChild(C.get());
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:3-3", "chg", "chg"}));
    EXPECT_EQ(names(proxy), "Z B b1 C c1");

    // Rows inserted below a collapsed parent shift its node without announcing anything.
    proxy.collapse(flat(1));
    log.take();
    B->insertChild(0, makeNode("b0").get(), &tree);
    EXPECT_TRUE(log.take().empty());
    proxy.expand(flat(1));
    EXPECT_EQ(names(proxy), "Z B b0 b1 C c1");
    expectConsistent();

    std::vector<std::string> columns;
    proxy.columnsRemoved.connect([&](const ModelIndex& p, int a, int b) {
        columns.push_back(std::to_string(p.row()) + ":" + std::to_string(a) + "-" + std::to_string(b));
    });
    tree.columnsRemoved.emit(inTree(B.get()), 1, 1);
    EXPECT_EQ(columns, (std::vector<std::string>{"-1:1-1"}));
}

// Sources announce in their own order: a parent's change may come before the insertion that
// caused it, and an expansion may read rows whose insertion is announced afterwards. Each shown
// row is announced exactly once either way.
TEST_F(TreeProxy, LateAnnouncementsAreNeitherLostNorCountedTwice)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> events;
        const char* shown;
    };
    proxy.expand(flat(0));
    proxy.expand(flat(2)); // A a1 a2 a21 B
    const Case cases[] = {
        {"change of the parent, then the insertion",
         [this] {
             A->insertChild(0, makeNode("a0").get()); // not announced yet; the expanded a2 moves down
             tree.changed.emit(ModelSelection(inTree(A.get())), &tree);
             tree.rowsInserted.emit(inTree(A.get()), 0, 0);
         },
         {"chg 0", "ins -1:1-1"},
         "A a0 a1 a2 a21 B"},
        {"expansion reads a child announced later",
         [this] {
             keep = makeNode("C", {makeNode("c1")});
             tree.remembered.insert(keep.get());
             tree.appendChild(keep.get());
             keep->insertChild(-1, makeNode("c2").get());
             tree.rowsInserted.emit(inTree(keep.get()), 1, 1);
         },
         {"ins -1:6-6", "chg", "chg", "ins -1:8-8"},
         "A a0 a1 a2 a21 B C c1 c2"},
        {"expansion reads a child before its announcement",
         [this] {
             auto D = makeNode("D", {makeNode("d1")});
             tree.remembered.insert(D.get());
             tree.root()->insertChild(-1, D.get()); // the parent and its child, announced one by one
             tree.rowsInserted.emit(ModelIndex(), 3, 3);
             tree.rowsInserted.emit(inTree(D.get()), 0, 0);
             keep = D;
         },
         {"ins -1:9-9", "chg"},
         "A a0 a1 a2 a21 B C c1 c2 D d1"},
    };
    orvo::test::ModelEventLog log(proxy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        EXPECT_EQ(log.take(), c.events);
        EXPECT_EQ(names(proxy), c.shown);
        expectConsistent();
    }
}

TEST_F(TreeProxy, StateComesBackFromTheSourceAfterResetAndReattach)
{
    proxy.expand(flat(0));
    proxy.expand(flat(2));
    proxy.setSourceModel(nullptr);
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.mapToSource(flat(0)), ModelIndex());
    EXPECT_EQ(proxy.mapFromSource(inTree(A.get())), ModelIndex());

    proxy.setSourceModel(&tree);
    EXPECT_EQ(names(proxy), "A a1 a2 a21 B");

    orvo::test::ModelEventLog log(proxy);
    tree.remembered.erase(child(A, 1));
    tree.reset.emit();
    EXPECT_EQ(names(proxy), "A a1 a2 B");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chg", "reset", "chg", "chg"}));

    // A drop restores the expansion of what was moved.
    proxy.expand(flat(3)); // B
    tree.remembered.insert(child(A, 1));
    ModelSelection moved(flat(2)), result;
    EXPECT_TRUE(proxy.dropSelection(2, flat(3), moved, &result)); // a2 into B
    EXPECT_EQ(names(proxy), "A a1 B b1 a2 a21");
    EXPECT_EQ(result.rows(), (std::vector<std::int32_t>{4}));
    expectConsistent();
}

// Random expansions and source edits against a walk of the tree itself: a row shows when every
// ancestor is expanded, and the tree's record of setExpanded says which are. A listener that
// keeps only a row count from the row signals must always agree with the proxy.
TEST_F(TreeProxy, RandomEditsKeepTheFlatListAndItsSignalsRight)
{
    std::vector<TreeNode*> nodes;
    std::function<void(TreeNode*)> collect = [&](TreeNode* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            nodes.push_back(n->child(i));
            collect(n->child(i));
        }
    };
    std::function<void(const orvo::TreeModelNode*, std::string&)> walk = [&](const orvo::TreeModelNode* n,
                                                                            std::string& out) {
        for (int i = 0; i < n->childCount(); ++i) {
            const auto* c = static_cast<const TreeNode*>(n->childAt(i));
            out += (out.empty() ? "" : " ") + c->value.name.ToStdString();
            if (tree.remembered.count(c))
                walk(c, out);
        }
    };
    int listenerRows = proxy.rowCount();
    bool signalsAgree = true;
    proxy.rowsInserted.connect([&](const ModelIndex& p, int a, int b) {
        signalsAgree = signalsAgree && p.row() < 0 && a >= 0 && a <= listenerRows && b >= a;
        listenerRows += b - a + 1;
        signalsAgree = signalsAgree && listenerRows == proxy.rowCount();
    });
    proxy.rowsRemoved.connect([&](const ModelIndex& p, int a, int b) {
        signalsAgree = signalsAgree && p.row() < 0 && a >= 0 && b >= a && b < listenerRows;
        listenerRows -= b - a + 1;
        signalsAgree = signalsAgree && listenerRows == proxy.rowCount();
    });
    proxy.changed.connect([&](const ModelSelection&, const orvo::Model*) { listenerRows = proxy.rowCount(); });

    unsigned x = 4242;
    auto next = [&x](int below) {
        x = x * 1103515245u + 12345u;
        return below > 0 ? int((x >> 8) % unsigned(below)) : 0;
    };
    int made = 0;
    std::vector<orvo::RCPtr<TreeNode>> keep; // no address of a remembered node is reused
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        nodes.clear();
        collect(tree.root());
        const int shownRows = proxy.rowCount();
        switch (next(6)) {
        case 0:
        case 1:
            proxy.expand(flat(next(shownRows)));
            break;
        case 2:
            proxy.collapse(flat(next(shownRows)));
            break;
        case 3:
            proxy.toggle(flat(next(shownRows)));
            break;
        case 4: {
            TreeNode* parent = nodes.empty() || next(4) == 0 ? tree.root() : nodes[std::size_t(next(int(nodes.size())))];
            const std::string name = "n" + std::to_string(++made);
            auto fresh = makeNode(name.c_str());
            if (next(2))
                fresh->insertChild(-1, makeNode((name + "c").c_str()).get());
            parent->insertChild(next(parent->childCount() + 1), fresh.get(), &tree);
            keep.push_back(fresh);
            break;
        }
        default:
            if (nodes.size() > 4) {
                keep.emplace_back(nodes[std::size_t(next(int(nodes.size())))]);
                tree.detach(keep.back().get());
            }
            break;
        }
        std::string expected;
        walk(tree.root(), expected);
        ASSERT_EQ(names(proxy), expected);
        ASSERT_TRUE(signalsAgree);
        ASSERT_EQ(listenerRows, proxy.rowCount());
        if (step % 20 == 0)
            expectConsistent();
    }
    EXPECT_GT(proxy.rowCount(), 5);
}

class SubTreeProxy : public TreeProxy
{
protected:
    void SetUp() override
    {
        TreeProxy::SetUp();
        sub.setSourceModel(&tree);
        sub.setSubtreeRoot(inTree(A.get()));
    }
    orvo::ModelProxySubTree sub;
};

TEST_F(SubTreeProxy, ShowsTheChildrenOfOneIndexAsTopLevelRows)
{
    const ModelIndex a1 = tree.createIndex(0, 0, inTree(A.get()));
    const ModelIndex a2 = tree.createIndex(1, 1, inTree(A.get()));
    const ModelIndex a21 = tree.createIndex(0, 0, a2);
    EXPECT_EQ(names(sub), "a1 a2");
    EXPECT_EQ(sub.createIndex(1, 1), a2);
    EXPECT_EQ(sub.createIndex(0, 0, a2), a21);
    EXPECT_EQ(sub.rowCount(a2), 1);
    EXPECT_EQ(sub.parent(a1), ModelIndex());
    EXPECT_EQ(sub.parent(a21), tree.parent(a21));
    EXPECT_EQ(sub.parent(inTree(A.get())), ModelIndex());
    EXPECT_EQ(sub.parent(tree.createIndex(0, 0, inTree(B.get()))), ModelIndex()); // outside
    EXPECT_EQ(sub.mapToSource(ModelIndex()), inTree(A.get()));
    EXPECT_EQ(sub.mapToSource(a21), a21);
    EXPECT_EQ(sub.mapFromSource(a21), a21);
    EXPECT_EQ(sub.mapFromSource(inTree(A.get())), ModelIndex());
    EXPECT_EQ(sub.mapFromSource(inTree(B.get())), ModelIndex());
    EXPECT_EQ(sub.mapFromSource(tree.createIndex(0, 0, inTree(B.get()))), ModelIndex());
    EXPECT_EQ(sub.mapToRoot(sub.createIndex(0, 1)), tree.createIndex(0, 1, inTree(A.get())));
    EXPECT_EQ(sub.mapIndexToModel(a2, &tree), a2);

    orvo::test::ModelEventLog log(sub);
    A->insertChild(-1, makeNode("a3").get(), &tree);
    child(A, 1)->insertChild(-1, makeNode("a22").get(), &tree);
    B->insertChild(-1, makeNode("b2").get(), &tree);                    // a top-level row outside
    child(B, 0)->insertChild(-1, makeNode("b11").get(), &tree);         // deeper outside
    tree.detach(child(A, 0));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:2-2", "ins 1:1-1", "rem -1:0-0", "chg"}));
    EXPECT_EQ(names(sub), "a2 a3");

    std::vector<std::string> columns;
    sub.columnsRemoved.connect([&](const ModelIndex& p, int a, int b) {
        columns.push_back(std::to_string(p.row()) + ":" + std::to_string(a) + "-" + std::to_string(b));
    });
    sub.columnsInserted.connect([&](const ModelIndex&, int, int) { columns.push_back("inserted"); });
    tree.columnsRemoved.emit(inTree(A.get()), 1, 1);
    EXPECT_EQ(columns, (std::vector<std::string>{"-1:1-1"}));

    sub.setSubtreeRoot(ModelIndex()); // the whole tree, rows below top-level rows included
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:0-1", "ins -1:0-1", "chg"}));
    EXPECT_EQ(names(sub), "A B");
    B->insertChild(0, makeNode("b0").get(), &tree);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins 1:0-0"}));

    sub.setSubtreeRoot(tree.createIndex(1, 0, inTree(A.get()))); // a3, a leaf: no rows to insert
    EXPECT_EQ(log.take(), (std::vector<std::string>{"rem -1:0-1", "chg"}));
    EXPECT_EQ(names(sub), "");
}

TEST_F(SubTreeProxy, FlattenedSubtree)
{
    orvo::ModelProxyTree flatSub;
    flatSub.setSourceModel(&sub);
    EXPECT_EQ(names(flatSub), "a1 a2");
    EXPECT_TRUE(flatSub.expand(flatSub.createIndex(1, 0)));
    EXPECT_EQ(names(flatSub), "a1 a2 a21");
    EXPECT_EQ(flatSub.mapToRoot(flatSub.createIndex(2, 0)), tree.createIndex(0, 0, tree.createIndex(1, 0, inTree(A.get()))));
    EXPECT_EQ(flatSub.indentLevel(flatSub.createIndex(2, 0)), 1);

    orvo::test::ModelEventLog log(flatSub);
    B->insertChild(-1, makeNode("b2").get(), &tree);
    child(B, 1)->insertChild(-1, makeNode("b21").get(), &tree); // outside, but row 1 like a2
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(names(flatSub), "a1 a2 a21");
    A->insertChild(0, makeNode("a0").get(), &tree);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"ins -1:0-0"}));
    EXPECT_EQ(names(flatSub), "a0 a1 a2 a21");

    // A root change reaches the flattening proxy as rows, which it follows.
    sub.setSubtreeRoot(inTree(B.get()));
    EXPECT_EQ(names(flatSub), names(sub));
    EXPECT_EQ(flatSub.rowCount(), sub.rowCount());
}

} // namespace
