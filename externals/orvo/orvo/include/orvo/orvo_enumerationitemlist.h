#pragma once
// Raw integers as texts: items with a bit pattern, a priority and a text, matched either on the
// whole (masked) value or on bit patterns. The data-file form is defined by the data-file library.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"

struct CV5_Item;

namespace orvo {

class Archive;

struct EnumerationItem
{
    std::uint16_t priority = 0;
    std::uint64_t value = 0;
    String text;

    /// Attributes "priority", "mask" (the value) and "string".
    void serialize(Archive& ar);
};

class EnumerationItemList
{
public:
    void add(const EnumerationItem& item);
    void clear();
    /// Copies the items into the lookup order, sorted by priority (stable).
    void rebuildLookup();
    /// The text of the first matching item of the lookup order, or empty.
    String text(std::uint64_t value) const;

    const std::vector<EnumerationItem>& items() const
    {
        return m_items;
    }
    std::vector<EnumerationItem>& items()
    {
        return m_items;
    }
    bool matchOnValue() const
    {
        return m_matchOnValue;
    }
    void setMatchOnValue(bool on)
    {
        m_matchOnValue = on;
    }
    std::uint64_t mask() const
    {
        return m_mask;
    }
    void setMask(std::uint64_t mask)
    {
        m_mask = mask;
    }

    /// Attributes "match_on_value" and "mask", then the element "items"; rebuilds the lookup after loading.
    void serialize(Archive& ar);

    /// Defined in the data-file library (link data_file to use them).
    bool readDataFile(CV5_Item* item);
    bool writeDataFile(CV5_Item* item) const;

private:
    std::vector<EnumerationItem> m_items;
    std::vector<EnumerationItem> m_lookup;
    bool m_matchOnValue = false;
    std::uint64_t m_mask = 0;
};

/// True when the path lies on a removable, fixed or RAM drive.
bool isLocalDrive(const String& path);

} // namespace orvo
