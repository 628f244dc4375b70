#include "orvo/orvo_modelproxyreflow.h"

#include "orvo/orvo_exception.h"

namespace orvo {

ModelProxyReflow::ModelProxyReflow() = default;

ModelProxyReflow::~ModelProxyReflow() = default;

void ModelProxyReflow::setColumnCount(int count)
{
    if (count <= 0)
        throw Exception(String("ModelProxyReflow: Invalid number of columns."));
    if (count == m_columns)
        return;
    m_columns = count;
    notifyChanged();
}

int ModelProxyReflow::itemCount() const
{
    Model* source = sourceModel();
    return source ? source->rowCount(ModelIndex::invalid()) : 0;
}

int ModelProxyReflow::rowCount(const ModelIndex&) const
{
    const long long n = itemCount();
    return int((n + m_columns - 1) / m_columns);
}

int ModelProxyReflow::columnCount(const ModelIndex&) const
{
    return m_columns;
}

ModelIndex ModelProxyReflow::mapToSource(const ModelIndex& index) const
{
    if (!sourceModel() || index.row() < 0 || index.column() < 0 || index.column() >= m_columns)
        return ModelIndex();
    const long long row = static_cast<long long>(m_columns) * index.row() + index.column();
    return row < itemCount() ? ModelIndex(int(row), 0) : ModelIndex();
}

ModelIndex ModelProxyReflow::mapFromSource(const ModelIndex& index) const
{
    if (index.row() < 0)
        return ModelIndex();
    return ModelIndex(index.row() / m_columns, index.row() % m_columns);
}

void ModelProxyReflow::onSourceRowsInserted(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyReflow::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyReflow::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyReflow::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    notifyReset();
}

} // namespace orvo
