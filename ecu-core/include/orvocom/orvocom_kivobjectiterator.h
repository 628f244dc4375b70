#pragma once
// Walks every object of a definition kind by kind (0 to 22), each kind in ascending index,
// skipping empty kinds and positions.

#include <cstdint>
#include <set>

#include "orvocom/orvocom_kivobjectid.h"

namespace orvocom {

class EcuItemCollection;
class MetaObject;

/// The accessors by kind that a definition offers the iterator.
class KivObjects
{
public:
    virtual ~KivObjects() = default;
    /// The built-in objects: kinds 0 and 6 by index 0 to 5; kinds 1 to 5, 12, 20 and 21 (index 0).
    virtual MetaObject* builtInObject(KivObjectId kind, std::int32_t index) const = 0;
    /// The item table of a table kind (7 to 11, 13 to 15, 17, 18), or null.
    virtual const EcuItemCollection* itemTable(KivObjectId kind) const = 0;
    virtual MetaObject* profile(std::int32_t index) const = 0;
    /// The log map of that index seen as its log-map target.
    virtual MetaObject* logMapTarget(std::int32_t index) const = 0;
};

class KivObjectIterator
{
public:
    KivObjectIterator() = default;
    /// Only kinds in the set hold objects; an empty set means every kind.
    explicit KivObjectIterator(std::set<std::int32_t> kinds) : m_kinds(std::move(kinds)) {}

    void reset(const KivObjects* definition);
    static KivObjectIterator end() { return KivObjectIterator(); }
    MetaObject* current() const;
    void next();
    void skipEmpty();
    std::int32_t kind() const { return m_kind; }
    std::int32_t index() const { return m_index; }

    friend bool operator!=(const KivObjectIterator& a, const KivObjectIterator& b);

private:
    const KivObjects* m_definition = nullptr;
    std::int32_t m_kind = UndefinedId;
    std::int32_t m_index = 0;
    std::set<std::int32_t> m_kinds;
};

} // namespace orvocom
