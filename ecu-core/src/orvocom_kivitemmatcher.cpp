#include "orvocom/orvocom_kivitemmatcher.h"

#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivitem.h"
#include "orvocom/orvocom_parameter.h"

#include <algorithm>

namespace orvocom {

namespace {

bool sameTextIgnoringCase(const orvo::String& a, const orvo::String& b)
{
    return a.length() == b.length() && a.IsSameAs(b, false);
}

bool amongOldNames(const orvo::String& name, const MetaObject& object)
{
    for (std::int32_t i = 0; i < object.getOldNameCount(); ++i)
        if (sameTextIgnoringCase(name, object.getOldName(i)))
            return true;
    return false;
}

std::int32_t pointCount(const MetaObject& object, std::int32_t axis)
{
    const MetaObject* a = object.getAxis(axis, nullptr);
    return a ? a->getElementCount(nullptr) : 0;
}

} // namespace

bool KivIndexMatcher::matches(const MetaObject& a, const MetaObject& b) const
{
    return a.getIndex() == b.getIndex();
}

bool KivNameMatcher::matches(const MetaObject& a, const MetaObject& b) const
{
    const orvo::String na = a.getDisplayName(nullptr), nb = b.getDisplayName(nullptr);
    return sameTextIgnoringCase(na, nb) || amongOldNames(na, b) || amongOldNames(nb, a);
}

bool KivDataRefMatcher::matches(const MetaObject& a, const MetaObject& b) const
{
    const EcuDataRef ra = a.getComCode(Axes::empty(), nullptr), rb = b.getComCode(Axes::empty(), nullptr);
    return ra.address == rb.address && ra.size == rb.size && ra.addressExtension == rb.addressExtension;
}

bool BinaryCompatibleKivItemMatcher::matches(const MetaObject& a, const MetaObject& b) const
{
    if (!m_inner.matches(a, b) || a.getRawType(nullptr) != b.getRawType(nullptr))
        return false;
    const std::int32_t axes = a.getAxisCount(nullptr);
    if (axes != b.getAxisCount(nullptr))
        return false;
    for (std::int32_t i = 0; i < axes; ++i)
        if (pointCount(a, i) != pointCount(b, i))
            return false;
    return true;
}

bool inProfiles(const MetaObject& object, const std::vector<std::int32_t>& profiles)
{
    const KivItem* item = object.asKivItem();
    return item && item->matchesProfileFilter(profiles);
}

bool KivNameAndProfileMatcher::matches(const MetaObject& a, const MetaObject& b) const
{
    const Kiv* ka = a.getKiv();
    const Kiv* kb = b.getKiv();
    const KivSelection* own = ka == m_a.kiv ? &m_a : ka == m_b.kiv ? &m_b : nullptr;
    const KivSelection* other = own == &m_a ? &m_b : &m_a;
    if (!own || kb != other->kiv)
        return false;
    return KivNameMatcher().matches(a, b) && inProfiles(a, own->profiles) && inProfiles(b, other->profiles);
}

MetaObject* findMatchingObject(const MetaObject& object, const Kiv& kiv, const KivItemMatcher& matcher)
{
    const KivItem* item = object.asKivItem();
    if (!item)
        return nullptr;
    if (dynamic_cast<const DataStream*>(item)) {
        DataStream* stream = kiv.getDataStream();
        return stream && matcher.matches(object, *stream) ? stream : nullptr;
    }
    const EcuItemCollection* table = kiv.table(item->getObjectType());
    if (!table)
        return nullptr;
    for (std::int32_t i = 0; i < table->count(); ++i) {
        KivItem* candidate = table->at(i);
        if (candidate && matcher.matches(object, *candidate))
            return candidate;
    }
    return nullptr;
}

Parameter* findMatchingChannel(const MetaObject& object, const Kiv& kiv, const KivItemMatcher& matcher)
{
    const EcuItemCollection* channels = kiv.table(ParameterId);
    for (std::int32_t i = 0; channels && i < channels->count(); ++i) {
        KivItem* candidate = channels->at(i);
        if (candidate && matcher.matches(object, *candidate))
            return candidate->asParameter();
    }
    return nullptr;
}

KivMatchFinder::KivMatchFinder(const Kiv& kiv, const KivItemMatcher& matcher) : m_kiv(kiv), m_matcher(matcher) {}

KivMatchFinder::~KivMatchFinder() = default;

MetaObject* KivMatchFinder::find(const MetaObject& object)
{
    const KivItem* item = object.asKivItem();
    if (!item)
        return nullptr;
    if (dynamic_cast<const DataStream*>(item))
        return findMatchingObject(object, m_kiv, m_matcher);
    return findInTable(object, item->getObjectType());
}

Parameter* KivMatchFinder::findChannel(const MetaObject& object)
{
    MetaObject* found = findInTable(object, ParameterId);
    return found ? found->asParameter() : nullptr;
}

MetaObject* KivMatchFinder::findInTable(const MetaObject& object, std::int32_t kind)
{
    const EcuItemCollection* table = m_kiv.table(KivObjectId(kind));
    if (!table)
        return nullptr;
    auto accepts = [&](std::int32_t i) -> KivItem* {
        KivItem* candidate = table->at(i);
        return candidate && m_matcher.matches(object, *candidate) ? candidate : nullptr;
    };
    switch (m_matcher.implies()) {
    case KivItemMatcher::Implied::SameIndex:
        return accepts(object.getIndex());
    case KivItemMatcher::Implied::SameName: {
        // Every pair of the name rule shares a folded name: the object's name among the
        // candidates' names or old names, or one of the object's old names among their names.
        const NameIndex& index = indexOf(kind);
        std::vector<std::int32_t> candidates;
        auto collect = [&](const std::unordered_map<orvo::String, std::vector<std::int32_t>>& from, const orvo::String& key) {
            const auto it = from.find(key.Lower());
            if (it != from.end())
                candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        };
        const orvo::String name = object.getDisplayName(nullptr);
        collect(index.names, name);
        collect(index.oldNames, name);
        for (std::int32_t i = 0; i < object.getOldNameCount(); ++i)
            collect(index.names, object.getOldName(i));
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (std::int32_t i : candidates)
            if (KivItem* found = accepts(i))
                return found;
        return nullptr;
    }
    case KivItemMatcher::Implied::Nothing:
        break;
    }
    for (std::int32_t i = 0; i < table->count(); ++i)
        if (KivItem* found = accepts(i))
            return found;
    return nullptr;
}

const KivMatchFinder::NameIndex& KivMatchFinder::indexOf(std::int32_t kind)
{
    auto& slot = m_indexes[kind];
    if (!slot) {
        slot = std::make_unique<NameIndex>();
        const EcuItemCollection* table = m_kiv.table(KivObjectId(kind));
        for (std::int32_t i = 0; table && i < table->count(); ++i) {
            const KivItem* item = table->at(i);
            if (!item)
                continue;
            slot->names[item->getDisplayName(nullptr).Lower()].push_back(i);
            for (std::int32_t k = 0; k < item->getOldNameCount(); ++k)
                slot->oldNames[item->getOldName(k).Lower()].push_back(i);
        }
    }
    return *slot;
}

} // namespace orvocom
