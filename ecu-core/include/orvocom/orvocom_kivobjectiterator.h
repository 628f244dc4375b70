#pragma once
// Walks every object of a definition kind by kind (0 to 22), each kind in ascending index,
// skipping empty kinds and positions, optionally limited to a set of kinds.

#include <cstdint>
#include <set>

#include "orvocom/orvocom_kivobjectid.h"

namespace orvocom {

class Kiv;
class MetaObject;

class KivObjectIterator
{
public:
    KivObjectIterator() = default;
    /// Only kinds in the set hold objects; an empty set means every kind.
    explicit KivObjectIterator(std::set<std::int32_t> kinds) : m_kinds(std::move(kinds)) {}

    /// To the first object (kind 0, index 0, skipping empty kinds).
    void reset(const Kiv* definition);
    static KivObjectIterator end() { return KivObjectIterator(); }
    /// Null past a kind's end, for kind 22 and for kinds outside the set.
    MetaObject* current() const;
    void next();
    void skipEmpty();
    std::int32_t kind() const { return m_kind; }
    std::int32_t index() const { return m_index; }

    /// Equal when both are at the end, or at the same kind and index.
    friend bool operator==(const KivObjectIterator& a, const KivObjectIterator& b);
    friend bool operator!=(const KivObjectIterator& a, const KivObjectIterator& b) { return !(a == b); }

private:
    const Kiv* m_definition = nullptr;
    std::int32_t m_kind = UndefinedId;
    std::int32_t m_index = 0;
    std::set<std::int32_t> m_kinds;
};

} // namespace orvocom
