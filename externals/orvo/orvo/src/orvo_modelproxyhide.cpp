#include "orvo/orvo_modelproxyhide.h"

#include <algorithm>

namespace orvo {

namespace {
bool isTopLevel(const ModelIndex& index)
{
    return index.node() == nullptr;
}
} // namespace

ModelProxyHide::ModelProxyHide() = default;

ModelProxyHide::~ModelProxyHide() = default;

void ModelProxyHide::setPredicate(const Predicate& predicate)
{
    m_predicate = predicate;
}

void ModelProxyHide::setSwitchedOn(bool on)
{
    m_switchedOn = on ? 1 : 0;
    rebuild();
    notifyChanged();
}

bool ModelProxyHide::rebuild()
{
    Model* source = sourceModel();
    if (!source) {
        const bool had = !m_rowMap.empty();
        m_rowMap.clear();
        return had;
    }
    if (!isHidingActive())
        return false;
    m_previousRowMap.swap(m_rowMap);
    m_rowMap.clear();
    const int n = source->rowCount(ModelIndex::invalid());
    for (int row = 0; row < n; ++row)
        if (!m_predicate(*source, row))
            m_rowMap.push_back(row);
    return m_rowMap != m_previousRowMap;
}

void ModelProxyHide::refilter()
{
    const bool hadSource = sourceModel() != nullptr;
    if (rebuild() && hadSource)
        notifyChanged();
}

int ModelProxyHide::proxyRowToSource(int row) const noexcept
{
    if (row < 0 || row >= int(m_rowMap.size()))
        return -1;
    return m_rowMap[std::size_t(row)];
}

int ModelProxyHide::sourceRowToProxy(int row) const noexcept
{
    if (row < 0)
        return row;
    auto it = std::find(m_rowMap.begin(), m_rowMap.end(), row);
    return it == m_rowMap.end() ? -1 : int(it - m_rowMap.begin());
}

int ModelProxyHide::rowCount(const ModelIndex& parent) const
{
    if (isHidingActive() && sourceModel() && parent.row() < 0)
        return int(m_rowMap.size());
    return ModelProxy::rowCount(parent);
}

ModelIndex ModelProxyHide::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source || parent.row() < 0)
        return ModelIndex(row, column);
    return mapFromSource(source->createIndex(row, column, mapToSource(parent)));
}

ModelIndex ModelProxyHide::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isHidingActive() || !isTopLevel(index) || index.row() < 0)
        return index;
    return source->createIndex(proxyRowToSource(index.row()), index.column(), ModelIndex::invalid());
}

ModelIndex ModelProxyHide::mapFromSource(const ModelIndex& index) const
{
    if (!isHidingActive() || !isTopLevel(index) || index.row() < 0)
        return index;
    const int row = sourceRowToProxy(index.row());
    return row < 0 ? ModelIndex() : ModelIndex(row, index.column());
}

void ModelProxyHide::emitSourceChanged(Model* newSource)
{
    rebuild();
    ModelProxy::emitSourceChanged(newSource);
}

void ModelProxyHide::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!isHidingActive() || !sourceModel()) {
        emitRowsInserted(parent, first, last);
        return;
    }
    if (parent.row() >= 0) {
        const ModelIndex mapped = mapFromSource(parent);
        if (mapped.row() >= 0)
            emitRowsInserted(mapped, first, last);
        return;
    }
    rebuild();
    // Proxy rows of the new source rows ascend with them, so each one-row insert is in place.
    for (int row = first; row <= last; ++row) {
        const int p = sourceRowToProxy(row);
        if (p >= 0)
            emitRowsInserted(ModelIndex::invalid(), p, p);
    }
}

void ModelProxyHide::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!isHidingActive() || !sourceModel()) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    if (parent.row() >= 0) {
        const ModelIndex mapped = mapFromSource(parent);
        if (mapped.row() >= 0)
            emitRowsRemoved(mapped, first, last);
        return;
    }
    // Positions in the old map, found before it is rebuilt; announced from the highest down.
    std::vector<int> gone;
    for (int row = first; row <= last; ++row) {
        const int p = sourceRowToProxy(row);
        if (p >= 0)
            gone.push_back(p);
    }
    rebuild();
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        emitRowsRemoved(ModelIndex::invalid(), *it, *it);
}

void ModelProxyHide::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    // A changed row may now be hidden or shown: then every index moved.
    if (rebuild()) {
        notifyChanged();
        return;
    }
    ModelProxy::onSourceChanged(selection, model);
}

void ModelProxyHide::onSourceReset()
{
    // Views re-read on reset, so the map must already fit the new rows.
    rebuild();
    ModelProxy::onSourceReset();
}

} // namespace orvo
