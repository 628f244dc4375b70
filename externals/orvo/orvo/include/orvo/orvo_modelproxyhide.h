#pragma once
// A proxy that hides the top-level source rows a predicate picks. While switched off, or
// without a predicate, it passes everything through.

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
    void setHidePredicate(const Predicate& predicate);
    void setPredicate(const Predicate& predicate)
    {
        setHidePredicate(predicate);
    }
    bool isHideEnabled() const noexcept
    {
        return m_enabled != 0;
    }
    bool isSwitchedOn() const noexcept
    {
        return isHideEnabled();
    }
    /// Refilters, then notifyChanged().
    void setHideEnabled(bool on);
    void setSwitchedOn(bool on)
    {
        setHideEnabled(on);
    }
    /// Enabled and holding a predicate.
    bool isHidingActive() const noexcept
    {
        return m_enabled != 0 && bool(m_predicate);
    }
    /// Rebuilds the visible rows; notifyChanged() when they changed.
    void refilter();

    /// -1 when the row is negative or beyond the visible rows.
    int proxyRowToSource(int row) const noexcept;
    /// Negative rows unchanged; -1 for a hidden row.
    int sourceRowToProxy(int row) const noexcept;
    /// The source rows shown, ascending.
    const std::deque<std::int32_t>& rowMap() const noexcept
    {
        return m_rowMap;
    }

    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    void emitSourceChanged(Model* newSource) override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, const Model* model) override;
    void onSourceReset() override;

private:
    /// True when the visible rows changed; then notifyChanged() when asked to.
    bool rebuild(bool notify = true);
    bool isTopLevelInSource(const ModelIndex& index) const;

    std::uint8_t m_enabled = 1;
    Predicate m_predicate;
    std::deque<std::int32_t> m_rowMap;
    std::deque<std::int32_t> m_previousRowMap;
};

} // namespace orvo
