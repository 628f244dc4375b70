#pragma once
// A model of one grid header: the source's column headers as one row of cells (orientation 4)
// or its row headers as one column (orientation 8), so that another grid can show them.

#include <cstdint>

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyHeader : public ModelProxy
{
public:
    ModelProxyHeader();
    ~ModelProxyHeader() override;

    int orientation() const noexcept
    {
        return m_orientation;
    }
    /// 4 column header, 8 row header; a change re-announces the model.
    void setOrientation(int orientation);
    bool isRowHeader() const noexcept
    {
        return m_orientation == 8;
    }

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;
    int columnSpan(const ModelIndex& index) const override;
    int rowSpan(const ModelIndex& index) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;

private:
    int m_orientation = 4;
    std::uint32_t m_flags = 5;
};

} // namespace orvo
