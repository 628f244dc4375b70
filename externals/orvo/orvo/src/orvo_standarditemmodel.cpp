#include "orvo/orvo_standarditemmodel.h"

#include <utility>

namespace orvo {

StandardModelItemTraits::StandardModelItemTraits()
{
    addColumn(String()).text = [](const RCPtr<StandardModelItem>& item) {
        return item ? item->textAt(StandardModelItem::RoleText, 0) : String();
    };
}

bool StandardModelItemTraits::setData(const RCPtr<StandardModelItem>& item, const ModelIndex& index,
                                      const Variant& value, int role) const
{
    return item && item->setDataAt(role, index.column(), value);
}

StandardItemModel::StandardItemModel() : m_names(1) {}

StandardItemModel::~StandardItemModel() = default;

void StandardItemModel::setColumnNames(const std::vector<String>& names)
{
    m_names = names;
    notifyChanged();
}

void StandardItemModel::setColumnName(const String& name)
{
    if (m_names.empty())
        return;
    m_names.front() = name;
    notifyChanged();
}

void StandardItemModel::setColumnCount(int count)
{
    m_names.resize(std::size_t(std::max(count, 0)));
}

StandardModelItem* StandardItemModel::itemAt(int row) const
{
    return isItemRow(row) ? item(row).get() : nullptr;
}

StandardModelItem* StandardItemModel::itemAt(const ModelIndex& index) const
{
    StandardModelItem* rowItem = itemAt(index.row());
    if (!rowItem || (rowItem->columnItems().empty() && index.column() == 0))
        return rowItem;
    const auto& columns = rowItem->columnItems();
    const int c = index.column();
    return c >= 0 && c < int(columns.size()) ? columns[std::size_t(c)].get() : nullptr;
}

Variant StandardItemModel::iconValueAt(const ModelIndex& index) const
{
    return data(index, StandardModelItem::RoleIcon);
}

String StandardItemModel::text(const ModelIndex& index, int role) const
{
    if (StandardModelItem* i = itemAt(index.row()))
        return i->textAt(role, index.column());
    return String();
}

Variant StandardItemModel::data(const ModelIndex& index, int role) const
{
    if (StandardModelItem* i = itemAt(index.row()))
        return i->dataAt(role, index.column());
    return Variant();
}

int StandardItemModel::columnCount(const ModelIndex&) const
{
    return int(m_names.size());
}

String StandardItemModel::columnName(int column, const ModelIndex&) const
{
    return column >= 0 && column < int(m_names.size()) ? m_names[std::size_t(column)] : String();
}

std::uint32_t StandardItemModel::flags(const ModelIndex& index) const
{
    const StandardModelItem* i = itemAt(index.row());
    return i ? std::uint32_t(i->flags()) : 0u;
}

int StandardItemModel::columnSpan(const ModelIndex& index) const
{
    const StandardModelItem* i = itemAt(index.row());
    return i ? i->columnSpanAt(index.column()) : 1;
}

int StandardItemModel::rowSpan(const ModelIndex& index) const
{
    const StandardModelItem* i = itemAt(index.row());
    return i ? i->rowSpan() : 1;
}

void StandardItemModel::sort(int column, int mode)
{
    if (mode != 1 && mode != 2)
        return;
    auto& items = container();
    std::vector<String> keys;
    keys.reserve(items.size());
    for (const auto& i : items)
        keys.push_back(i ? i->textAt(StandardModelItem::RoleText, column) : String());
    const std::vector<int> order = sortOrder(keys, mode == 2);
    std::deque<RCPtr<StandardModelItem>> sorted;
    for (int from : order)
        sorted.push_back(std::move(items[std::size_t(from)]));
    items = std::move(sorted);
}

bool StandardItemModel::setCell(const ModelIndex& index, const Variant& value, int role)
{
    return isItemRow(index.row()) && traits().setData(item(index.row()), index, value, role);
}

} // namespace orvo
