#pragma once
// A proxy that lays a one-column list out as a grid of a given number of columns, filled row
// by row.

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyReflow : public ModelProxy
{
public:
    ModelProxyReflow();
    ~ModelProxyReflow() override;

    int reflowColumns() const noexcept
    {
        return m_columns;
    }
    /// Throws "ModelProxyReflow: Invalid number of columns." below 1.
    void setColumnCount(int count);

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    int itemCount() const;

    int m_columns = 1;
};

} // namespace orvo
