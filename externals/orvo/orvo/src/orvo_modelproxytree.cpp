#include "orvo/orvo_modelproxytree.h"

#include <algorithm>

namespace orvo {

namespace {
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_previous(flag)
    {
        m_flag = true;
    }
    ~FlagScope()
    {
        m_flag = m_previous;
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};
} // namespace

ModelProxyTree::ModelProxyTree() = default;

ModelProxyTree::~ModelProxyTree() = default;

ModelProxyTree::Node* ModelProxyTree::Node::child(int row) const
{
    auto it = std::lower_bound(children.begin(), children.end(), row,
                               [](const std::unique_ptr<Node>& n, int r) { return n->row() < r; });
    return it != children.end() && (*it)->row() == row ? it->get() : nullptr;
}

ModelProxyTree::Location ModelProxyTree::locate(int flatRow) const
{
    if (flatRow < 0 || flatRow >= m_root.count)
        return Location();
    if (flatRow == m_cachedRow)
        return m_cached;
    Node* current = const_cast<Node*>(&m_root);
    int target = flatRow;
    int shownBefore = 0;
    for (bool descended = true; descended;) {
        descended = false;
        shownBefore = 0;
        for (const auto& q : current->children) {
            const int b = shownBefore + q->row();
            if (b >= target)
                break;
            const int below = q->expanded() ? q->count : 0;
            shownBefore += below;
            if (b + below < target)
                continue;
            target -= b + 1;
            current = q.get();
            descended = true;
            break;
        }
    }
    m_cachedRow = flatRow;
    m_cached = Location{current, target - shownBefore};
    return m_cached;
}

int ModelProxyTree::flatRowOf(const Node& node, int firstChildFlatRow, int row)
{
    int flat = firstChildFlatRow + row;
    for (const auto& c : node.children) {
        if (c->row() >= row)
            break;
        if (c->expanded())
            flat += c->count;
    }
    return flat;
}

ModelProxyTree::Node* ModelProxyTree::findNode(const ModelIndex& sourceIndex, bool expandedOnly,
                                               int* firstChildFlatRow) const
{
    Node* node = const_cast<Node*>(&m_root);
    int first = 0;
    if (sourceIndex.row() >= 0) {
        Model* source = sourceModel();
        if (!source)
            return nullptr;
        std::vector<int> rows;
        for (ModelIndex i = sourceIndex; i.row() >= 0; i = source->parent(i))
            rows.push_back(i.row());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            Node* next = node->child(*it);
            if (!next || (expandedOnly && !next->expanded()))
                return nullptr;
            if (first >= 0)
                first = next->expanded() ? flatRowOf(*node, first, *it) + 1 : -1;
            node = next;
        }
    }
    if (firstChildFlatRow)
        *firstChildFlatRow = first;
    return node;
}

ModelProxyTree::Node* ModelProxyTree::nodeAt(const Location& at, int column)
{
    if (Node* existing = at.node->child(at.row))
        return existing;
    auto node = std::make_unique<Node>();
    node->index = sourceModel()->createIndex(at.row, column, at.node->index);
    node->word = std::uint32_t(at.node->depth() + 1) & ~Node::ExpandedBit;
    auto& siblings = at.node->children;
    auto it = std::lower_bound(siblings.begin(), siblings.end(), at.row,
                               [](const std::unique_ptr<Node>& n, int r) { return n->row() < r; });
    return siblings.insert(it, std::move(node))->get();
}

void ModelProxyTree::recount(bool reread)
{
    FlagScope rebuilding(m_rebuilding);
    m_cachedRow = -1;
    m_cached = Location();
    if (Model* source = sourceModel()) {
        recount(m_root, *source, reread);
    } else {
        m_root.children.clear();
        m_root.count = 0;
        m_root.rows = -1;
    }
}

int ModelProxyTree::recount(Node& node, Model& source, bool reread)
{
    if (reread || node.rows < 0)
        node.rows = std::max(0, source.rowCount(node.index));
    int count = node.rows;
    for (auto& c : node.children) {
        if (c->expanded()) {
            count += recount(*c, source, reread);
        } else {
            c->count = 0;
            c->rows = -1;
        }
    }
    node.count = count;
    return count;
}

void ModelProxyTree::rebuild()
{
    m_root.children.clear();
    recount(true);
    if (sourceModel())
        restoreChildren(ModelIndex());
}

void ModelProxyTree::setSourceExpanded(const ModelIndex& sourceIndex, bool expanded)
{
    // The source may announce rows while it records the state; the recount that follows covers them.
    FlagScope rebuilding(m_rebuilding);
    sourceModel()->setExpanded(sourceIndex, expanded);
}

void ModelProxyTree::restoreExpanded(const ModelIndex& sourceIndex)
{
    Model* source = sourceModel();
    const ModelIndex flat = mapFromSource(sourceIndex);
    if (!source || flat.row() < 0)
        return;
    const bool expanded = source->isExpanded(sourceIndex);
    if (expanded)
        expand(flat);
    else
        collapse(flat);
    if (expanded && source->isExpandable(sourceIndex))
        restoreChildren(sourceIndex);
}

void ModelProxyTree::restoreChildren(const ModelIndex& sourceIndex)
{
    Model* source = sourceModel();
    if (!source)
        return;
    const int n = source->rowCount(sourceIndex);
    for (int row = 0; row < n; ++row)
        restoreExpanded(source->createIndex(row, 0, sourceIndex));
}

bool ModelProxyTree::expand(const ModelIndex& index)
{
    if (!sourceModel() || !isExpandable(index))
        return false;
    const Location at = locate(index.row());
    if (!at.node)
        return false;
    Node* node = nodeAt(at, index.column());
    if (node->expanded())
        return false;
    node->setExpanded(true);
    setSourceExpanded(node->index, true);
    recount(true);
    notifyChanged();
    return true;
}

bool ModelProxyTree::collapse(const ModelIndex& index)
{
    if (!sourceModel() || !isExpandable(index))
        return false;
    const Location at = locate(index.row());
    Node* node = at.node ? at.node->child(at.row) : nullptr;
    if (!node || !node->expanded())
        return false;
    setSourceExpanded(node->index, false);
    node->setExpanded(false);
    recount(true);
    notifyChanged();
    return true;
}

void ModelProxyTree::toggle(const ModelIndex& index)
{
    if (!sourceModel() || !hasChildren(index))
        return;
    const Location at = locate(index.row());
    if (!at.node)
        return;
    Node* node = nodeAt(at, index.column());
    node->setExpanded(!node->expanded());
    setSourceExpanded(node->index, node->expanded());
    recount(true);
    notifyChanged();
}

void ModelProxyTree::expandAll(bool expanded)
{
    if (expanded) {
        for (int row = 0; row < rowCount(); ++row)
            expand(createIndex(row, 0));
        return;
    }
    for (int row = rowCount() - 1; row >= 0; row = std::min(row - 1, rowCount() - 1))
        collapse(createIndex(row, 0));
}

void ModelProxyTree::expandTo(const ModelIndex& rootIndex)
{
    Model* source = sourceModel();
    if (!source)
        return;
    std::vector<ModelIndex> ancestors;
    for (ModelIndex p = source->parent(source->mapFromRoot(rootIndex)); p.row() >= 0; p = source->parent(p))
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const ModelIndex flat = mapFromSource(*it);
        if (flat.row() >= 0)
            expand(flat);
    }
}

int ModelProxyTree::indentLevel(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    int level = 0;
    for (ModelIndex p = source->parent(mapToSource(index)); p.row() >= 0; p = source->parent(p))
        if ((source->flags(p) & 0x10u) == 0)
            ++level;
    return level;
}

int ModelProxyTree::rowCount(const ModelIndex&) const
{
    return m_root.count;
}

ModelIndex ModelProxyTree::parent(const ModelIndex&) const
{
    return ModelIndex();
}

bool ModelProxyTree::isRowExpanded(const ModelIndex& index) const
{
    const Location at = locate(index.row());
    const Node* node = at.node ? at.node->child(at.row) : nullptr;
    return node && node->expanded();
}

bool ModelProxyTree::dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection,
                                   ModelSelection* result)
{
    ModelSelection dropped;
    if (!ModelProxy::dropSelection(mode, target, selection, &dropped))
        return false;
    if (result)
        *result = dropped;
    // Mapped first: every restored expansion moves the flat rows below it.
    std::vector<ModelIndex> inSource;
    for (const ModelIndex& i : dropped)
        inSource.push_back(mapToSource(i));
    for (const ModelIndex& i : inSource)
        restoreExpanded(i);
    return true;
}

ModelIndex ModelProxyTree::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    const Location at = locate(index.row());
    if (!at.node)
        return ModelIndex();
    return source->createIndex(at.row, index.column(), at.node->index);
}

ModelIndex ModelProxyTree::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source || index.row() < 0)
        return ModelIndex();
    int first = 0;
    const Node* node = findNode(source->parent(index), true, &first);
    if (!node)
        return ModelIndex();
    const int flat = flatRowOf(*node, first, index.row());
    return flat < m_root.count ? ModelIndex(flat, index.column()) : ModelIndex();
}

ModelIndex ModelProxyTree::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    const ModelIndex mapped = mapToSource(index);
    return mapped.row() < 0 ? ModelIndex() : source->mapToRoot(mapped);
}

ModelIndex ModelProxyTree::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    return mapFromSource(source->mapFromRoot(index));
}

void ModelProxyTree::emitSourceChanged(Model* newSource)
{
    rebuild();
    ModelProxy::emitSourceChanged(newSource);
}

void ModelProxyTree::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (m_rebuilding || first > last)
        return;
    int firstChild = -1;
    Node* node = findNode(parent, false, &firstChild);
    if (!node)
        return;
    int f0 = -1;
    int f1 = -1;
    if (firstChild >= 0) {
        f0 = flatRowOf(*node, firstChild, first);
        const Node* lastNode = node->child(last);
        f1 = flatRowOf(*node, firstChild, last) + (lastNode && lastNode->expanded() ? lastNode->count : 0);
    }
    const int removed = last - first + 1;
    auto& children = node->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const std::unique_ptr<Node>& c) { return c->row() >= first && c->row() <= last; }),
                   children.end());
    Model* source = sourceModel();
    for (auto& c : children)
        if (c->row() > last)
            c->index.setRow(c->row() - removed, source);
    if (node->rows >= 0)
        node->rows = std::max(0, node->rows - removed);
    recount();
    if (f0 >= 0 && f1 >= f0)
        emitRowsRemoved(ModelIndex(), f0, f1);
}

void ModelProxyTree::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (m_rebuilding || first > last)
        return;
    Node* node = findNode(parent, false, nullptr);
    if (!node)
        return;
    const int inserted = last - first + 1;
    Model* source = sourceModel();
    const bool counted = node == &m_root || node->expanded();
    if (counted && node->rows >= 0 && node->rows + inserted > source->rowCount(node->index))
        return; // counted already: an expansion read the rows before they were announced
    for (auto it = node->children.rbegin(); it != node->children.rend() && (*it)->row() >= first; ++it)
        (*it)->index.setRow((*it)->row() + inserted, source);
    if (counted && node->rows >= 0)
        node->rows += inserted;
    recount();
    int firstChild = -1;
    findNode(parent, false, &firstChild);
    if (firstChild < 0)
        return;
    const int f0 = flatRowOf(*node, firstChild, first);
    const int f1 = flatRowOf(*node, firstChild, last);
    emitRowsInserted(ModelIndex(), f0, f1);
    // Only new top-level rows take the source's remembered state; deeper ones come up collapsed.
    if (parent.row() < 0)
        for (int flat = f1; flat >= f0; --flat)
            restoreExpanded(mapToSource(createIndex(flat, 0)));
}

void ModelProxyTree::onSourceColumnsInserted(const ModelIndex&, int first, int last)
{
    columnsInserted.emit(ModelIndex(), first, last);
}

void ModelProxyTree::onSourceColumnsRemoved(const ModelIndex&, int first, int last)
{
    columnsRemoved.emit(ModelIndex(), first, last);
}

void ModelProxyTree::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    // A change of everything may hide any change of rows, so the counts are read again; a change
    // of some cells keeps the rows as announced, since their row signals may still follow.
    recount(selection.empty());
    ModelProxy::onSourceChanged(selection, model);
}

void ModelProxyTree::onSourceAboutToReset()
{
    ModelProxy::onSourceAboutToReset();
}

void ModelProxyTree::onSourceReset()
{
    rebuild();
    notifyReset();
    notifyChanged();
}

} // namespace orvo
