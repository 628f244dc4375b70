#pragma once
// A proxy that shows one empty row after the source's last top-level row; writing into that
// row appends a row to the source. Grids of editable lists use it as the new-entry row.

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyBackInserter : public ModelProxy
{
public:
    ModelProxyBackInserter();
    ~ModelProxyBackInserter() override;

    bool hasPlaceholder() const noexcept
    {
        return m_placeholder;
    }
    /// Shows or drops the extra row; notifyChanged() when that changes.
    void setPlaceholder(bool on);
    /// The extra row: its row is the source's top-level row count and it holds no node.
    bool isPlaceholder(const ModelIndex& index) const;

    bool setData(const ModelIndex& index, const Variant& value, int role = RoleEdit) override;
    void setText(const ModelIndex& index, int role, const String& text) override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    /// Appends a source row for a write into the placeholder; the index to write to there.
    ModelIndex appendFor(const ModelIndex& index);

    bool m_placeholder = true;
};

} // namespace orvo
