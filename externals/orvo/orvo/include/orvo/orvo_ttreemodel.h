#pragma once
// A tree of counted value nodes shown through a traits type. An index addresses a child by row
// within its parent and holds the PARENT node (null for top-level rows), so an index of a
// removed row stays safe to hold but finds no node any more.

#include <type_traits>
#include <vector>

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_rcobject.h"

namespace orvo {

class TreeModelCore;

/// The untyped part of a tree node: its parent and the children it owns.
class TreeModelNode : public ModelPrivate
{
public:
    TreeModelNode() = default;
    TreeModelNode(const TreeModelNode&) = delete;
    TreeModelNode& operator=(const TreeModelNode&) = delete;
    ~TreeModelNode() override;

    /// Null for the root and for a detached node.
    TreeModelNode* parentNode() const noexcept
    {
        return m_parent;
    }
    int childCount() const noexcept
    {
        return int(m_children.size());
    }
    TreeModelNode* childAt(int position) const noexcept
    {
        return position >= 0 && position < childCount() ? m_children[std::size_t(position)].get() : nullptr;
    }
    /// -1 when it is not a child of this node.
    int indexOf(const TreeModelNode* child) const noexcept;
    /// A negative position, or one past the end, appends. With a model, announces the node and
    /// then every non-empty level of its subtree, parents first. A node that has a parent is
    /// taken from it first.
    void insertChild(int position, TreeModelNode* child, TreeModelCore* model = nullptr);
    void removeChild(int position, TreeModelCore* model = nullptr);
    /// True when this node is the other one or lies inside it.
    bool isWithin(const TreeModelNode* other) const noexcept;

private:
    TreeModelNode* m_parent = nullptr;
    std::vector<RCPtr<TreeModelNode>> m_children;
};

template <class T>
class TTreeModelValueNode : public TreeModelNode
{
public:
    using ValueType = T;
    explicit TTreeModelValueNode(const T& v = T()) : value(v) {}

    TTreeModelValueNode* parent() const noexcept
    {
        return static_cast<TTreeModelValueNode*>(parentNode());
    }
    TTreeModelValueNode* child(int position) const noexcept
    {
        return static_cast<TTreeModelValueNode*>(childAt(position));
    }

    T value;
};

class TreeModelCore : public Model, public gui::wx::ModelEditorFactory
{
public:
    ~TreeModelCore() override;

    TreeModelNode* rootNode() const noexcept
    {
        return m_root.get();
    }
    /// The node an index stands for, or null.
    TreeModelNode* nodeFor(const ModelIndex& index) const;
    /// Invalid for the root and for a node outside the tree.
    ModelIndex indexOfNode(const TreeModelNode* node, int column = 0) const;

    /// Appends under the parent (null: the root), then notifyChanged().
    void appendChild(TreeModelNode* node, TreeModelNode* parent = nullptr);
    /// Takes the node from its parent with rowsRemoved, then notifyChanged().
    void detach(TreeModelNode* node);

    bool setData(const ModelIndex& index, const Variant& value, int role = RoleEdit) override;
    bool itemChanged(const ModelIndex& index, std::intptr_t a, std::intptr_t b) override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool isExpandable(const ModelIndex& index) const override;
    int columnSpan(const ModelIndex& index) const override;
    int rowSpan(const ModelIndex& index) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool removeRows(const ModelSelection& selection) override;
    /// Mode 2 into the target, mode 1 after it, any other mode before it.
    bool dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection,
                       ModelSelection* result) override;

    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override;
    void endEdit(wxWindow* editor, Model& model, const ModelIndex& index, const gui::wx::ModelEditorStyle& style,
                 ModelEditorHost* host) override;

protected:
    explicit TreeModelCore(TreeModelNode* root);
    /// The value's own expandable flag, for value types that begin with one.
    virtual bool valueExpandable(const TreeModelNode*) const
    {
        return false;
    }

private:
    RCPtr<TreeModelNode> m_root;
};

template <class Traits>
class TTreeModel : public TreeModelCore
{
public:
    using ValueType = typename Traits::ItemType;
    using Node = TTreeModelValueNode<ValueType>;

    explicit TTreeModel(const Traits& traits = Traits()) : TreeModelCore(new Node()), m_traits(traits) {}

    Node* root() const noexcept
    {
        return static_cast<Node*>(rootNode());
    }
    Node* node(const ModelIndex& index) const
    {
        return static_cast<Node*>(nodeFor(index));
    }
    const Traits& traits() const noexcept
    {
        return m_traits;
    }

    String text(const ModelIndex& index, int role = RoleDisplay) const override
    {
        const Node* n = node(index);
        return n ? static_cast<const ModelTraitsBase<ValueType>&>(m_traits).text(n->value, index, role) : String();
    }
    int columnCount(const ModelIndex& = ModelIndex::invalid()) const override
    {
        return static_cast<const ModelTraitsBase<ValueType>&>(m_traits).columnCount();
    }
    String columnName(int column, const ModelIndex& = ModelIndex::invalid()) const override
    {
        return static_cast<const ModelTraitsBase<ValueType>&>(m_traits).columnName(column);
    }
    bool cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const override
    {
        const Node* n = node(index);
        return n && static_cast<const ModelTraitsBase<ValueType>&>(m_traits).cellColour(n->value, index, role, colour);
    }

protected:
    bool valueExpandable(const TreeModelNode* n) const override
    {
        if constexpr (requires(const ValueType& v) { bool(v.expandable); })
            return bool(static_cast<const Node*>(n)->value.expandable);
        else
            return false;
    }

    Traits m_traits;
};

template <class T, class Traits>
class ModelTreeTemplate : public TTreeModel<Traits>
{
    static_assert(std::is_same_v<T, typename Traits::ItemType>, "the traits describe another value type");

public:
    using TTreeModel<Traits>::TTreeModel;
};

} // namespace orvo
