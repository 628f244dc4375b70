#include "orvocom/orvocom_kivaddressindex.h"

#include "orvocom/orvocom_addressrangeset.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectiterator.h"

#include <iterator>

namespace orvocom {

namespace {

using Segments = std::map<std::uint64_t, std::set<EcuObject*>>;

// Makes a segment begin exactly at the key, copying the set of the segment it cuts.
Segments::iterator splitAt(Segments& segments, std::uint64_t key)
{
    auto it = segments.lower_bound(key);
    if (it != segments.end() && it->first == key)
        return it;
    if (it == segments.begin())
        return segments.emplace_hint(it, key, std::set<EcuObject*>());
    const auto& before = std::prev(it)->second;
    return segments.emplace_hint(it, key, before);
}

} // namespace

void KivAddressIndex::addRange(const EcuDataRef& range, EcuObject* object)
{
    if (!range.hasAddress() || range.size == 0 || !object)
        return;
    const std::uint64_t start = AddressRangeSet::key(range);
    const std::uint64_t stop = AddressRangeSet::end(range);
    splitAt(m_segments, stop);
    for (auto it = splitAt(m_segments, start); it != m_segments.end() && it->first < stop; ++it)
        it->second.insert(object);
}

void KivAddressIndex::addObjectRange(EcuObject* object)
{
    if (object)
        addRange(object->getAddressRange(), object);
}

void KivAddressIndex::build(const Kiv& kiv)
{
    clear();
    KivObjectIterator it;
    for (it.reset(&kiv); it != KivObjectIterator::end(); it.next()) {
        if (EcuObject* object = it.current()->asEcuObject())
            addObjectRange(object);
    }
}

void KivAddressIndex::findObjects(const EcuDataRef& range, std::set<EcuObject*>& objects) const
{
    if (!range.hasAddress() || range.size == 0 || m_segments.empty())
        return;
    const std::uint64_t start = AddressRangeSet::key(range);
    const std::uint64_t stop = AddressRangeSet::end(range);
    auto it = m_segments.upper_bound(start);
    if (it != m_segments.begin())
        --it;
    for (; it != m_segments.end() && it->first < stop; ++it) {
        const auto next = std::next(it);
        const std::uint64_t segmentEnd = next == m_segments.end() ? it->first : next->first;
        if (segmentEnd > start)
            objects.insert(it->second.begin(), it->second.end());
    }
}

} // namespace orvocom
