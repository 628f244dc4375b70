#pragma once
// A proxy that shows the source's top-level rows ordered by one column. While it does not sort
// it passes everything through; while it sorts only the top level shows.

#include <memory>
#include <utility>
#include <vector>

#include "orvo/orvo_modelproxy.h"

namespace orvo {

enum class ModelSortMode : int { None = 0, Ascending = 1, Descending = 2 };

/// "None", "Ascending" or "Descending".
String sortModeName(ModelSortMode mode);
/// Without regard to case; anything else reads as None.
ModelSortMode sortModeFromName(const String& name);

template <class E>
class EnumNames;
/// "None", "Ascending", "Descending"; unknown names read as None.
void describeEnumNames(EnumNames<ModelSortMode>& names, ModelSortMode);

class SettingsPropertyLambda;

class ModelProxySort : public ModelProxy
{
public:
    ModelProxySort();
    ~ModelProxySort() override;

    int sortColumn() const noexcept
    {
        return m_column;
    }
    ModelSortMode sortMode() const noexcept
    {
        return m_mode;
    }
    /// Column -1 or mode None: no sorting.
    bool isSorting() const noexcept
    {
        return m_column >= 0 && m_mode != ModelSortMode::None;
    }
    /// Re-sorts lazily and calls notifyChanged(); announces on sortChanged when either differs.
    void setSort(int column, ModelSortMode mode);
    /// A setting that keeps the sort column and mode as the text of an XML element "sorting".
    std::shared_ptr<SettingsPropertyLambda> stateSetting(const String& key);
    void setSortColumn(int column)
    {
        setSort(column, m_mode);
    }
    void setSortMode(ModelSortMode mode)
    {
        setSort(m_column, mode);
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

    Signal<int, ModelSortMode> sortChanged;

private:
    void ensureSorted() const;
    bool before(Model& source, int a, int b) const;
    /// Moves the rows a change names to their new places; false when the map must be rebuilt.
    bool resortChangedRows(const ModelSelection& selection);
    void moveChangedRow(Model& source, int row);
    int proxyRowOf(int sourceRow) const;
    void refreshInverse() const;

    int m_column = -1;
    ModelSortMode m_mode = ModelSortMode::None;
    mutable bool m_sorted = false;
    mutable std::vector<int> m_rowMap;     // proxy row -> source row
    mutable std::vector<int> m_inverseMap; // source row -> proxy row when last placed
    mutable std::vector<int> m_movedAt;    // source row -> its entry in m_moves, or -1
    mutable std::vector<std::pair<int, int>> m_moves; // single-row moves, from and to
};

} // namespace orvo
