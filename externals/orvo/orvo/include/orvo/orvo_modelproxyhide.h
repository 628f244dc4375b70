#pragma once
// A proxy that hides the top-level source rows a predicate picks. Rows below the top level
// pass unchanged.

#include <cstdint>
#include <deque>
#include <functional>

#include "orvo/orvo_modelproxy.h"

namespace orvo {

class ModelProxyHide : public ModelProxy
{
public:
    /// True for a source row that is to be hidden.
    using Predicate = std::function<bool(const Model& source, int row)>;

    ModelProxyHide();
    ~ModelProxyHide() override;

    /// Does not refilter by itself.
    void setPredicate(const Predicate& predicate);
    bool isSwitchedOn() const noexcept
    {
        return m_switchedOn != 0;
    }
    /// Refilters, then notifyChanged().
    void setSwitchedOn(bool on);
    /// Switched on and holding a predicate.
    bool isHidingActive() const noexcept
    {
        return m_switchedOn != 0 && bool(m_predicate);
    }
    /// Rebuilds the row map; notifyChanged() when it changed.
    void refilter();

    /// -1 when the row is negative or beyond the row map.
    int proxyRowToSource(int row) const noexcept;
    /// Negative rows unchanged; -1 for a hidden row.
    int sourceRowToProxy(int row) const noexcept;
    const std::deque<std::int32_t>& rowMap() const noexcept
    {
        return m_rowMap;
    }

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    void emitSourceChanged(Model* newSource) override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;
    void onSourceReset() override;

private:
    /// True when the row map changed.
    bool rebuild();

    std::uint8_t m_switchedOn = 1;
    Predicate m_predicate;
    std::deque<std::int32_t> m_rowMap;
    std::deque<std::int32_t> m_previousRowMap;
};

} // namespace orvo
