#pragma once
// A compact sorted set of disjoint address ranges, filled with the ranges of an object and of
// everything it depends on, so that a change notice can be tested against "its" bytes at once.
// Ranges are ordered by their key (address extension, then start); a start of -1 is empty.

#include <cstdint>
#include <vector>

#include "orvo/orvocom_ecudataref.h"

namespace orvocom {

class MetaObject;

class AddressRangeSet
{
public:
    /// (extension x 2^48) + start.
    static std::uint64_t key(const EcuDataRef& r) { return (std::uint64_t(r.addressExtension) << 48) + r.address; }
    /// The key plus the size: a carry out of the address goes into the extension.
    static std::uint64_t end(const EcuDataRef& r) { return key(r) + r.size; }
    static bool less(const EcuDataRef& a, const EcuDataRef& b) { return key(a) < key(b); }
    /// A range from two keys in either order.
    static EcuDataRef makeEntry(std::uint64_t a, std::uint64_t b);
    /// Equal extensions, neither empty, and the byte intervals intersect.
    static bool overlap(const EcuDataRef& a, const EcuDataRef& b);

    /// Inserted at its ordered place, then merged with every range it touches.
    void add(const EcuDataRef& range);
    /// The object's own range (unless it has no address) and, recursively, its dependencies'.
    void addObject(const MetaObject& object);
    void addObjectIfAny(const MetaObject* object);
    void resetToObject(const MetaObject* object);
    void addAll(const AddressRangeSet& other);
    /// Some range shares at least one address with it.
    bool intersects(const EcuDataRef& range) const;
    /// A range of the set starts exactly there and reaches the range's end.
    bool coversFromStart(const EcuDataRef& range) const;
    /// Removes the range's addresses, splitting a range it lies inside.
    void subtract(const EcuDataRef& range);

    const std::vector<EcuDataRef>& ranges() const { return m_ranges; }
    bool empty() const { return m_ranges.empty(); }
    void clear() { m_ranges.clear(); }

private:
    void normalise();
    void addObject(const MetaObject& object, std::uint32_t depth);

    std::vector<EcuDataRef> m_ranges;
};

} // namespace orvocom
