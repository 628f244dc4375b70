#include "orvocom/orvocom_namepatternset.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <cwctype>
#include <vector>

namespace orvocom {

namespace {

std::uint32_t lower(wchar_t c)
{
    return std::uint32_t(std::towlower(std::wint_t(c)));
}

} // namespace

NamePatternSet::State NamePatternSet::edge(State from, Label label) const
{
    const auto it = m_edges.find(key(from, label));
    return it == m_edges.end() ? 0 : it->second;
}

NamePatternSet::State NamePatternSet::followOrCreate(State from, Label label)
{
    const auto [it, inserted] = m_edges.try_emplace(key(from, label), m_stateCount);
    if (inserted)
        ++m_stateCount;
    return it->second;
}

void NamePatternSet::clear()
{
    m_edges.clear();
    m_stateCount = 1;
}

void NamePatternSet::add(const orvo::String& pattern)
{
    State state = 0;
    const std::size_t n = pattern.length();
    std::size_t i = 0;
    while (i < n) {
        const wchar_t c = pattern[i];
        if (c != L'$') {
            state = followOrCreate(state, lower(c));
            ++i;
            continue;
        }
        const wchar_t next = i + 1 < n ? wchar_t(pattern[i + 1]) : L'\0';
        Label looping = 0;
        switch (next) {
        case L'N':
            looping = DigitLabel;
            break;
        case L'*':
            looping = AnyRunLabel;
            break;
        case L'+':
            looping = OneOrMoreLabel;
            break;
        case L'?':
            state = followOrCreate(state, OneCharLabel);
            break;
        case L'$':
            state = followOrCreate(state, lower(L'$'));
            break;
        default:
            throw orvo::Exception(
                orvo::String(orvo::translate("Unexpected character after '$' (%0)")).arg(int(i + 1 < n ? next : 0)));
        }
        if (looping != 0) {
            state = followOrCreate(state, looping);
            m_edges.try_emplace(key(state, looping), state);
        }
        i += 2;
    }
    followOrCreate(state, EndLabel);
}

bool NamePatternSet::matches(const orvo::String& text) const
{
    if (m_edges.empty())
        return false;
    std::unordered_set<std::uint64_t> failed;
    return matchFrom(0, text, 0, failed);
}

bool NamePatternSet::matchFrom(State state, const orvo::String& text, std::size_t pos,
                               std::unordered_set<std::uint64_t>& failed) const
{
    const std::size_t n = text.length();
    std::vector<State> candidates;
    while (pos < n) {
        const Label c = lower(text[pos]);
        candidates.clear();
        auto push = [&](State s) {
            if (s != 0)
                candidates.push_back(s);
        };
        push(edge(state, c));
        const State run = edge(state, AnyRunLabel);
        push(run);
        if (run != 0)
            push(edge(run, c));
        push(edge(state, OneOrMoreLabel));
        push(edge(state, OneCharLabel));
        if (c >= L'0' && c <= L'9')
            push(edge(state, DigitLabel));
        ++pos;
        if (candidates.empty())
            return false;
        if (candidates.size() == 1) {
            state = candidates.front();
            continue;
        }
        // Remembering dead (state, position) pairs keeps the backtracking polynomial.
        for (const State s : std::vector<State>(candidates)) {
            const std::uint64_t k = (std::uint64_t(s) << 32) | std::uint32_t(pos);
            if (failed.count(k))
                continue;
            if (matchFrom(s, text, pos, failed))
                return true;
            failed.insert(k);
        }
        return false;
    }
    return edge(state, EndLabel) != 0;
}

} // namespace orvocom
