#pragma once
// The table in which a definition keeps its items of one kind. It owns them, and every item
// records its own position as its index.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class EcuItemCollection
{
public:
    EcuItemCollection() = default;
    EcuItemCollection(const EcuItemCollection&) = delete;
    EcuItemCollection& operator=(const EcuItemCollection&) = delete;

    /// Takes ownership; the item's index becomes its position.
    void add(std::unique_ptr<KivItem> item);
    void clear();
    /// Clears the target, then adds a clone of each item bound to the definition.
    void assignClones(EcuItemCollection& target, Kiv* kiv) const;
    /// Throws orvo::Exception when the item's recorded index does not point back at it.
    void erase(const KivItem* item);
    /// An index equal to the count removes nothing; beyond it throws std::out_of_range untouched.
    void removeAt(std::int32_t index);

    std::int32_t count() const { return std::int32_t(m_items.size()); }
    /// Null outside the table.
    KivItem* at(std::int32_t index) const;

    bool isDirty() const { return m_dirty; }
    void setDirty() { m_dirty = true; }
    /// Rebuilds the by-name index first while the table is dirty, and clears the flag.
    /// Exact name first, then the lower-cased name; then, when asked, the earlier names alike.
    KivItem* findByName(const orvo::String& name, bool searchOldNames = false) const;

private:
    void rebuildIndex() const;

    std::vector<std::unique_ptr<KivItem>> m_items;
    mutable bool m_dirty = true;
    struct NameIndex
    {
        std::unordered_map<orvo::String, KivItem*> exact;
        std::unordered_map<orvo::String, KivItem*> lower;
    };
    mutable NameIndex m_names;
    mutable NameIndex m_oldNames;
};

} // namespace orvocom
