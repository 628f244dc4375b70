#include "orvo/orvo_modelproxyindexlist.h"

#include <algorithm>
#include <utility>

namespace orvo {

ModelProxyIndexList::ModelProxyIndexList() = default;

ModelProxyIndexList::~ModelProxyIndexList() = default;

void ModelProxyIndexList::setSource(Model* source)
{
    m_list.clear();
    m_source = source;
}

void ModelProxyIndexList::setIndexes(std::vector<ModelIndex> list)
{
    emitAboutToReset();
    m_list = std::move(list);
    notifyReset();
}

Model* ModelProxyIndexList::sourceModel() const
{
    return m_source.get();
}

int ModelProxyIndexList::rowCount(const ModelIndex&) const
{
    return int(m_list.size());
}

ModelIndex ModelProxyIndexList::mapToSource(const ModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= int(m_list.size()))
        return ModelIndex();
    return m_list[std::size_t(index.row())];
}

ModelIndex ModelProxyIndexList::mapFromSource(const ModelIndex& index) const
{
    auto it = std::find(m_list.begin(), m_list.end(), index);
    if (it == m_list.end())
        return ModelIndex();
    return ModelIndex(int(it - m_list.begin()), index.column());
}

ModelIndex ModelProxyIndexList::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    const ModelIndex mapped = mapToSource(index);
    if (mapped == ModelIndex::invalid() || !source)
        return mapped;
    return source->mapToRoot(mapped);
}

ModelIndex ModelProxyIndexList::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    return mapFromSource(source->mapFromRoot(index));
}

} // namespace orvo
