#include "orvo/orvo_model.h"

#include <gtest/gtest.h>

#include "orvo/orvo_modelproxy.h"

namespace {

using orvo::Model;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::Variant;

struct CountedNode : orvo::ModelPrivate
{
    int key;
    explicit CountedNode(int k) : key(k) {}
    bool equals(const ModelPrivate* other) const override
    {
        auto* o = dynamic_cast<const CountedNode*>(other);
        return o && o->key == key;
    }
};

class PlainModel : public Model
{
};

class ListModel : public Model
{
public:
    std::vector<String> rows;
    int rowCount(const ModelIndex& parent) const override
    {
        return parent.row() < 0 ? int(rows.size()) : 0;
    }
    String text(const ModelIndex& index, int) const override
    {
        return index.row() >= 0 && index.row() < int(rows.size()) ? rows[index.row()] : String();
    }
    String columnName(int column, const ModelIndex&) const override
    {
        return String("col%0").arg(column);
    }
    std::uint32_t flags(const ModelIndex& index) const override
    {
        return index.row() == 1 ? 6 : 7; // row 1 is not selectable
    }
};

// Presents the source without its first row.
class SkipFirstProxy : public orvo::ModelProxy
{
public:
    int rowCount(const ModelIndex& parent) const override
    {
        return std::max(0, ModelProxy::rowCount(parent) - 1);
    }
    ModelIndex mapToSource(const ModelIndex& index) const override
    {
        return index.row() < 0 ? ModelIndex() : ModelIndex(index.row() + 1, index.column());
    }
    ModelIndex mapFromSource(const ModelIndex& index) const override
    {
        return index.row() < 1 ? ModelIndex() : ModelIndex(index.row() - 1, index.column());
    }
};

TEST(ModelIndex, ReferencesAndEquality)
{
    auto* node = new CountedNode(1);
    orvo::RCPtr<CountedNode> keep(node);
    {
        ModelIndex a(2, 3, node);
        EXPECT_TRUE(a.ownsReference());
        EXPECT_EQ(node->refCount(), 2u);
        ModelIndex b(a);
        EXPECT_EQ(node->refCount(), 3u);
        ModelIndex c(std::move(b));
        EXPECT_EQ(node->refCount(), 3u);
        EXPECT_EQ(b.node(), nullptr);
        a = a;
        EXPECT_EQ(node->refCount(), 3u);
        EXPECT_EQ(a, c);
    }
    EXPECT_EQ(node->refCount(), 1u);

    // Equal-looking nodes make equal indexes only when both indexes hold references.
    orvo::RCPtr<CountedNode> n1(new CountedNode(7)), n2(new CountedNode(7));
    EXPECT_EQ(ModelIndex(0, 0, n1.get()), ModelIndex(0, 0, n2.get()));
    EXPECT_FALSE(ModelIndex(0, 0).ownsReference());
    EXPECT_EQ(ModelIndex().column(), -1);

    ModelIndex withNode(0, 0, n1.get());
    EXPECT_THROW(withNode.setRow(1), orvo::Exception);
    ModelIndex flat(0, 2);
    flat.setRow(5);
    EXPECT_EQ(flat.row(), 5);
}

TEST(Model, DefaultsWithoutSource)
{
    orvo::RefCountedGuardedPtr<PlainModel> m(new PlainModel);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 1);
    EXPECT_EQ(m->flags(ModelIndex(0, 0)), 7u);
    EXPECT_EQ(m->rootModel(), m.get());
    EXPECT_TRUE(m->isExpanded(ModelIndex()));
    EXPECT_FALSE(m->isExpanded(ModelIndex(0, 0)));

    orvo::RefCountedGuardedPtr<ListModel> list(new ListModel);
    list->rows = {String("a"), String("B")};
    EXPECT_EQ(list->headerData(ModelIndex(0, 2), 5).toString(), String("col2"));
    EXPECT_TRUE(list->headerData(ModelIndex(0, 2), 6).isEmpty());
    EXPECT_FALSE(list->isValid(ModelIndex(0, -1)));
    EXPECT_FALSE(list->isValid(ModelIndex(-1, 0)));
    EXPECT_FALSE(list->isValid(ModelIndex(2, 0)));
    EXPECT_TRUE(list->isValid(ModelIndex(1, 0)));
    EXPECT_EQ(list->find(String("b"), 5, false).row(), 1);
    EXPECT_EQ(list->find(String("b"), 5, true).row(), -1);
    EXPECT_LT(list->compare(ModelIndex(0, 0), ModelIndex(1, 0)), 0);
}

TEST(Model, ChangeNotificationsNestAtMost101Deep)
{
    orvo::RefCountedGuardedPtr<PlainModel> m(new PlainModel);
    int delivered = 0;
    m->changed.connect([&](const ModelSelection&, const Model*) {
        ++delivered;
        m->notifyChanged();
    });
    m->notifyChanged();
    EXPECT_EQ(delivered, 101);
    EXPECT_EQ(m->notifyDepth(), 0);
}

TEST(ModelProxy, ForwardsMapsAndFollowsSource)
{
    orvo::RefCountedGuardedPtr<ListModel> list(new ListModel);
    list->rows = {String("zero"), String("one"), String("two")};
    orvo::RefCountedGuardedPtr<SkipFirstProxy> proxy(new SkipFirstProxy);
    Model* announced = nullptr;
    proxy->sourceChanged.connect([&](Model*, Model* s) { announced = s; });
    proxy->setSourceModel(list.get());
    EXPECT_EQ(announced, list.get());

    EXPECT_EQ(proxy->rowCount(ModelIndex()), 2);
    EXPECT_EQ(proxy->text(ModelIndex(0, 0)), String("one"));
    EXPECT_EQ(proxy->rootModel(), list.get());
    // find answers with the source's index, unmapped.
    EXPECT_EQ(proxy->find(String("two"), 5, true).row(), 2);
    EXPECT_EQ(proxy->mapIndexToModel(ModelIndex(1, 0), list.get()).row(), 2);
    EXPECT_EQ(proxy->mapIndexFromModel(list.get(), ModelIndex(2, 0)).row(), 1);
    EXPECT_EQ(proxy->flags(ModelIndex(0, 0)), 6u);

    // Changes of the source arrive mapped; rows the proxy hides are dropped.
    std::vector<int> seen;
    proxy->changed.connect([&](const ModelSelection& s, const Model*) { seen.push_back(int(s.size())); });
    ModelSelection sel;
    sel.add(ModelIndex(0, 0));
    list->notifyChanged(sel); // row 0 is hidden: nothing
    sel.add(ModelIndex(2, 0));
    list->notifyChanged(sel);
    list->notifyChanged();
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));

    std::vector<int> inserted;
    proxy->rowsInserted.connect([&](const ModelIndex&, int f, int l) { inserted.insert(inserted.end(), {f, l}); });
    list->emitRowsInserted(ModelIndex(), 2, 2);
    list->emitRowsInserted(ModelIndex(), 1, 2); // several rows: the base proxy stays quiet
    EXPECT_EQ(inserted, (std::vector<int>{1, 1}));

    list.reset(); // the proxy does not keep its source alive
    EXPECT_EQ(proxy->sourceModel(), nullptr);
    EXPECT_EQ(proxy->rowCount(ModelIndex()), 0);
}

// Records what reaches the root of a chain through the defaults that only forward.
class RecordingList : public ListModel
{
public:
    mutable ModelIndex headerAsked;
    ModelIndex textSet;
    ModelSelection applied;
    Variant headerData(const ModelIndex& index, int role) const override
    {
        headerAsked = index;
        return ListModel::headerData(index, role);
    }
    void setText(const ModelIndex& index, int, const String&) override
    {
        textSet = index;
    }
    void applySelection(const ModelSelection& selection) override
    {
        applied = selection;
    }
};

TEST(ModelProxy, ChainForwardsHeadersTextAndSelectionsToTheRoot)
{
    orvo::RefCountedGuardedPtr<RecordingList> list(new RecordingList);
    list->rows = {String("a"), String("b"), String("c"), String("d")};
    orvo::RefCountedGuardedPtr<SkipFirstProxy> inner(new SkipFirstProxy), outer(new SkipFirstProxy);
    inner->setSourceModel(list.get());
    outer->setSourceModel(inner.get());

    // The column is mapped, the row is the one asked.
    EXPECT_EQ(outer->headerData(ModelIndex(0, 3), 5).toString(), String("col3"));
    EXPECT_EQ(list->headerAsked, ModelIndex(0, 3));
    outer->setText(ModelIndex(1, 0), 5, String("x"));
    EXPECT_EQ(list->textSet, ModelIndex(3, 0));

    ModelSelection s;
    s.add(ModelIndex(0, 0));
    s.add(ModelIndex(1, 0));
    s.setRange(ModelIndex(1, 0), ModelIndex(0, 0));
    outer->applySelection(s);
    EXPECT_EQ(list->applied.rows(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(list->applied.firstCorner(), ModelIndex(3, 0));
    EXPECT_EQ(list->applied.secondCorner(), ModelIndex(2, 0));

    // To the root the corners are those of the last index mapped.
    const ModelSelection toRoot = outer->mapSelectionToRoot(s);
    EXPECT_EQ(toRoot.firstCorner(), ModelIndex(3, 0));
    EXPECT_EQ(toRoot.secondCorner(), ModelIndex(3, 0));
    const ModelSelection back = outer->mapSelectionFromModel(list.get(), list->applied);
    EXPECT_EQ(back, s);
    EXPECT_EQ(outer->mapSelectionToModel(s, inner.get()).rows(), (std::vector<std::int32_t>{1, 2}));

    EXPECT_EQ(outer->mapToRoot(ModelIndex(0, 1)), ModelIndex(2, 1));
    EXPECT_EQ(outer->mapFromRoot(ModelIndex(3, 1)), ModelIndex(1, 1));
    EXPECT_EQ(outer->mapFromRoot(ModelIndex(1, 1)), ModelIndex());
    EXPECT_EQ(orvo::rootIndexOf(*outer, 1, 0), ModelIndex(3, 0));

    orvo::RefCountedGuardedPtr<PlainModel> stranger(new PlainModel);
    EXPECT_EQ(outer->mapIndexToModel(ModelIndex(1, 0), outer.get()), ModelIndex(1, 0));
    EXPECT_EQ(outer->mapIndexToModel(ModelIndex(1, 0), stranger.get()), ModelIndex());
    EXPECT_EQ(outer->mapIndexFromModel(stranger.get(), ModelIndex(1, 0)), ModelIndex());
    EXPECT_TRUE(outer->mapSelectionToModel(s, stranger.get()).empty());

    // Losing the source in the middle of the chain makes the outer proxy a model without a source.
    inner.reset();
    EXPECT_EQ(outer->sourceModel(), nullptr);
    EXPECT_EQ(outer->rowCount(ModelIndex()), 0);
    EXPECT_EQ(outer->columnCount(ModelIndex()), 1);
    EXPECT_EQ(outer->flags(ModelIndex(0, 0)), 7u);
    EXPECT_EQ(outer->rootModel(), outer.get());
}

TEST(ModelProxy, SettingASourceAnnouncesItThenAChange)
{
    orvo::RefCountedGuardedPtr<ListModel> a(new ListModel), b(new ListModel);
    orvo::RefCountedGuardedPtr<SkipFirstProxy> proxy(new SkipFirstProxy);
    std::vector<std::string> events;
    proxy->sourceChanged.connect([&](Model* self, Model* s) {
        events.push_back(self == proxy.get() ? (s == a.get() ? "source a" : "source other") : "?");
    });
    proxy->changed.connect([&](const ModelSelection& sel, const Model*) { events.push_back(sel.empty() ? "chg" : "chg sel"); });
    proxy->reset.connect([&] { events.push_back("reset"); });
    proxy->aboutToReset.connect([&] { events.push_back("about"); });
    proxy->setSourceModel(a.get());
    proxy->setSourceModel(a.get()); // reconnects: still one delivery per source signal
    a->emitAboutToReset();
    a->notifyReset();
    proxy->setSourceModel(b.get());
    a->notifyChanged(); // the old source is no longer heard
    EXPECT_EQ(events, (std::vector<std::string>{"source a", "chg", "source a", "chg", "about", "reset", "chg", "chg",
                                                "source other", "chg"}));
}

TEST(Model, OffsetIndexStaysInsideTheParent)
{
    orvo::RefCountedGuardedPtr<ListModel> list(new ListModel);
    list->rows = {String("a"), String("b"), String("c")};
    struct Case
    {
        const char* name;
        ModelIndex index;
        int dc, dr;
        bool ok;
        ModelIndex expected;
    };
    const Case cases[] = {
        {"down", ModelIndex(0, 0), 0, 2, true, ModelIndex(2, 0)},
        {"past the last row", ModelIndex(1, 0), 0, 2, false, ModelIndex(1, 0)},
        {"above the first row", ModelIndex(0, 0), 0, -1, false, ModelIndex(0, 0)},
        {"past the only column", ModelIndex(0, 0), 1, 0, false, ModelIndex(0, 0)},
        {"a whole row keeps its column", ModelIndex(0, -1), 5, 1, true, ModelIndex(1, -1)},
        {"a whole column keeps its row", ModelIndex(-1, 0), 0, 7, true, ModelIndex(-1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelIndex i = c.index;
        EXPECT_EQ(orvo::offsetIndex(*list, i, c.dc, c.dr), c.ok);
        EXPECT_EQ(i, c.expected);
    }
}

TEST(ModelSelection, UnselectableIndexesAreRemovedInOrder)
{
    orvo::RefCountedGuardedPtr<ListModel> list(new ListModel);
    list->rows = {String("a"), String("b"), String("c")};
    ModelSelection s;
    for (int r : {2, 1, 0, 5})
        s.add(ModelIndex(r, 0));
    EXPECT_TRUE(s.hasUnselectable(*list));
    EXPECT_TRUE(s.removeUnselectable(*list));
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s.at(0).row(), 2);
    EXPECT_EQ(s.at(1).row(), 0);
    EXPECT_FALSE(s.removeUnselectable(*list));
    EXPECT_EQ(s.rows(), (std::vector<std::int32_t>{0, 2}));
}

} // namespace
