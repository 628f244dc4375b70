#include "orvo/orvo_enumerationitemlist.h"

#include <algorithm>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_filesystem.h"

namespace orvo {

void EnumerationItemList::add(const EnumerationItem& item)
{
    m_items.push_back(item);
}

void EnumerationItemList::clear()
{
    m_items.clear();
    m_lookup.clear();
}

void EnumerationItemList::rebuildLookup()
{
    m_lookup = m_items;
    std::stable_sort(m_lookup.begin(), m_lookup.end(),
                     [](const EnumerationItem& a, const EnumerationItem& b) { return a.priority < b.priority; });
}

String EnumerationItemList::text(std::uint64_t value) const
{
    const std::uint64_t tested = m_mask ? (value & m_mask) : value;
    for (const auto& item : m_lookup) {
        const bool match = m_matchOnValue ? tested == item.value : (tested & item.value) == item.value;
        if (match)
            return item.text;
    }
    return String();
}

void EnumerationItem::serialize(Archive& ar)
{
    serializeAttribute(ar, String("priority"), priority);
    serializeAttribute(ar, String("mask"), value);
    serializeAttribute(ar, String("string"), text);
}

void EnumerationItemList::serialize(Archive& ar)
{
    serializeAttribute(ar, String("match_on_value"), m_matchOnValue);
    serializeAttribute(ar, String("mask"), m_mask);
    {
        ArchiveElementScope scope(ar, String("items"));
        if (scope.isOpen())
            serializeValue(ar, m_items);
    }
    if (ar.isLoading())
        rebuildLookup();
}

bool isLocalDrive(const String& path)
{
    // A relative path counts for the drive it resolves to, as the full path would.
    const String full = AbsolutePath(path);
    const unsigned t = GetDriveType(full.empty() ? path : full);
    return t == 2 || t == 3 || t == 6;
}

} // namespace orvo
