#include "orvo/orvo_modelproxyfold.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace orvo {

namespace {
constexpr int RoleTextColour = 15;
constexpr int RoleBackgroundColour = 16;
constexpr int SystemButtonFace = 15;
constexpr int SystemButtonText = 18;

std::uint32_t lightSystemColour(int index)
{
    return index == SystemButtonFace ? 0xF0F0F0u : 0x000000u;
}

ModelProxyFold::SystemColourFunction g_systemColour = &lightSystemColour;
} // namespace

ModelProxyFold::ModelProxyFold() = default;

ModelProxyFold::~ModelProxyFold() = default;

void ModelProxyFold::setSystemColourFunction(SystemColourFunction function) noexcept
{
    g_systemColour = function ? function : &lightSystemColour;
}

String ModelProxyFold::foldKey(const String& text)
{
    const std::size_t end = text.find_first_of(L" 0123456789");
    return end == String::npos ? text : String(text.substr(0, end));
}

void ModelProxyFold::setFoldColumn(int column)
{
    m_foldColumn = column;
    regroup();
    notifyChanged();
}

void ModelProxyFold::setEnabled(bool enabled)
{
    m_enabled = enabled;
    regroup();
    notifyChanged();
}

void ModelProxyFold::regroup()
{
    Model* source = sourceModel();
    if (!source) {
        m_groups.clear();
        m_places.clear();
        return;
    }
    if (!m_enabled)
        return;
    m_groups.clear();
    m_places.clear();
    const int n = source->rowCount(ModelIndex::invalid());
    m_places.resize(std::size_t(std::max(n, 0)));
    std::unordered_map<std::wstring, int> byKey;
    for (int row = 0; row < n; ++row) {
        const String key = foldKey(source->text(source->createIndex(row, m_foldColumn), RoleDisplay));
        auto [it, added] = byKey.try_emplace(key.Lower().ToStdWstring(), int(m_groups.size()));
        if (added)
            m_groups.push_back(ModelFoldGroup{key, {}});
        ModelFoldGroup& group = m_groups[std::size_t(it->second)];
        m_places[std::size_t(row)] = Place{it->second, int(group.rows.size())};
        group.rows.push_back(row);
    }
}

int ModelProxyFold::groupOfChild(const ModelIndex& index)
{
    const auto* fold = dynamic_cast<const ModelDecoratorFoldPrivate*>(index.node());
    return fold ? int(fold->key()) : -1;
}

bool ModelProxyFold::isGroupRow(const ModelIndex& index) const
{
    return folding() && index.node() == nullptr && index.row() >= 0 && index.row() < int(m_groups.size()) &&
           m_groups[std::size_t(index.row())].rows.size() > 1;
}

String ModelProxyFold::text(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    if (!m_enabled)
        return source->text(index, role);
    if (isGroupRow(index))
        return index.column() == m_foldColumn ? m_groups[std::size_t(index.row())].title : String();
    return source->text(mapToSource(index), role);
}

int ModelProxyFold::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    if (!m_enabled)
        return source->rowCount(parent);
    if (parent.row() < 0)
        return int(m_groups.size());
    if (parent.node() != nullptr || parent.row() >= int(m_groups.size()))
        return 0;
    const std::size_t size = m_groups[std::size_t(parent.row())].rows.size();
    return size == 1 ? 0 : int(size);
}

int ModelProxyFold::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 1;
    return source->columnCount(m_enabled ? mapToSource(parent) : parent);
}

String ModelProxyFold::columnName(int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    return source->columnName(column, m_enabled ? mapToSource(parent) : parent);
}

std::uint32_t ModelProxyFold::flags(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    if (!m_enabled)
        return source->flags(index);
    if (isGroupRow(index))
        return 5;
    const ModelIndex mapped = mapToSource(index);
    return mapped.row() < 0 ? 0 : source->flags(mapped);
}

bool ModelProxyFold::cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (!m_enabled)
        return source->cellColour(index, role, colour);
    if (!isGroupRow(index))
        return source->cellColour(mapToSource(index), role, colour);
    if (role == RoleTextColour) {
        colour = g_systemColour(SystemButtonText);
        return true;
    }
    if (role == RoleBackgroundColour) {
        colour = g_systemColour(SystemButtonFace);
        return true;
    }
    return false;
}

bool ModelProxyFold::hasChildren(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (source && !m_enabled)
        return source->hasChildren(index);
    return rowCount(index) > 0;
}

bool ModelProxyFold::isExpandable(const ModelIndex&) const
{
    return true;
}

ModelIndex ModelProxyFold::createIndex(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (source && !m_enabled)
        return source->createIndex(row, column, parent);
    if (parent.row() < 0)
        return ModelIndex(row, column);
    return ModelIndex(row, column, new ModelDecoratorFoldPrivate(std::uintptr_t(parent.row())));
}

ModelIndex ModelProxyFold::parent(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (source && !m_enabled)
        return source->parent(index);
    const int group = groupOfChild(index);
    return group < 0 ? ModelIndex() : ModelIndex(group, -1);
}

int ModelProxyFold::compare(const ModelIndex& a, const ModelIndex& b) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelProxy::compare(a, b);
    if (!m_enabled)
        return source->compare(a, b);
    if (isGroupRow(a) || isGroupRow(b))
        return text(a, RoleDisplay).CmpNoCase(text(b, RoleDisplay));
    return source->compare(mapToSource(a), mapToSource(b));
}

ModelIndex ModelProxyFold::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!m_enabled)
        return index;
    const int group = groupOfChild(index);
    if (group >= 0) {
        if (group >= int(m_groups.size()))
            return ModelIndex();
        const std::vector<int>& rows = m_groups[std::size_t(group)].rows;
        if (index.row() < 0 || index.row() >= int(rows.size()))
            return ModelIndex();
        return source->createIndex(rows[std::size_t(index.row())], index.column(), ModelIndex::invalid());
    }
    if (index.row() < 0 || index.row() >= int(m_groups.size()))
        return ModelIndex();
    const std::vector<int>& rows = m_groups[std::size_t(index.row())].rows;
    if (rows.size() != 1)
        return ModelIndex();
    return source->createIndex(rows.front(), index.column(), ModelIndex::invalid());
}

ModelIndex ModelProxyFold::mapFromSource(const ModelIndex& index) const
{
    if (!sourceModel())
        return ModelIndex();
    if (!m_enabled)
        return index;
    if (index.row() < 0 || index.row() >= int(m_places.size()))
        return ModelIndex();
    const Place place = m_places[std::size_t(index.row())];
    if (place.group < 0 || place.group >= int(m_groups.size()))
        return ModelIndex();
    if (m_groups[std::size_t(place.group)].rows.size() == 1)
        return ModelIndex(place.group, index.column());
    return ModelIndex(place.position, index.column(), new ModelDecoratorFoldPrivate(std::uintptr_t(place.group)));
}

ModelIndex ModelProxyFold::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!m_enabled)
        return source->mapToRoot(index);
    const ModelIndex mapped = mapToSource(index);
    return mapped.row() < 0 ? ModelIndex() : source->mapToRoot(mapped);
}

ModelIndex ModelProxyFold::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    const ModelIndex inSource = source->mapFromRoot(index);
    return m_enabled ? mapFromSource(inSource) : inSource;
}

void ModelProxyFold::emitSourceChanged(Model* newSource)
{
    regroup();
    ModelProxy::emitSourceChanged(newSource);
}

void ModelProxyFold::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    // While folding, the regroup on the source's following change announces everything.
    if (!m_enabled)
        emitRowsInserted(parent, first, last);
}

void ModelProxyFold::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!m_enabled)
        emitRowsRemoved(parent, first, last);
}

void ModelProxyFold::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(mapFromSource(parent), first, last);
}

void ModelProxyFold::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(mapFromSource(parent), first, last);
}

void ModelProxyFold::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    if (!m_enabled) {
        ModelProxy::onSourceChanged(selection, model);
        return;
    }
    regroup();
    notifyChanged();
}

void ModelProxyFold::onSourceReset()
{
    // Listeners re-read on reset, so the groups must already fit the new rows.
    regroup();
    ModelProxy::onSourceReset();
}

} // namespace orvo
