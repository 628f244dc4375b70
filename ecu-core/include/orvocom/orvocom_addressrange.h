#pragma once
// A range of ECU memory in one address space; a start of all ones or a size of 0 overlaps nothing.

#include <cstdint>
#include <vector>

namespace orvocom {

struct AddressRange
{
    std::uint32_t start = 0xFFFFFFFFu;
    std::uint32_t size = 0;
    /// The address space or extension.
    std::uint16_t tag = 0;

    bool overlaps(const AddressRange& other) const;
    /// True at the first entry of the list that overlaps the range.
    static bool overlapsAny(const AddressRange& range, const std::vector<AddressRange>& ranges);
};

} // namespace orvocom
