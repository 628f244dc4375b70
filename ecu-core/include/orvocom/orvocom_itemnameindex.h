#pragma once
// The name index of one item table of a definition: hash tables of the items' names and old
// names, exact and folded to lower case, and the list of indexed items for definitions whose
// names follow option values. Built by registering every item; rebuilt by its table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvocom {

class Kiv;
class MetaObject;
struct LookupOptions;

/// 1024 buckets of singly linked nodes, chosen by the low ten bits of the xxHash32 of the name.
class NameHashTable
{
public:
    static constexpr std::size_t BucketCount = 1024;

    NameHashTable();
    NameHashTable(const NameHashTable&) = delete;
    NameHashTable& operator=(const NameHashTable&) = delete;
    ~NameHashTable();

    /// A name already present (byte for byte) gets the new object; otherwise a node is added
    /// at the head of its bucket.
    void insert(const std::string& name, MetaObject* object);
    /// Null for an empty name or one not present.
    MetaObject* lookup(const std::string& name) const;
    void clear();
    std::size_t size() const { return m_count; }
    static std::size_t bucketOf(const std::string& name);

private:
    struct Node
    {
        std::string name;
        MetaObject* object;
        std::unique_ptr<Node> next;
    };

    std::vector<std::unique_ptr<Node>> m_buckets;
    std::size_t m_count = 0;
};

class ItemNameIndex
{
public:
    /// Appends an item with an index to the indexed items and enters its name and old names.
    void registerItem(MetaObject* object);
    /// With dynamic names the display names of the indexed items first (in order); then the
    /// names, exact or folded; then, when asked, the old names.
    MetaObject* findByName(const orvo::String& name, const LookupOptions& options) const;
    void clear();

    const std::vector<MetaObject*>& indexedObjects() const { return m_objects; }
    Kiv* definition() const { return m_kiv; }
    /// The keys the tables hold: the name as UTF-8, and the same folded to lower case first.
    static std::string exactKey(const orvo::String& name);
    static std::string foldedKey(const orvo::String& name);

private:
    std::vector<MetaObject*> m_objects;
    NameHashTable m_names;
    NameHashTable m_foldedNames;
    NameHashTable m_oldNames;
    NameHashTable m_foldedOldNames;
    Kiv* m_kiv = nullptr;
};

} // namespace orvocom
