#pragma once
// A proxy that flattens a tree into the list a tree grid draws: in depth-first order, every
// row whose ancestors are all expanded. The expanded state is kept per node, mirrored into the
// source and restored from it after a reset or a new source.

#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyTree : public ModelProxy
{
public:
    ModelProxyTree();
    ~ModelProxyTree() override;

    /// False when the row is not expandable or already expanded.
    bool expand(const ModelIndex& index);
    /// False when the row is not expandable or not expanded.
    bool collapse(const ModelIndex& index);
    void toggle(const ModelIndex& index);
    /// Expanding also expands the rows that each expansion shows.
    void expandAll(bool expanded);
    /// Expands every ancestor of an index of the root model so that it shows.
    void expandTo(const ModelIndex& rootIndex);
    /// The ancestors of the row whose source flags lack bit 0x10.
    int indentLevel(const ModelIndex& index) const;
    bool isRowExpanded(const ModelIndex& index) const override;

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection,
                       ModelSelection* result) override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    void emitSourceChanged(Model* newSource) override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;
    void onSourceAboutToReset() override;
    void onSourceReset() override;

private:
    struct Node
    {
        static constexpr std::uint32_t ExpandedBit = 0x80000000u;

        ModelIndex index; // of the source
        int count = 0;    // rows shown below it
        // Its own rows as the proxy has announced them; -1 until read from the source. Kept apart
        // from the source's live count, so that a change announced before an insertion does not
        // swallow the insertion.
        int rows = -1;
        std::uint32_t word = 0;
        std::vector<std::unique_ptr<Node>> children; // ascending by row

        bool expanded() const noexcept
        {
            return (word & ExpandedBit) != 0;
        }
        void setExpanded(bool on) noexcept
        {
            word = on ? (word | ExpandedBit) : (word & ~ExpandedBit);
        }
        int depth() const noexcept
        {
            return int(word & ~ExpandedBit);
        }
        int row() const noexcept
        {
            return index.row();
        }
        Node* child(int row) const;
    };
    struct Location
    {
        Node* node = nullptr;
        int row = -1;
    };

    Location locate(int flatRow) const;
    /// Creates the node of the child row when missing.
    Node* nodeAt(const Location& at, int column);
    /// The node standing for a source index, following existing nodes from the root.
    Node* findNode(const ModelIndex& sourceIndex, bool expandedOnly, int* firstChildFlatRow) const;
    /// The flat row of the node's child row, given the flat row of the node's first child.
    static int flatRowOf(const Node& node, int firstChildFlatRow, int row);
    /// Rebuilds the shown counts; with reread, every shown node first takes its rows from the source.
    void recount(bool reread = false);
    int recount(Node& node, Model& source, bool reread);
    void rebuild();
    void restoreExpanded(const ModelIndex& sourceIndex);
    void restoreChildren(const ModelIndex& sourceIndex);
    void setSourceExpanded(const ModelIndex& sourceIndex, bool expanded);

    Node m_root;
    mutable int m_cachedRow = -1;
    mutable Location m_cached;
    bool m_rebuilding = false;
};

} // namespace orvo
