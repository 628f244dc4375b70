#pragma once
// Name tables of enumerations for properties, combo boxes and text forms. One table per
// enumeration type, created on first use; its owner describes it by providing
// `void describeEnumNames(orvo::EnumNames<E>& names, E)` next to the enumeration.

#include <map>
#include <utility>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

namespace detail {
struct NoCaseLess
{
    bool operator()(const String& a, const String& b) const
    {
        return a.CmpNoCase(b) < 0;
    }
};
} // namespace detail

template <class E>
class EnumNames
{
public:
    using NameMap = std::map<String, E, detail::NoCaseLess>;

    static const EnumNames& instance()
    {
        static const EnumNames table = [] {
            EnumNames t;
            describeEnumNames(t, E{});
            return t;
        }();
        return table;
    }

    // Used while describing the table.
    void setDefault(E value)
    {
        m_default = value;
    }
    void add(const String& name, E value)
    {
        m_byName.emplace(name, value);
        m_byValue.emplace(value, name);
        m_entries.emplace_back(name, value);
    }

    /// The empty text and false for a value without a name.
    bool toName(E value, String& name) const
    {
        auto it = m_byValue.find(value);
        name = it == m_byValue.end() ? String() : it->second;
        return !name.empty();
    }
    String toName(E value) const
    {
        String name;
        toName(value, name);
        return name;
    }
    /// Without regard to case; an unknown name gives the default value and false.
    bool fromName(E& value, const String& name) const
    {
        auto it = m_byName.find(name);
        value = it == m_byName.end() ? m_default : it->second;
        return it != m_byName.end();
    }
    E fromName(const String& name) const
    {
        E value;
        fromName(value, name);
        return value;
    }
    E defaultValue() const
    {
        return m_default;
    }
    /// Ordered by name without regard to case.
    const NameMap& byName() const
    {
        return m_byName;
    }
    /// In registration order.
    const std::vector<std::pair<String, E>>& entries() const
    {
        return m_entries;
    }

private:
    E m_default{};
    NameMap m_byName;
    std::map<E, String> m_byValue;
    std::vector<std::pair<String, E>> m_entries;
};

} // namespace orvo
