#include "orvo/orvo_enumerationitemlist.h"

#include <algorithm>

#include "orvo/platform/drivetype.h"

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

DriveType GetDriveType(const String& path)
{
    switch (platform::driveTypeOf(ToUtf8(path))) {
    case platform::DriveKind::NoRootDir:
        return DriveType::NoRootDir;
    case platform::DriveKind::Removable:
        return DriveType::Removable;
    case platform::DriveKind::Fixed:
        return DriveType::Fixed;
    case platform::DriveKind::Remote:
        return DriveType::Remote;
    case platform::DriveKind::CdRom:
        return DriveType::CdRom;
    case platform::DriveKind::RamDisk:
        return DriveType::RamDisk;
    case platform::DriveKind::Unknown:
        break;
    }
    return DriveType::Unknown;
}

bool isLocalDrive(const String& path)
{
    const DriveType t = GetDriveType(path);
    return t == DriveType::Removable || t == DriveType::Fixed || t == DriveType::RamDisk;
}

} // namespace orvo
