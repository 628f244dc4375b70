#pragma once
// A proxy that shows one column of its source as a one-column model.

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyColumns : public ModelProxy
{
public:
    ModelProxyColumns();
    ~ModelProxyColumns() override;

    int column() const noexcept
    {
        return m_column;
    }
    /// notifyChanged() when it differs.
    void setColumn(int column);
    /// Back to column 0.
    void resetColumn();

    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    int m_column = 0;
};

} // namespace orvo
