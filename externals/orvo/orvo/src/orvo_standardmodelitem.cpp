#include "orvo/orvo_standardmodelitem.h"

namespace orvo {

namespace {
const Variant& emptyVariant()
{
    static const Variant empty;
    return empty;
}
} // namespace

StandardModelItem::StandardModelItem(const String& text, int flags) : m_flags(flags)
{
    m_values[RoleText] = Variant(text);
}

StandardModelItem::StandardModelItem(int flags) : m_flags(flags) {}

StandardModelItem::~StandardModelItem() = default;

bool StandardModelItem::setData(int role, const Variant& value)
{
    m_values[role] = value;
    return true;
}

const Variant& StandardModelItem::data(int role) const
{
    auto it = m_values.find(role);
    return it == m_values.end() ? emptyVariant() : it->second;
}

const StandardModelItem* StandardModelItem::columnItem(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return nullptr;
    return m_columns[std::size_t(column)].get();
}

Variant StandardModelItem::dataAt(int role, int column) const
{
    if (m_columns.empty())
        return column == 0 ? data(role) : Variant();
    const StandardModelItem* item = columnItem(column);
    return item ? item->data(role) : Variant();
}

bool StandardModelItem::setDataAt(int role, int column, const Variant& value)
{
    if (m_columns.empty())
        return column == 0 && setData(role, value);
    StandardModelItem* item = const_cast<StandardModelItem*>(columnItem(column));
    return item && item->setData(role, value);
}

String StandardModelItem::textAt(int role, int column) const
{
    return dataAt(role, column).toString();
}

void StandardModelItem::appendColumnItem(const RCPtr<StandardModelItem>& item)
{
    m_columns.push_back(item);
}

void StandardModelItem::setIcon(const Variant& bitmap)
{
    setData(RoleIcon, bitmap);
}

void StandardModelItem::setChecked(bool checked)
{
    setData(RoleChecked, Variant(checked));
}

bool StandardModelItem::isChecked() const
{
    return data(RoleChecked).toBool();
}

void StandardModelItem::setUserData(const Variant& value)
{
    setData(RoleUserData, value);
}

const Variant& StandardModelItem::userData() const
{
    return data(RoleUserData);
}

int StandardModelItem::columnSpanAt(int column) const
{
    if (m_columns.empty())
        return m_columnSpan;
    const StandardModelItem* item = columnItem(column);
    return item ? item->m_columnSpan : 1;
}

} // namespace orvo
