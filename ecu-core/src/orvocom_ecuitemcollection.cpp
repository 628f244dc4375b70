#include "orvocom/orvocom_ecuitemcollection.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <stdexcept>

namespace orvocom {

void EcuItemCollection::add(std::unique_ptr<KivItem> item)
{
    item->setIndex(count());
    m_items.push_back(std::move(item));
    m_dirty = true;
}

void EcuItemCollection::clear()
{
    m_names = {};
    m_oldNames = {};
    m_items.clear();
    m_dirty = true;
}

void EcuItemCollection::assignClones(EcuItemCollection& target, Kiv* kiv) const
{
    target.clear();
    for (const auto& item : m_items) {
        std::unique_ptr<KivItem> copy(static_cast<KivItem*>(item->clone()));
        copy->setKiv(kiv);
        target.add(std::move(copy));
    }
    target.m_dirty = true;
}

void EcuItemCollection::erase(const KivItem* item)
{
    const std::int32_t index = item ? item->getIndex() : -1;
    if (index < 0 || index >= count() || m_items[std::size_t(index)].get() != item)
        throw orvo::Exception(orvo::translate("EcuItemCollection::erase: Object index was not valid."));
    removeAt(index);
}

void EcuItemCollection::removeAt(std::int32_t index)
{
    if (index < 0 || index > count())
        throw std::out_of_range("EcuItemCollection::removeAt");
    m_dirty = true;
    if (index == count())
        return;
    m_items.erase(m_items.begin() + index);
    for (std::int32_t i = index; i < count(); ++i)
        m_items[std::size_t(i)]->setIndex(i);
}

KivItem* EcuItemCollection::at(std::int32_t index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)].get() : nullptr;
}

void EcuItemCollection::rebuildIndex() const
{
    m_names = {};
    m_oldNames = {};
    // The first item of a name wins, as a search in table order would find it.
    for (const auto& item : m_items) {
        const orvo::String name = item->getName();
        m_names.exact.try_emplace(name, item.get());
        m_names.lower.try_emplace(orvo::ToLower(name), item.get());
        for (std::int32_t i = 0; i < item->getOldNameCount(); ++i) {
            const orvo::String old = item->getOldName(i);
            m_oldNames.exact.try_emplace(old, item.get());
            m_oldNames.lower.try_emplace(orvo::ToLower(old), item.get());
        }
    }
}

KivItem* EcuItemCollection::findByName(const orvo::String& name, bool searchOldNames) const
{
    if (m_dirty) {
        rebuildIndex();
        m_dirty = false;
    }
    const orvo::String lower = orvo::ToLower(name);
    auto find = [&](const NameIndex& index) -> KivItem* {
        if (auto it = index.exact.find(name); it != index.exact.end())
            return it->second;
        if (auto it = index.lower.find(lower); it != index.lower.end())
            return it->second;
        return nullptr;
    };
    KivItem* found = find(m_names);
    if (!found && searchOldNames)
        found = find(m_oldNames);
    return found;
}

} // namespace orvocom
