#include "orvo/orvo_modelproxysort.h"

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_enumnames.h"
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

void ModelProxySort::ensureSorted() const
{
    if (m_sorted)
        return;
    m_sorted = true;
    Model* source = sourceModel();
    const int n = source ? std::max(0, source->rowCount(ModelIndex::invalid())) : 0;
    m_rowMap.resize(std::size_t(n));
    std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
    if (n > 1 && isSorting()) {
        const int column = m_column;
        const bool ascending = m_mode == ModelSortMode::Ascending;
        auto before = [&](int a, int b) {
            const int c = source->compare(source->createIndex(a, column, ModelIndex::invalid()),
                                          source->createIndex(b, column, ModelIndex::invalid()));
            return ascending ? c < 0 : c > 0;
        };
        try {
            // Merge sort stays inside the range even when a source's compare is inconsistent.
            std::stable_sort(m_rowMap.begin(), m_rowMap.end(), before);
        } catch (...) {
            // Values that do not order leave the source order.
            std::iota(m_rowMap.begin(), m_rowMap.end(), 0);
        }
    }
    m_inverseMap.assign(std::size_t(n), -1);
    for (int p = 0; p < n; ++p)
        m_inverseMap[std::size_t(m_rowMap[std::size_t(p)])] = p;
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
    return ModelIndex(m_inverseMap[std::size_t(index.row())], index.column());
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
    m_sorted = false;
    notifyReset();
}

void ModelProxySort::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!isSorting()) {
        emitRowsRemoved(parent, first, last);
        return;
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
