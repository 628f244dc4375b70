#include "orvocom/orvocom_itemnameindex.h"

#include "orvo/orvo_xxhash.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

NameHashTable::NameHashTable() : m_buckets(BucketCount)
{
}

NameHashTable::~NameHashTable()
{
    clear();
}

std::size_t NameHashTable::bucketOf(const std::string& name)
{
    return orvo::xxHash32(name.data(), name.size(), 0) & 0x3FF;
}

void NameHashTable::insert(const std::string& name, MetaObject* object)
{
    std::unique_ptr<Node>& head = m_buckets[bucketOf(name)];
    for (Node* n = head.get(); n; n = n->next.get()) {
        if (n->name == name) {
            n->object = object;
            return;
        }
    }
    head = std::make_unique<Node>(Node{name, object, std::move(head)});
    ++m_count;
}

MetaObject* NameHashTable::lookup(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (const Node* n = m_buckets[bucketOf(name)].get(); n; n = n->next.get())
        if (n->name == name)
            return n->object;
    return nullptr;
}

void NameHashTable::clear()
{
    for (std::unique_ptr<Node>& head : m_buckets) {
        // Unlinked one node at a time, so that a long bucket does not recurse in destruction.
        while (head)
            head = std::move(head->next);
    }
    m_count = 0;
}

std::string ItemNameIndex::exactKey(const orvo::String& name)
{
    return orvo::ToUtf8(name);
}

std::string ItemNameIndex::foldedKey(const orvo::String& name)
{
    return orvo::ToUtf8(orvo::ToLower(name));
}

void ItemNameIndex::registerItem(MetaObject* object)
{
    if (!object)
        return;
    if (!m_kiv)
        m_kiv = object->getKiv();
    if (object->getIndex() >= 0)
        m_objects.push_back(object);
    const orvo::String name = object->getName(nullptr);
    m_names.insert(exactKey(name), object);
    m_foldedNames.insert(foldedKey(name), object);
    for (std::int32_t i = 0; i < object->getOldNameCount(); ++i) {
        const orvo::String old = object->getOldName(i);
        m_oldNames.insert(exactKey(old), object);
        m_foldedOldNames.insert(foldedKey(old), object);
    }
}

MetaObject* ItemNameIndex::findByName(const orvo::String& name, const LookupOptions& options) const
{
    if (name.empty())
        return nullptr;
    if (m_kiv && m_kiv->dynamicNamesEnabled()) {
        for (MetaObject* object : m_objects) {
            const orvo::String shown = object->getDisplayName(nullptr);
            if (options.caseSensitive ? shown == name : shown.CmpNoCase(name) == 0)
                return object;
        }
    }
    const std::string key = options.caseSensitive ? exactKey(name) : foldedKey(name);
    if (MetaObject* found = (options.caseSensitive ? m_names : m_foldedNames).lookup(key))
        return found;
    if (!options.searchOldNames)
        return nullptr;
    return (options.caseSensitive ? m_oldNames : m_foldedOldNames).lookup(key);
}

void ItemNameIndex::clear()
{
    m_objects.clear();
    m_names.clear();
    m_foldedNames.clear();
    m_oldNames.clear();
    m_foldedOldNames.clear();
    m_kiv = nullptr;
}

} // namespace orvocom
