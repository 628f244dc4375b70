#include "orvo/orvo_modelproxysort.h"

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_modelsortkeys.h"
#include "orvo/orvo_settingsproperties.h"

#include <algorithm>
#include <numeric>

namespace orvo {

void describeEnumNames(EnumNames<ModelSortMode>& names, ModelSortMode)
{
    names.setDefault(ModelSortMode::None);
    names.add(L"None", ModelSortMode::None);
    names.add(L"Ascending", ModelSortMode::Ascending);
    names.add(L"Descending", ModelSortMode::Descending);
}

String sortModeName(ModelSortMode mode)
{
    switch (mode) {
    case ModelSortMode::Ascending:
        return String("Ascending");
    case ModelSortMode::Descending:
        return String("Descending");
    default:
        return String("None");
    }
}

ModelSortMode sortModeFromName(const String& name)
{
    if (name.CmpNoCase("Ascending") == 0)
        return ModelSortMode::Ascending;
    if (name.CmpNoCase("Descending") == 0)
        return ModelSortMode::Descending;
    return ModelSortMode::None;
}

ModelProxySort::ModelProxySort() = default;

ModelProxySort::~ModelProxySort() = default;

void ModelProxySort::setSort(int column, ModelSortMode mode)
{
    const bool differs = column != m_column || mode != m_mode;
    m_column = column;
    m_mode = mode;
    m_sorted = false;
    if (differs)
        sortChanged.emit(column, mode);
    notifyChanged();
}

namespace {
// Edits of more rows than this in one change re-sort the whole map.
constexpr std::size_t MaxIncrementalRows = 32;
// Single-row moves remembered before the inverse map is rebuilt in one pass.
constexpr std::size_t MaxPendingMoves = 256;
} // namespace

bool ModelProxySort::before(Model& source, int a, int b) const
{
    const int c = source.compare(source.createIndex(a, m_column, ModelIndex::invalid()),
                                 source.createIndex(b, m_column, ModelIndex::invalid()));
    return m_mode == ModelSortMode::Ascending ? c < 0 : c > 0;
}

void ModelProxySort::ensureSorted() const
{
    if (m_sorted)
        return;
    m_sorted = true;
    Model* source = sourceModel();
    const int n = source ? std::max(0, source->rowCount(ModelIndex::invalid())) : 0;
    // The previous order is the starting point, so equal keys keep the order they were shown in.
    if (n == 0) {
        m_rowMap.clear();
    } else if (n > int(m_rowMap.size())) {
        const int old = int(m_rowMap.size());
        m_rowMap.resize(std::size_t(n));
        std::iota(m_rowMap.begin() + old, m_rowMap.end(), old);
    } else if (n < int(m_rowMap.size())) {
        m_rowMap.erase(std::remove_if(m_rowMap.begin(), m_rowMap.end(), [n](int row) { return row >= n; }),
                       m_rowMap.end());
    }
    if (n > 1 && isSorting()) {
        try {
            const int column = m_column;
            const bool ascending = m_mode == ModelSortMode::Ascending;
            // Sources of the default rule give each row's key once; others are asked per pair.
            // Merge sort stays inside the range even when a source's compare is inconsistent.
            // The reverse maps are rebuilt below: their room holds the keys meanwhile.
            if (!sortRowsByKeys(*source, column, ascending, m_rowMap, m_inverseMap, m_movedAt))
                std::stable_sort(m_rowMap.begin(), m_rowMap.end(), [source, column, ascending](int a, int b) {
                    const int c = source->compare(source->createIndex(a, column, ModelIndex::invalid()),
                                                  source->createIndex(b, column, ModelIndex::invalid()));
                    return ascending ? c < 0 : c > 0;
                });
        } catch (...) {
            // Values that do not order leave the source order.
            std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
        }
    }
    refreshInverse();
}

void ModelProxySort::refreshInverse() const
{
    const std::size_t n = m_rowMap.size();
    m_inverseMap.assign(n, -1);
    for (std::size_t p = 0; p < n; ++p)
        m_inverseMap[std::size_t(m_rowMap[p])] = int(p);
    m_movedAt.assign(n, -1);
    m_moves.clear();
}

int ModelProxySort::proxyRowOf(int sourceRow) const
{
    // The inverse entry was right when the row was last placed; the moves since then shift it.
    int position = m_inverseMap[std::size_t(sourceRow)];
    for (std::size_t i = std::size_t(m_movedAt[std::size_t(sourceRow)] + 1); i < m_moves.size(); ++i) {
        const auto [from, to] = m_moves[i];
        if (from < to && position > from && position <= to)
            --position;
        else if (to < from && position >= to && position < from)
            ++position;
    }
    return position;
}

bool ModelProxySort::resortChangedRows(const ModelSelection& selection)
{
    Model* source = sourceModel();
    if (!m_sorted || !source || !isSorting() || selection.empty() || selection.size() > MaxIncrementalRows)
        return false;
    const int n = int(m_rowMap.size());
    if (source->rowCount(ModelIndex::invalid()) != n)
        return false;
    std::vector<int> rows;
    for (const ModelIndex& i : selection) {
        if (i.row() < 0 || i.row() >= n || source->parent(i).row() >= 0)
            return false;
        if (std::find(rows.begin(), rows.end(), i.row()) == rows.end())
            rows.push_back(i.row());
    }
    try {
        if (rows.size() == 1) {
            moveChangedRow(*source, rows.front());
            return true;
        }
        // A stable sort of the previous map orders by key, then by previous position; the
        // other rows are in that order already, so each changed row only moves to its place.
        if (!m_moves.empty())
            refreshInverse();
        auto precedes = [&](int a, int b) {
            if (before(*source, a, b))
                return true;
            return !before(*source, b, a) && m_inverseMap[std::size_t(a)] < m_inverseMap[std::size_t(b)];
        };
        std::vector<int> oldPositions;
        for (int row : rows)
            oldPositions.push_back(m_inverseMap[std::size_t(row)]);
        std::sort(oldPositions.begin(), oldPositions.end());
        for (auto it = oldPositions.rbegin(); it != oldPositions.rend(); ++it)
            m_rowMap.erase(m_rowMap.begin() + *it);
        int low = oldPositions.front();
        int high = oldPositions.back();
        for (int row : rows) {
            const auto at = std::lower_bound(m_rowMap.begin(), m_rowMap.end(), row, precedes);
            const int p = int(at - m_rowMap.begin());
            m_rowMap.insert(at, row);
            low = std::min(low, p);
            high = std::max(high, p);
        }
        // Later insertions in front of an earlier one moved it on by at most one place each.
        high = std::min(n - 1, high + int(rows.size()));
        for (int p = low; p <= high; ++p)
            m_inverseMap[std::size_t(m_rowMap[std::size_t(p)])] = p;
    } catch (...) {
        // Values that do not order: start again from the source order on the next mapping.
        m_rowMap.clear();
        m_sorted = false;
    }
    return true;
}

void ModelProxySort::moveChangedRow(Model& source, int row)
{
    // Both sides of the row's old place are in order, so each is searched on its own: rows
    // with an equal key stay on the side they were on. Only the rows in between move.
    const auto begin = m_rowMap.begin();
    const auto old = begin + proxyRowOf(row);
    auto to = old;
    if (old != begin && before(source, row, *(old - 1))) {
        to = std::lower_bound(begin, old, row, [&](int e, int x) { return !before(source, x, e); });
        std::rotate(to, old, old + 1);
    } else if (old + 1 != m_rowMap.end() && before(source, *(old + 1), row)) {
        const auto last = std::lower_bound(old + 1, m_rowMap.end(), row, [&](int e, int x) { return before(source, e, x); });
        std::rotate(old, old + 1, last);
        to = last - 1;
    }
    if (to == old)
        return;
    m_inverseMap[std::size_t(row)] = int(to - begin);
    m_movedAt[std::size_t(row)] = int(m_moves.size());
    m_moves.emplace_back(int(old - begin), int(to - begin));
    if (m_moves.size() >= MaxPendingMoves)
        refreshInverse();
}

int ModelProxySort::rowCount(const ModelIndex& parent) const
{
    if (!isSorting() || !sourceModel())
        return ModelProxy::rowCount(parent);
    if (parent.row() >= 0)
        return 0;
    ensureSorted();
    return int(m_rowMap.size());
}

ModelIndex ModelProxySort::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (isSorting())
        return parent.row() < 0 ? ModelIndex(row, column) : ModelIndex();
    return source ? source->createIndex(row, column, parent) : ModelIndex();
}

ModelIndex ModelProxySort::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isSorting() || index.row() < 0)
        return index;
    ensureSorted();
    const int row = index.row() < int(m_rowMap.size()) ? m_rowMap[std::size_t(index.row())] : -1;
    return source->createIndex(row, index.column(), ModelIndex::invalid());
}

ModelIndex ModelProxySort::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!isSorting() || index.row() < 0)
        return index;
    if (!source || source->parent(index).row() >= 0)
        return ModelIndex();
    ensureSorted();
    if (index.row() >= int(m_inverseMap.size()))
        return ModelIndex();
    return ModelIndex(proxyRowOf(index.row()), index.column());
}

void ModelProxySort::emitSourceChanged(Model* newSource)
{
    m_sorted = false;
    ModelProxy::emitSourceChanged(newSource);
}

void ModelProxySort::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!isSorting()) {
        emitRowsInserted(parent, first, last);
        return;
    }
    // Renumbered, so that rows with equal keys keep their shown order; the new rows go last
    // and the re-sort puts them after their equals.
    Model* source = sourceModel();
    const int count = last - first + 1;
    const int size = int(m_rowMap.size());
    if (source && parent.row() < 0 && count > 0 && first >= 0 && first <= size &&
        source->rowCount(ModelIndex::invalid()) == size + count) {
        for (int& row : m_rowMap)
            if (row >= first)
                row += count;
        for (int row = first; row <= last; ++row)
            m_rowMap.push_back(row);
    }
    m_sorted = false;
    notifyReset();
}

void ModelProxySort::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!isSorting()) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    Model* source = sourceModel();
    const int count = last - first + 1;
    const int size = int(m_rowMap.size());
    if (source && parent.row() < 0 && count > 0 && first >= 0 && last < size &&
        source->rowCount(ModelIndex::invalid()) == size - count) {
        m_rowMap.erase(std::remove_if(m_rowMap.begin(), m_rowMap.end(),
                                      [&](int row) { return row >= first && row <= last; }),
                       m_rowMap.end());
        for (int& row : m_rowMap)
            if (row > last)
                row -= count;
    }
    m_sorted = false;
    notifyReset();
}

void ModelProxySort::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void ModelProxySort::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

void ModelProxySort::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    if (!resortChangedRows(selection))
        m_sorted = false;
    ModelProxy::onSourceChanged(selection, model);
}

void ModelProxySort::onSourceReset()
{
    m_sorted = false;
    ModelProxy::onSourceReset();
}

std::shared_ptr<SettingsPropertyLambda> ModelProxySort::stateSetting(const String& key)
{
    GuardedPtr<ModelProxySort> self(this);
    auto getter = [self]() -> Variant {
        ModelProxySort* proxy = self.get();
        if (!proxy)
            return Variant(String());
        try {
            ArchiveXml ar(Archive::Save);
            {
                ArchiveElementScope sorting(ar, L"sorting");
                int column = proxy->m_column;
                String mode = sortModeName(proxy->m_mode);
                serializeChild(ar, String("col"), column);
                serializeChild(ar, String("mode"), mode);
            }
            String text;
            ar.writeToString(text, false);
            return Variant(text);
        } catch (...) {
            return Variant(String());
        }
    };
    auto setter = [self](const Variant& value) {
        ModelProxySort* proxy = self.get();
        if (!proxy)
            return;
        try {
            ArchiveXml ar(Archive::Load);
            ar.readFromString(value.toString());
            int column = proxy->m_column;
            String mode = sortModeName(proxy->m_mode);
            {
                ArchiveElementScope sorting(ar, L"sorting");
                if (!sorting.isOpen())
                    return;
                serializeChild(ar, String("col"), column);
                serializeChild(ar, String("mode"), mode);
            }
            const ModelSortMode newMode = sortModeFromName(mode);
            if (column != proxy->m_column || newMode != proxy->m_mode) {
                proxy->m_column = column;
                proxy->m_mode = newMode;
                proxy->m_sorted = false;
                proxy->notifyChanged();
            }
        } catch (...) {
            // A damaged stored state keeps the current sorting.
        }
    };
    return std::make_shared<SettingsPropertyLambda>(key, getter, setter);
}

} // namespace orvo
