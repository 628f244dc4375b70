#pragma once
// Two operations on lists of ECU address ranges: the parts of an area that no listed range
// covers yet, and whether a range touches any listed range. A start of -1 marks an invalid
// range. Intervals are compared as unsigned 64-bit values, so they never wrap.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecudataref.h"

namespace orvocom::AddressRanges {

/// The parts of the enclosing range that none of the ranges covers, as maximal ranges in
/// ascending order, each with the enclosing range's extension; extensions of the list are not
/// compared. An empty list gives the enclosing range itself.
std::vector<EcuDataRef> gaps(const EcuDataRef& enclosing, const std::vector<EcuDataRef>& ranges);
/// False for an invalid range; addresses only, as closed intervals [start, start + size - 1],
/// a range of size 0 standing for its start address alone.
bool overlapsAny(const EcuDataRef& range, const std::vector<EcuDataRef>& ranges);
/// start1 <= end2 and start2 <= end1.
bool intervalsOverlap(std::uint64_t start1, std::uint64_t end1, std::uint64_t start2, std::uint64_t end2);

} // namespace orvocom::AddressRanges
