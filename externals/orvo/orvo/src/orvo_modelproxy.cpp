#include "orvo/orvo_modelproxy.h"

namespace orvo {

ModelProxy::~ModelProxy() = default;

Model* ModelProxy::sourceModel() const
{
    return m_source.get();
}

void ModelProxy::disconnectFrom(Model* source)
{
    source->changed.disconnect(this);
    source->rowsInserted.disconnect(this);
    source->rowsRemoved.disconnect(this);
    source->columnsInserted.disconnect(this);
    source->columnsRemoved.disconnect(this);
    source->aboutToReset.disconnect(this);
    source->reset.disconnect(this);
}

void ModelProxy::setSourceModel(Model* source)
{
    if (Model* old = m_source.get())
        disconnectFrom(old);
    m_source = source;
    if (source) {
        source->changed.connect(this, &ModelProxy::onSourceChanged);
        source->rowsInserted.connect(this, &ModelProxy::onSourceRowsInserted);
        source->rowsRemoved.connect(this, &ModelProxy::onSourceRowsRemoved);
        source->columnsInserted.connect(this, &ModelProxy::onSourceColumnsInserted);
        source->columnsRemoved.connect(this, &ModelProxy::onSourceColumnsRemoved);
        source->aboutToReset.connect(this, &ModelProxy::onSourceAboutToReset);
        source->reset.connect(this, &ModelProxy::onSourceReset);
    }
    emitSourceChanged(source);
    notifyChanged();
}

void ModelProxy::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    Model* s = m_source.get();
    if (!s || first != last)
        return;
    const ModelIndex mapped = mapFromSource(s->createIndex(first, -1, parent));
    if (mapped.row() >= 0)
        emitRowsInserted(mapFromSource(parent), mapped.row(), mapped.row());
}

void ModelProxy::onSourceRowsRemoved(const ModelIndex&, int, int)
{
}

void ModelProxy::onSourceColumnsInserted(const ModelIndex&, int, int)
{
}

void ModelProxy::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
}

void ModelProxy::onSourceAboutToReset()
{
    aboutToReset.emit();
}

void ModelProxy::onSourceReset()
{
    notifyReset();
}

void ModelProxy::onSourceChanged(const ModelSelection& selection, const Model*)
{
    if (selection.empty()) {
        notifyChanged();
        return;
    }
    const ModelSelection mapped = mapSelectionFromSource(selection);
    if (!mapped.empty())
        notifyChanged(mapped);
}

} // namespace orvo
