#pragma once
// A set of case-insensitive name patterns compiled into one shared state graph. In a pattern
// "$N" is one or more digits, "$*" any run ("$*" matches nothing only before a plain character),
// "$+" one or more characters, "$?" one character and "$$" a dollar sign.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "orvo/orvo_string.h"

namespace orvocom {

class NamePatternSet
{
public:
    /// Throws orvo::Exception on a bad "$" sequence; the states added so far stay.
    void add(const orvo::String& pattern);
    /// True when the whole text matches at least one pattern.
    bool matches(const orvo::String& text) const;
    bool empty() const { return m_edges.empty(); }
    void clear();

private:
    using State = std::uint32_t;
    using Label = std::uint32_t;
    static constexpr Label DigitLabel = 0x40000000u;
    static constexpr Label AnyRunLabel = 0x40000001u;
    static constexpr Label OneOrMoreLabel = 0x40000002u;
    static constexpr Label OneCharLabel = 0x40000003u;
    static constexpr Label EndLabel = 0x40000004u;

    static std::uint64_t key(State s, Label l) { return (std::uint64_t(s) << 32) | l; }
    /// The target, or 0 (never a target: state 0 is the start only).
    State edge(State from, Label label) const;
    State followOrCreate(State from, Label label);
    bool matchFrom(State state, const orvo::String& text, std::size_t pos,
                   std::unordered_set<std::uint64_t>& failed) const;

    std::unordered_map<std::uint64_t, State> m_edges;
    State m_stateCount = 1;
};

} // namespace orvocom
