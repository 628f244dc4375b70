#pragma once
// Raw integers as texts: items with a bit pattern, a priority and a text, matched either on the
// whole (masked) value or on bit patterns. The data-file form is defined by the data-file library.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"

struct CV5_Item;

namespace orvo {

struct EnumerationItem
{
    std::uint16_t priority = 0;
    std::uint64_t value = 0;
    String text;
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

    /// Defined in the data-file library (link data_file to use them).
    bool readDataFile(CV5_Item* item);
    bool writeDataFile(CV5_Item* item) const;

private:
    std::vector<EnumerationItem> m_items;
    std::vector<EnumerationItem> m_lookup;
    bool m_matchOnValue = false;
    std::uint64_t m_mask = 0;
};

enum class DriveType {
    Unknown,
    NoRootDir,
    Removable,
    Fixed,
    Remote,
    CdRom,
    RamDisk,
};

DriveType GetDriveType(const String& path);
/// True when the path lies on a removable, fixed or RAM drive.
bool isLocalDrive(const String& path);

} // namespace orvo
