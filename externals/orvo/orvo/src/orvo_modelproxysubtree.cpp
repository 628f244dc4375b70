#include "orvo/orvo_modelproxysubtree.h"

namespace orvo {

ModelProxySubTree::ModelProxySubTree() = default;

ModelProxySubTree::~ModelProxySubTree() = default;

void ModelProxySubTree::setSubtreeRoot(const ModelIndex& sourceIndex)
{
    // Announced as rows: listeners keep their state below the invisible root consistent.
    const int before = rowCount(ModelIndex());
    if (before > 0)
        emitRowsRemoved(ModelIndex(), 0, before - 1);
    m_subtreeRoot = sourceIndex;
    const int after = rowCount(ModelIndex());
    if (after > 0)
        emitRowsInserted(ModelIndex(), 0, after - 1);
    notifyChanged();
}

bool ModelProxySubTree::isSubtreeRoot(const ModelIndex& index) const
{
    if (m_subtreeRoot.row() < 0 || index.row() < 0)
        return m_subtreeRoot.row() < 0 && index.row() < 0;
    ModelIndex sameColumn = index;
    sameColumn.setColumn(m_subtreeRoot.column());
    return sameColumn == m_subtreeRoot;
}

ModelIndex ModelProxySubTree::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex(row, column);
    return source->createIndex(row, column, parent.row() < 0 ? m_subtreeRoot : parent);
}

ModelIndex ModelProxySubTree::parent(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (m_subtreeRoot.row() < 0)
        return source->parent(index);
    if (isSubtreeRoot(index))
        return ModelIndex();
    const ModelIndex p = source->parent(index);
    if (isSubtreeRoot(p))
        return ModelIndex();
    for (ModelIndex up = p; up.row() >= 0; up = source->parent(up))
        if (isSubtreeRoot(up))
            return p;
    return ModelIndex(); // outside the subtree
}

ModelIndex ModelProxySubTree::mapToSource(const ModelIndex& index) const
{
    if (index.row() < 0)
        return m_subtreeRoot;
    Model* source = sourceModel();
    if (!source || (index.node() && index.ownsReference()))
        return index;
    return source->createIndex(index.row(), index.column(), m_subtreeRoot);
}

ModelIndex ModelProxySubTree::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    if (isSubtreeRoot(index))
        return ModelIndex();
    if (isSubtreeRoot(source->parent(index)))
        return index;
    return parent(index).row() < 0 ? ModelIndex() : index;
}

ModelIndex ModelProxySubTree::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    return source ? source->mapToRoot(mapToSource(index)) : index;
}

ModelIndex ModelProxySubTree::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    return source ? mapFromSource(source->mapFromRoot(index)) : index;
}

bool ModelProxySubTree::announcedParent(const ModelIndex& sourceParent, ModelIndex& parent) const
{
    if (isSubtreeRoot(sourceParent)) {
        parent = ModelIndex();
        return true;
    }
    // Rows below any other parent concern this proxy only when that parent lies inside the subtree.
    if (!sourceModel() || mapFromSource(sourceParent).row() < 0)
        return false;
    parent = sourceParent;
    return true;
}

void ModelProxySubTree::onSourceRowsInserted(const ModelIndex& sourceParent, int first, int last)
{
    ModelIndex parent;
    if (announcedParent(sourceParent, parent))
        emitRowsInserted(parent, first, last);
}

void ModelProxySubTree::onSourceRowsRemoved(const ModelIndex& sourceParent, int first, int last)
{
    ModelIndex parent;
    if (announcedParent(sourceParent, parent))
        emitRowsRemoved(parent, first, last);
}

void ModelProxySubTree::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(mapFromSource(parent), first, last);
}

void ModelProxySubTree::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(mapFromSource(parent), first, last);
}

} // namespace orvo
