#include "orvo/orvo_modelproxyhide.h"

#include <algorithm>

namespace orvo {

ModelProxyHide::ModelProxyHide() = default;

ModelProxyHide::~ModelProxyHide() = default;

void ModelProxyHide::setHidePredicate(const Predicate& predicate)
{
    m_predicate = predicate;
}

void ModelProxyHide::setHideEnabled(bool on)
{
    m_enabled = on ? 1 : 0;
    rebuild();
    notifyChanged();
}

bool ModelProxyHide::rebuild(bool notify)
{
    Model* source = sourceModel();
    if (!source) {
        m_rowMap.clear();
        return false;
    }
    if (!isHidingActive())
        return false;
    m_previousRowMap.swap(m_rowMap);
    m_rowMap.clear();
    const int n = source->rowCount(ModelIndex::invalid());
    for (int row = 0; row < n; ++row)
        if (!m_predicate(*source, row))
            m_rowMap.push_back(row);
    const bool changed = m_rowMap != m_previousRowMap;
    if (changed && notify)
        notifyChanged();
    return changed;
}

void ModelProxyHide::refilter()
{
    rebuild();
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
    // The visible rows ascend, so a binary search finds what a linear one would.
    auto it = std::lower_bound(m_rowMap.begin(), m_rowMap.end(), row);
    return it == m_rowMap.end() || *it != row ? -1 : int(it - m_rowMap.begin());
}

bool ModelProxyHide::isTopLevelInSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    return source && source->parent(index) == ModelIndex::invalid();
}

int ModelProxyHide::rowCount(const ModelIndex& parent) const
{
    // Rows below the top level are the source's, so trees keep their children.
    if (isHidingActive() && sourceModel() && parent == ModelIndex::invalid())
        return int(m_rowMap.size());
    return ModelProxy::rowCount(parent);
}

ModelIndex ModelProxyHide::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source || parent == ModelIndex::invalid())
        return ModelIndex(row, column);
    return source->createIndex(row, column, mapToSource(parent));
}

ModelIndex ModelProxyHide::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isHidingActive() || !isTopLevelInSource(index))
        return index;
    if (index == ModelIndex::invalid())
        return index;
    return source->createIndex(proxyRowToSource(index.row()), index.column(), ModelIndex::invalid());
}

ModelIndex ModelProxyHide::mapFromSource(const ModelIndex& index) const
{
    if (!isHidingActive() || !isTopLevelInSource(index))
        return index;
    if (index.row() < 0)
        return index; // the root and whole columns
    // A hidden cell maps nowhere, not to a whole column.
    const int row = sourceRowToProxy(index.row());
    return row < 0 ? ModelIndex() : ModelIndex(row, index.column());
}

ModelIndex ModelProxyHide::mapFromRoot(const ModelIndex& index) const
{
    if (!sourceModel())
        return ModelIndex();
    return ModelProxy::mapFromRoot(index);
}

ModelSelection ModelProxyHide::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    ModelSelection fromRoot = source->mapSelectionFromRoot(selection);
    if (!isHidingActive())
        return fromRoot;
    ModelSelection out;
    for (const auto& i : fromRoot) {
        ModelIndex m = mapFromSource(i);
        if (m != ModelIndex::invalid())
            out.select(m);
    }
    return out;
}

ModelSelection ModelProxyHide::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (!isHidingActive())
        return source->mapSelectionToRoot(selection);
    ModelSelection inSource;
    for (const auto& i : selection) {
        if (i.row() >= int(m_rowMap.size()))
            continue;
        if (i.row() < 0)
            inSource.select(i);
        else
            inSource.select(ModelIndex(m_rowMap[std::size_t(i.row())], i.column()));
    }
    return source->mapSelectionToRoot(inSource);
}

void ModelProxyHide::emitSourceChanged(Model* newSource)
{
    rebuild();
    ModelProxy::emitSourceChanged(newSource);
}

void ModelProxyHide::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!m_enabled || !sourceModel()) {
        emitRowsInserted(parent, first, last);
        return;
    }
    // Every proxy row after the new ones moves: views start over.
    emitAboutToReset();
    rebuild(false);
    notifyReset();
}

void ModelProxyHide::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!m_enabled || !sourceModel()) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    emitAboutToReset();
    rebuild(false);
    notifyReset();
}

void ModelProxyHide::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    // A changed row may now be hidden or shown.
    rebuild();
    ModelProxy::onSourceChanged(selection, model);
}

void ModelProxyHide::onSourceReset()
{
    // Views re-read on reset, so the rows must already fit the new source.
    rebuild(false);
    ModelProxy::onSourceReset();
}

} // namespace orvo
