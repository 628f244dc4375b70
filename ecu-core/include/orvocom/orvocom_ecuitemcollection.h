#pragma once
// The table in which a definition keeps its items of one kind. It owns them, every item records
// its own position as its index, and names are found through an index rebuilt after changes.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

/// Options of the find-by-name operations; the defaults ignore case and search old names.
struct LookupOptions
{
    bool caseSensitive = false;
    bool searchOldNames = true;
};

class EcuItemCollection
{
public:
    EcuItemCollection() = default;
    EcuItemCollection(const EcuItemCollection&) = delete;
    EcuItemCollection& operator=(const EcuItemCollection&) = delete;

    /// Takes ownership; the item's index becomes the old count.
    KivItem* add(std::unique_ptr<KivItem> item);
    /// A position outside the table appends; the items from the position on are renumbered.
    KivItem* insert(std::unique_ptr<KivItem> item, std::int32_t position);
    void clear();
    /// Clears the target, then adds a clone of each item bound to the definition.
    void assignClones(EcuItemCollection& target, Kiv* kiv) const;
    /// Throws orvo::Exception when the item's recorded index does not point back at it.
    void erase(const KivItem* item);
    /// Removes and hands back the item at the index (null outside the table).
    std::unique_ptr<KivItem> take(std::int32_t index);
    /// An index equal to the count removes nothing; beyond it throws std::out_of_range untouched.
    void removeAt(std::int32_t index);
    /// Every item gets its position as index.
    void reindex();

    std::int32_t count() const { return std::int32_t(m_items.size()); }
    /// Null outside the table.
    KivItem* at(std::int32_t index) const;

    bool isDirty() const { return m_dirty; }
    void setDirty() { m_dirty = true; }
    /// Rebuilds the index first while the table is dirty. With dynamic names the display names
    /// are searched first (in table order); then the names, then (when asked) the old names,
    /// exactly or folded to lower case. Among items of one name the last registered wins.
    KivItem* findByName(const orvo::String& name, const LookupOptions& options = {},
                        bool dynamicNames = false) const;

private:
    void rebuildIndex() const;

    std::vector<std::unique_ptr<KivItem>> m_items;
    mutable bool m_dirty = true;
    struct NameIndex
    {
        std::unordered_map<orvo::String, KivItem*> exact;
        std::unordered_map<orvo::String, KivItem*> folded;
    };
    mutable NameIndex m_names;
    mutable NameIndex m_oldNames;
};

} // namespace orvocom
