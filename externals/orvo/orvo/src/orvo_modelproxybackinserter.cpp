#include "orvo/orvo_modelproxybackinserter.h"

namespace orvo {

ModelProxyBackInserter::ModelProxyBackInserter() = default;

ModelProxyBackInserter::~ModelProxyBackInserter() = default;

void ModelProxyBackInserter::setPlaceholder(bool on)
{
    if (on == m_placeholder)
        return;
    m_placeholder = on;
    notifyChanged();
}

bool ModelProxyBackInserter::isPlaceholder(const ModelIndex& index) const
{
    Model* source = sourceModel();
    return m_placeholder && source && index.node() == nullptr &&
           index.row() == source->rowCount(ModelIndex::invalid());
}

ModelIndex ModelProxyBackInserter::appendFor(const ModelIndex& index)
{
    Model* source = sourceModel();
    source->insertRow(-1, ModelIndex::invalid());
    return source->createIndex(index.row(), index.column(), ModelIndex::invalid());
}

bool ModelProxyBackInserter::setData(const ModelIndex& index, const Variant& value, int role)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (isPlaceholder(index))
        return source->setData(appendFor(index), value, role);
    return source->setData(index, value, role);
}

void ModelProxyBackInserter::setText(const ModelIndex& index, int role, const String& text)
{
    Model* source = sourceModel();
    if (!source)
        return;
    if (isPlaceholder(index))
        source->setText(appendFor(index), role, text);
    else
        source->setText(index, role, text);
}

int ModelProxyBackInserter::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const int n = source->rowCount(parent);
    return m_placeholder && parent == ModelIndex::invalid() ? n + 1 : n;
}

std::uint32_t ModelProxyBackInserter::flags(const ModelIndex& index) const
{
    if (isPlaceholder(index))
        return 7;
    return ModelProxy::flags(index);
}

ModelIndex ModelProxyBackInserter::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (m_placeholder && parent == ModelIndex::invalid() && row == source->rowCount(ModelIndex::invalid()))
        return ModelIndex(row, column);
    return source->createIndex(row, column, parent);
}

ModelIndex ModelProxyBackInserter::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex ModelProxyBackInserter::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelSelection ModelProxyBackInserter::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyBackInserter::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

void ModelProxyBackInserter::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    emitRowsInserted(parent, first, last);
}

void ModelProxyBackInserter::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    emitRowsRemoved(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(parent, first, last);
}

} // namespace orvo
