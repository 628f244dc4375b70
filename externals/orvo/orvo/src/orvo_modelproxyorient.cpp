#include "orvo/orvo_modelproxyorient.h"

namespace orvo {

ModelProxyOrient::ModelProxyOrient(std::uint32_t orientation) : m_orientation(orientation) {}

ModelProxyOrient::~ModelProxyOrient() = default;

void ModelProxyOrient::setOrientation(std::uint32_t orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    notifyChanged();
}

int ModelProxyOrient::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const ModelIndex p = mapToSource(parent);
    return transposed() ? source->columnCount(p) : source->rowCount(p);
}

int ModelProxyOrient::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const ModelIndex p = mapToSource(parent);
    return transposed() ? source->rowCount(p) : source->columnCount(p);
}

String ModelProxyOrient::rowHeaderText(int row, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    const ModelIndex p = mapToSource(parent);
    return transposed() ? source->columnName(row, p) : source->rowHeaderText(row, p);
}

String ModelProxyOrient::columnName(int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    const ModelIndex p = mapToSource(parent);
    return transposed() ? source->rowHeaderText(column, p) : source->columnName(column, p);
}

ModelIndex ModelProxyOrient::mapToSource(const ModelIndex& index) const
{
    if (m_orientation == 0 || index == ModelIndex::invalid())
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    int r = index.row();
    int c = index.column();
    if (m_orientation & MirrorRows)
        r = rowCount(ModelIndex::invalid()) - r - 1;
    if (m_orientation & MirrorColumns)
        c = columnCount(ModelIndex::invalid()) - c - 1;
    return transposed() ? source->createIndex(c, r, ModelIndex::invalid())
                        : source->createIndex(r, c, ModelIndex::invalid());
}

ModelIndex ModelProxyOrient::mapFromSource(const ModelIndex& index) const
{
    if (m_orientation == 0 || index == ModelIndex::invalid())
        return index;
    int f = transposed() ? index.column() : index.row();
    int g = transposed() ? index.row() : index.column();
    if (m_orientation & MirrorRows)
        f = rowCount(ModelIndex::invalid()) - f - 1;
    if (m_orientation & MirrorColumns)
        g = columnCount(ModelIndex::invalid()) - g - 1;
    return createIndex(f, g, ModelIndex::invalid());
}

ModelSelection ModelProxyOrient::mapSelectionToSource(const ModelSelection& selection) const
{
    if (m_orientation == 0)
        return selection;
    return ModelProxy::mapSelectionToSource(selection);
}

ModelSelection ModelProxyOrient::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (m_orientation == 0)
        return selection;
    return ModelProxy::mapSelectionFromSource(selection);
}

ModelSelection ModelProxyOrient::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (m_orientation == 0)
        return source->mapSelectionFromRoot(selection);
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyOrient::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (m_orientation == 0)
        return source->mapSelectionToRoot(selection);
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

void ModelProxyOrient::onSourceRowsInserted(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyOrient::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyOrient::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    notifyReset();
}

void ModelProxyOrient::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    notifyReset();
}

} // namespace orvo
