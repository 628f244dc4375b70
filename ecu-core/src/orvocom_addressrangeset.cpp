#include "orvocom/orvocom_addressrangeset.h"

#include "orvocom/orvocom_metaobject.h"

#include <algorithm>
#include <utility>

namespace orvocom {

namespace {

// Dependencies form a graph a definition may close into a loop; a depth bound keeps the walk finite.
constexpr std::uint32_t MaxDependencyDepth = 64;

EcuDataRef fromKeys(std::uint64_t start, std::uint64_t stop, std::uint16_t extension)
{
    EcuDataRef r;
    r.address = std::uint32_t(start);
    r.size = std::uint32_t(std::min<std::uint64_t>(stop - start, 0xFFFFFFFFu));
    r.addressExtension = extension;
    return r;
}

bool isEmpty(const EcuDataRef& r)
{
    return !r.hasAddress() || r.size == 0;
}

// The overlap of two ranges of one extension; an empty result has start -1.
EcuDataRef overlapOf(const EcuDataRef& a, const EcuDataRef& b)
{
    EcuDataRef none;
    none.size = 1;
    if (a.addressExtension != b.addressExtension)
        return none;
    const std::uint64_t start = std::max(AddressRangeSet::key(a), AddressRangeSet::key(b));
    const std::uint64_t stop = std::min(AddressRangeSet::end(a), AddressRangeSet::end(b));
    if (stop <= start)
        return none;
    return fromKeys(start, stop, a.addressExtension);
}

} // namespace

EcuDataRef AddressRangeSet::makeEntry(std::uint64_t a, std::uint64_t b)
{
    if (b < a)
        std::swap(a, b);
    EcuDataRef entry;
    entry.address = std::uint32_t(a);
    entry.size = std::uint32_t(b) - std::uint32_t(a);
    entry.addressExtension = std::uint16_t(a >> 48);
    return entry;
}

bool AddressRangeSet::overlap(const EcuDataRef& a, const EcuDataRef& b)
{
    if (a.addressExtension != b.addressExtension || isEmpty(a) || isEmpty(b))
        return false;
    // 64-bit ends: a range that runs past the top of the address space must not wrap to 0.
    const std::uint64_t lastA = std::uint64_t(a.address) + a.size - 1;
    const std::uint64_t lastB = std::uint64_t(b.address) + b.size - 1;
    return lastA >= b.address && a.address <= lastB;
}

void AddressRangeSet::add(const EcuDataRef& range)
{
    if (!range.hasAddress())
        return;
    const auto at = std::find_if(m_ranges.begin(), m_ranges.end(),
                                 [&](const EcuDataRef& r) { return !(key(r) < key(range)); });
    m_ranges.insert(at, range);
    normalise();
}

void AddressRangeSet::normalise()
{
    if (m_ranges.size() < 2)
        return;
    std::vector<EcuDataRef> merged;
    merged.reserve(m_ranges.size());
    EcuDataRef current = m_ranges.front();
    for (std::size_t i = 1; i < m_ranges.size(); ++i) {
        const EcuDataRef& next = m_ranges[i];
        if (end(current) >= key(next)) {
            const std::uint64_t stop = std::max(end(current), end(next));
            current.size = std::uint32_t(std::min<std::uint64_t>(stop - key(current), 0xFFFFFFFFu));
        } else {
            merged.push_back(current);
            current = next;
        }
    }
    merged.push_back(current);
    m_ranges = std::move(merged);
}

void AddressRangeSet::addObject(const MetaObject& object)
{
    addObject(object, 0);
}

void AddressRangeSet::addObject(const MetaObject& object, std::uint32_t depth)
{
    const EcuDataRef range = object.getAddressRange();
    if (range.hasAddress())
        add(range);
    if (depth >= MaxDependencyDepth)
        return;
    const std::int32_t count = object.getDependencyCount(nullptr);
    for (std::int32_t i = 0; i < count; ++i) {
        if (const MetaObject* dependency = object.getDependency(i, nullptr))
            addObject(*dependency, depth + 1);
    }
}

void AddressRangeSet::addObjectIfAny(const MetaObject* object)
{
    if (object)
        addObject(*object);
}

void AddressRangeSet::resetToObject(const MetaObject* object)
{
    m_ranges.clear();
    addObjectIfAny(object);
}

void AddressRangeSet::addAll(const AddressRangeSet& other)
{
    for (const EcuDataRef& r : other.m_ranges)
        add(r);
}

bool AddressRangeSet::intersects(const EcuDataRef& range) const
{
    if (isEmpty(range))
        return false;
    return std::any_of(m_ranges.begin(), m_ranges.end(), [&](const EcuDataRef& r) {
        return key(r) < end(range) && key(range) < end(r);
    });
}

bool AddressRangeSet::coversFromStart(const EcuDataRef& range) const
{
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [&](const EcuDataRef& r) { return key(r) == key(range) && end(r) >= end(range); });
}

void AddressRangeSet::subtract(const EcuDataRef& range)
{
    if (m_ranges.empty() || !intersects(range))
        return;
    const std::uint64_t start = key(range), stop = end(range);
    auto it = std::find_if(m_ranges.begin(), m_ranges.end(),
                           [&](const EcuDataRef& r) { return key(r) <= start && start < end(r); });
    if (it == m_ranges.end())
        it = std::find_if(m_ranges.begin(), m_ranges.end(), [&](const EcuDataRef& r) { return !(key(r) < start); });
    while (it != m_ranges.end() && key(*it) < stop) {
        const EcuDataRef cut = overlapOf(*it, range);
        if (!cut.hasAddress()) {
            ++it;
            continue;
        }
        const std::uint16_t extension = it->addressExtension;
        const std::uint64_t before = key(*it), after = end(*it);
        const bool keepBefore = before < key(cut);
        const bool keepAfter = end(cut) < after;
        if (keepBefore && keepAfter) {
            *it = fromKeys(before, key(cut), extension);
            it = m_ranges.insert(it + 1, fromKeys(end(cut), after, extension));
            ++it;
        } else if (keepBefore) {
            *it = fromKeys(before, key(cut), extension);
            ++it;
        } else if (keepAfter) {
            *it = fromKeys(end(cut), after, extension);
            ++it;
        } else {
            it = m_ranges.erase(it);
        }
    }
}

} // namespace orvocom
