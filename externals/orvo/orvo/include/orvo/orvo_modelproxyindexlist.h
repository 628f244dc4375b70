#pragma once
// A model whose rows are an explicit list of indexes of another model, filled by its owner
// (the completion list of text controls shows its matches this way). It does not listen to
// the source: the owner refills the list when the source changes.

#include <vector>

#include "orvo/orvo_model.h"

namespace orvo {

class ModelProxyIndexList : public Model
{
public:
    ModelProxyIndexList();
    ~ModelProxyIndexList() override;

    /// Clears the list and stores the source.
    void setSource(Model* source);
    const std::vector<ModelIndex>& indexes() const noexcept
    {
        return m_list;
    }
    /// Direct access for the owner; the owner announces what it changes.
    std::vector<ModelIndex>& indexes() noexcept
    {
        return m_list;
    }
    /// Replaces the list between aboutToReset and notifyReset.
    void setIndexes(std::vector<ModelIndex> list);

    Model* sourceModel() const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

private:
    GuardedPtr<Model> m_source;
    std::vector<ModelIndex> m_list;
};

} // namespace orvo
