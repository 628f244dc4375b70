#pragma once
// A model that presents another model (its source) through an index mapping. A proxy never
// owns its source: it sees it disappear through a guarded pointer.

#include "orvo/orvo_model.h"

namespace orvo {

class ModelProxy : public Model
{
public:
    ModelProxy() = default;
    ~ModelProxy() override;

    Model* sourceModel() const override;
    ModelIndex mapToSource(const ModelIndex& index) const override = 0;
    ModelIndex mapFromSource(const ModelIndex& index) const override = 0;

    virtual void onSourceRowsInserted(const ModelIndex& parent, int first, int last);
    virtual void onSourceRowsRemoved(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsInserted(const ModelIndex& parent, int first, int last);
    virtual void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last);
    virtual void setSourceModel(Model* source);
    virtual void onSourceAboutToReset();
    virtual void onSourceReset();
    virtual void onSourceChanged(const ModelSelection& selection, const Model* model);

private:
    void disconnectFrom(Model* source);

    GuardedPtr<Model> m_source;
};

} // namespace orvo
