#include "orvo/orvo_ttreemodel.h"

#include <algorithm>

namespace orvo {

namespace {
// Changes inside a subtree already taken out of the tree concern no row of the model.
bool shownBy(const TreeModelNode* node, const TreeModelCore* model)
{
    return model && (node == model->rootNode() || model->indexOfNode(node).row() >= 0);
}

void announceSubtree(TreeModelNode* node, TreeModelCore& model)
{
    if (node->childCount() == 0)
        return;
    model.emitRowsInserted(model.indexOfNode(node), 0, node->childCount() - 1);
    for (int i = 0; i < node->childCount(); ++i)
        announceSubtree(node->childAt(i), model);
}
} // namespace

TreeModelNode::~TreeModelNode()
{
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

int TreeModelNode::indexOf(const TreeModelNode* child) const noexcept
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

bool TreeModelNode::isWithin(const TreeModelNode* other) const noexcept
{
    for (const TreeModelNode* n = this; n; n = n->m_parent)
        if (n == other)
            return true;
    return false;
}

void TreeModelNode::insertChild(int position, TreeModelNode* child, TreeModelCore* model)
{
    if (!child || isWithin(child))
        return; // a node cannot hold itself or an ancestor
    RCPtr<TreeModelNode> keep(child);
    if (TreeModelNode* old = child->m_parent)
        old->removeChild(old->indexOf(child), model);
    if (position < 0 || position > childCount())
        position = childCount();
    child->m_parent = this;
    m_children.insert(m_children.begin() + position, keep);
    if (shownBy(this, model)) {
        model->emitRowsInserted(model->indexOfNode(this), position, position);
        announceSubtree(child, *model);
    }
}

void TreeModelNode::removeChild(int position, TreeModelCore* model)
{
    if (position < 0 || position >= childCount())
        return;
    RCPtr<TreeModelNode> keep = m_children[std::size_t(position)];
    keep->m_parent = nullptr;
    m_children.erase(m_children.begin() + position);
    if (shownBy(this, model))
        model->emitRowsRemoved(model->indexOfNode(this), position, position);
}

TreeModelCore::TreeModelCore(TreeModelNode* root) : m_root(root) {}

TreeModelCore::~TreeModelCore() = default;

TreeModelNode* TreeModelCore::nodeFor(const ModelIndex& index) const
{
    if (index.row() < 0)
        return nullptr;
    TreeModelNode* parent = dynamic_cast<TreeModelNode*>(index.node());
    if (!parent)
        parent = m_root.get();
    return parent->childAt(index.row());
}

ModelIndex TreeModelCore::indexOfNode(const TreeModelNode* node, int column) const
{
    if (!node || node == m_root.get() || !node->parentNode() || !node->isWithin(m_root.get()))
        return ModelIndex();
    TreeModelNode* parent = node->parentNode();
    return ModelIndex(parent->indexOf(node), column, parent == m_root.get() ? nullptr : parent);
}

void TreeModelCore::appendChild(TreeModelNode* node, TreeModelNode* parent)
{
    (parent ? parent : m_root.get())->insertChild(-1, node, this);
    notifyChanged();
}

void TreeModelCore::detach(TreeModelNode* node)
{
    if (!node || !node->parentNode())
        return;
    TreeModelNode* parent = node->parentNode();
    parent->removeChild(parent->indexOf(node), this);
    notifyChanged();
}

bool TreeModelCore::setData(const ModelIndex&, const Variant&, int)
{
    return false;
}

bool TreeModelCore::itemChanged(const ModelIndex& index, std::intptr_t, std::intptr_t)
{
    if (!nodeFor(index))
        return false;
    notifyChanged();
    return true;
}

int TreeModelCore::rowCount(const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return m_root->childCount();
    const TreeModelNode* n = nodeFor(parent);
    return n ? n->childCount() : 0;
}

std::uint32_t TreeModelCore::flags(const ModelIndex& index) const
{
    return nodeFor(index) ? 7u : 0u;
}

bool TreeModelCore::hasChildren(const ModelIndex& index) const
{
    const TreeModelNode* n = nodeFor(index);
    return n && n->childCount() > 0;
}

bool TreeModelCore::isExpandable(const ModelIndex& index) const
{
    const TreeModelNode* n = nodeFor(index);
    return n && (n->childCount() > 0 || valueExpandable(n));
}

int TreeModelCore::columnSpan(const ModelIndex&) const
{
    return 1;
}

int TreeModelCore::rowSpan(const ModelIndex&) const
{
    return 1;
}

ModelIndex TreeModelCore::createIndex(int row, int column, const ModelIndex& parent) const
{
    return ModelIndex(row, column, parent.row() < 0 ? nullptr : nodeFor(parent));
}

ModelIndex TreeModelCore::parent(const ModelIndex& index) const
{
    auto* p = dynamic_cast<TreeModelNode*>(index.node());
    if (index.row() < 0 || !p || p == m_root.get())
        return ModelIndex();
    return indexOfNode(p, index.column());
}

bool TreeModelCore::removeRows(const ModelSelection& selection)
{
    std::vector<RCPtr<TreeModelNode>> nodes;
    for (const ModelIndex& i : selection)
        if (TreeModelNode* n = nodeFor(i))
            nodes.emplace_back(n);
    bool removed = false;
    for (auto& n : nodes) {
        if (TreeModelNode* parent = n->parentNode()) {
            parent->removeChild(parent->indexOf(n.get()), this);
            removed = true;
        }
    }
    if (removed)
        notifyChanged();
    return true;
}

bool TreeModelCore::dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection,
                                  ModelSelection* result)
{
    RCPtr<TreeModelNode> targetNode(nodeFor(target));
    if (!targetNode)
        return false;
    std::vector<RCPtr<TreeModelNode>> collected;
    for (const ModelIndex& i : selection) {
        TreeModelNode* n = nodeFor(i);
        if (n && std::none_of(collected.begin(), collected.end(), [n](const auto& c) { return c.get() == n; }))
            collected.emplace_back(n);
    }
    // A node whose ancestor is also dropped travels inside that ancestor.
    std::vector<RCPtr<TreeModelNode>> moving;
    for (const auto& n : collected) {
        const TreeModelNode* up = n->parentNode();
        bool inside = false;
        for (; up && !inside; up = up->parentNode())
            inside = std::any_of(collected.begin(), collected.end(), [up](const auto& c) { return c.get() == up; });
        if (!inside)
            moving.push_back(n);
    }
    for (const auto& n : moving)
        if (targetNode->isWithin(n.get()))
            return false;
    for (const auto& n : moving)
        if (TreeModelNode* parent = n->parentNode())
            parent->removeChild(parent->indexOf(n.get()), this);

    TreeModelNode* before = targetNode.get();
    if (mode == 2) {
        for (const auto& n : moving)
            appendChild(n.get(), targetNode.get());
    } else {
        TreeModelNode* parent = targetNode->parentNode();
        if (!parent)
            parent = m_root.get();
        if (mode == 1)
            before = parent->childAt(parent->indexOf(targetNode.get()) + 1);
        if (!before) {
            for (const auto& n : moving)
                appendChild(n.get(), parent);
        } else {
            for (const auto& n : moving) {
                parent->insertChild(parent->indexOf(before), n.get(), this);
                notifyChanged();
            }
        }
    }
    if (result) {
        result->clear();
        for (const auto& n : moving)
            result->add(indexOfNode(n.get()));
    }
    return true;
}

wxWindow* TreeModelCore::createEditor(wxWindow*, Model&, const ModelIndex&, const gui::wx::ModelEditorStyle&,
                                      ModelEditorHost*)
{
    return nullptr;
}

void TreeModelCore::endEdit(wxWindow* editor, Model&, const ModelIndex&, const gui::wx::ModelEditorStyle&,
                            ModelEditorHost*)
{
    // Also when the node went away meanwhile: the editor is the grid's to get rid of.
    destroyEditor(editor);
}

} // namespace orvo
