#include "orvocom/orvocom_addressrange.h"

#include <algorithm>

namespace orvocom {

namespace {

bool isEmpty(const AddressRange& r)
{
    return r.size == 0 || r.start == 0xFFFFFFFFu;
}

} // namespace

bool AddressRange::overlaps(const AddressRange& other) const
{
    if (tag != other.tag || isEmpty(*this) || isEmpty(other))
        return false;
    // 64-bit ends: a range that runs past the top of the address space must not wrap to 0.
    const std::uint64_t lastThis = std::uint64_t(start) + size - 1;
    const std::uint64_t lastOther = std::uint64_t(other.start) + other.size - 1;
    return lastThis >= other.start && start <= lastOther;
}

bool AddressRange::overlapsAny(const AddressRange& range, const std::vector<AddressRange>& ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](const AddressRange& r) { return range.overlaps(r); });
}

} // namespace orvocom
