#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

int KivItem::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<KivItem>*>(&visitor))
        return target->visit(*this);
    return MetaObject::accept(visitor);
}

orvo::String KivItem::getOldName(std::int32_t i) const
{
    return i >= 0 && std::size_t(i) < m_oldNames.size() ? m_oldNames[std::size_t(i)] : orvo::String();
}

orvo::String KivItem::getAttribute(const orvo::String& key) const
{
    const auto it = m_attributes.find(key);
    return it == m_attributes.end() ? orvo::String() : it->second;
}

} // namespace orvocom
