#pragma once
// A proxy that shows only the part of a tree below one index of its source: that index's
// children become the top-level rows. Indexes inside the subtree are the source's own.

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxySubTree : public ModelProxy
{
public:
    ModelProxySubTree();
    ~ModelProxySubTree() override;

    /// An index of the source; the invalid index shows the whole source.
    const ModelIndex& subtreeRoot() const noexcept
    {
        return m_subtreeRoot;
    }
    /// Emits rows removed for all old top rows, rows inserted for all new ones, then changed;
    /// an empty range is not announced.
    void setSubtreeRoot(const ModelIndex& sourceIndex);

    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    /// Same row and node as the subtree root, whatever the column.
    bool isSubtreeRoot(const ModelIndex& index) const;
    /// The parent under which a source announcement is re-emitted, or false when it lies outside.
    bool announcedParent(const ModelIndex& sourceParent, ModelIndex& parent) const;

    ModelIndex m_subtreeRoot;
};

} // namespace orvo
