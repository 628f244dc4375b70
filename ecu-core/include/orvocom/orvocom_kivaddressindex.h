#pragma once
// The objects of a definition by the address intervals they occupy: an interval map from
// half-open intervals of the 48-bit key space (extension, address) to sets of objects.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "orvo/orvocom_ecudataref.h"

namespace orvocom {

class EcuObject;
class Kiv;

class KivAddressIndex
{
public:
    /// Splits the stored intervals at the range's ends and adds the object where they overlap.
    void addRange(const EcuDataRef& range, EcuObject* object);
    /// The object's whole address range.
    void addObjectRange(EcuObject* object);
    /// Every memory object of the definition.
    void build(const Kiv& kiv);
    /// Adds every object of every stored interval that overlaps the range.
    void findObjects(const EcuDataRef& range, std::set<EcuObject*>& objects) const;
    void clear() { m_segments.clear(); }
    bool empty() const { return m_segments.empty(); }

private:
    // Each key starts a segment that runs to the next key; an empty set ends a covered stretch.
    std::map<std::uint64_t, std::set<EcuObject*>> m_segments;
};

} // namespace orvocom
