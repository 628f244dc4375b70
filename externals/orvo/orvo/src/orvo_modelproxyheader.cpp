#include "orvo/orvo_modelproxyheader.h"

namespace orvo {

ModelProxyHeader::ModelProxyHeader() = default;
ModelProxyHeader::~ModelProxyHeader() = default;

void ModelProxyHeader::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    notifyReset();
}

Variant ModelProxyHeader::data(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return Variant(String());
    if (isRowHeader())
        return source->rowHeaderData(source->createIndex(index.row(), 0), role);
    return source->headerData(ModelIndex(0, index.column()), role);
}

String ModelProxyHeader::text(const ModelIndex& index, int role) const
{
    return data(index, role).toString();
}

int ModelProxyHeader::rowCount(const ModelIndex& parent) const
{
    if (parent.row() >= 0)
        return 0;
    Model* source = sourceModel();
    if (!isRowHeader())
        return 1;
    return source ? source->rowCount(ModelIndex::invalid()) : 0;
}

int ModelProxyHeader::columnCount(const ModelIndex&) const
{
    Model* source = sourceModel();
    if (isRowHeader())
        return 1;
    return source ? source->columnCount(ModelIndex::invalid()) : 0;
}

std::uint32_t ModelProxyHeader::flags(const ModelIndex&) const
{
    return m_flags;
}

int ModelProxyHeader::columnSpan(const ModelIndex&) const
{
    return 1;
}

int ModelProxyHeader::rowSpan(const ModelIndex&) const
{
    return 1;
}

ModelIndex ModelProxyHeader::parent(const ModelIndex&) const
{
    return ModelIndex::invalid();
}

ModelIndex ModelProxyHeader::mapToSource(const ModelIndex&) const
{
    return ModelIndex::invalid();
}

ModelIndex ModelProxyHeader::mapFromSource(const ModelIndex&) const
{
    return ModelIndex::invalid();
}

ModelSelection ModelProxyHeader::mapSelectionToSource(const ModelSelection&) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionFromSource(const ModelSelection&) const
{
    return ModelSelection();
}

void ModelProxyHeader::onSourceRowsInserted(const ModelIndex&, int, int)
{
    if (isRowHeader())
        notifyReset();
}

void ModelProxyHeader::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    if (isRowHeader())
        notifyReset();
}

void ModelProxyHeader::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    if (!isRowHeader())
        notifyReset();
}

void ModelProxyHeader::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    if (!isRowHeader())
        notifyReset();
}

void ModelProxyHeader::onSourceChanged(const ModelSelection&, const Model*)
{
    notifyChanged();
}

} // namespace orvo
