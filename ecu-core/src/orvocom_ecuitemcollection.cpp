#include "orvocom/orvocom_ecuitemcollection.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <stdexcept>

namespace orvocom {

namespace {

void registerName(std::unordered_map<orvo::String, KivItem*>& exact, std::unordered_map<orvo::String, KivItem*>& folded,
                  const orvo::String& name, KivItem* item)
{
    // A name registered again replaces its item: the later one wins.
    exact[name] = item;
    folded[orvo::ToLower(name)] = item;
}

} // namespace

KivItem* EcuItemCollection::add(std::unique_ptr<KivItem> item)
{
    item->setIndex(count());
    m_items.push_back(std::move(item));
    m_dirty = true;
    return m_items.back().get();
}

KivItem* EcuItemCollection::insert(std::unique_ptr<KivItem> item, std::int32_t position)
{
    if (position < 0 || position >= count())
        return add(std::move(item));
    KivItem* raw = item.get();
    m_items.insert(m_items.begin() + position, std::move(item));
    for (std::int32_t i = position; i < count(); ++i)
        m_items[std::size_t(i)]->setIndex(i);
    m_dirty = true;
    return raw;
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
}

void EcuItemCollection::erase(const KivItem* item)
{
    const std::int32_t index = item ? item->getIndex() : -1;
    if (index < 0 || index >= count() || m_items[std::size_t(index)].get() != item)
        throw orvo::Exception(orvo::translate("EcuItemCollection::erase: Object index was not valid."));
    removeAt(index);
}

std::unique_ptr<KivItem> EcuItemCollection::take(std::int32_t index)
{
    if (index < 0 || index >= count())
        return nullptr;
    std::unique_ptr<KivItem> item = std::move(m_items[std::size_t(index)]);
    m_items.erase(m_items.begin() + index);
    for (std::int32_t i = index; i < count(); ++i)
        m_items[std::size_t(i)]->setIndex(i);
    m_dirty = true;
    item->setIndex(-1);
    return item;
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

void EcuItemCollection::reindex()
{
    for (std::int32_t i = 0; i < count(); ++i)
        m_items[std::size_t(i)]->setIndex(i);
    m_dirty = true;
}

KivItem* EcuItemCollection::at(std::int32_t index) const
{
    return index >= 0 && index < count() ? m_items[std::size_t(index)].get() : nullptr;
}

void EcuItemCollection::rebuildIndex() const
{
    m_names = {};
    m_oldNames = {};
    for (const auto& item : m_items) {
        KivItem* p = item.get();
        const orvo::String name = p->getName();
        if (!name.empty())
            registerName(m_names.exact, m_names.folded, name, p);
        for (const orvo::String& old : p->oldNames())
            if (!old.empty())
                registerName(m_oldNames.exact, m_oldNames.folded, old, p);
    }
}

KivItem* EcuItemCollection::findByName(const orvo::String& name, const LookupOptions& options,
                                       bool dynamicNames) const
{
    if (name.empty())
        return nullptr;
    if (m_dirty) {
        rebuildIndex();
        m_dirty = false;
    }
    if (dynamicNames) {
        for (const auto& item : m_items) {
            const orvo::String shown = item->getDisplayName(nullptr);
            if (options.caseSensitive ? shown == name : shown.CmpNoCase(name) == 0)
                return item.get();
        }
    }
    const orvo::String folded = options.caseSensitive ? orvo::String() : orvo::ToLower(name);
    auto find = [&](const NameIndex& index) -> KivItem* {
        const auto& table = options.caseSensitive ? index.exact : index.folded;
        const auto it = table.find(options.caseSensitive ? name : folded);
        return it == table.end() ? nullptr : it->second;
    };
    if (KivItem* found = find(m_names))
        return found;
    return options.searchOldNames ? find(m_oldNames) : nullptr;
}

} // namespace orvocom
