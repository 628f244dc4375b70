#include "orvo/orvo_modelproxycolumns.h"

namespace orvo {

namespace {
template <class Map>
ModelSelection selectEach(const ModelSelection& selection, Map map)
{
    ModelSelection out;
    for (const auto& i : selection) {
        ModelIndex m = map(i);
        if (m != ModelIndex::invalid())
            out.select(m);
    }
    return out;
}
} // namespace

ModelProxyColumns::ModelProxyColumns() = default;

ModelProxyColumns::~ModelProxyColumns() = default;

void ModelProxyColumns::setColumn(int column)
{
    if (column == m_column)
        return;
    m_column = column;
    notifyChanged();
}

void ModelProxyColumns::resetColumn()
{
    setColumn(0);
}

int ModelProxyColumns::columnCount(const ModelIndex&) const
{
    return 1;
}

String ModelProxyColumns::columnName(int, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    return source->columnName(m_column, mapToSource(parent));
}

ModelIndex ModelProxyColumns::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    ModelIndex index = source->createIndex(row, m_column, mapToSource(parent));
    index.setColumn(column);
    return index;
}

ModelIndex ModelProxyColumns::mapToSource(const ModelIndex& index) const
{
    if (index == ModelIndex::invalid())
        return index;
    ModelIndex mapped = index;
    mapped.setColumn(m_column);
    return mapped;
}

ModelIndex ModelProxyColumns::mapFromSource(const ModelIndex& index) const
{
    if (index == ModelIndex::invalid() || index.column() == -1)
        return index;
    if (index.column() != m_column)
        return ModelIndex();
    ModelIndex mapped = index;
    mapped.setColumn(0);
    return mapped;
}

ModelSelection ModelProxyColumns::mapSelectionToSource(const ModelSelection& selection) const
{
    return selectEach(selection, [this](const ModelIndex& i) { return mapToSource(i); });
}

ModelSelection ModelProxyColumns::mapSelectionFromSource(const ModelSelection& selection) const
{
    return selectEach(selection, [this](const ModelIndex& i) { return mapFromSource(i); });
}

ModelSelection ModelProxyColumns::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyColumns::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

void ModelProxyColumns::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    emitRowsInserted(mapFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    emitRowsRemoved(mapFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    notifyChanged();
}

void ModelProxyColumns::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    notifyChanged();
}

} // namespace orvo
