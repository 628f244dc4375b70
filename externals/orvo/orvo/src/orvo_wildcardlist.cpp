#include "orvo/orvo_wildcardlist.h"

namespace orvo {

namespace {

wchar_t upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

} // namespace

bool WildcardMatch(const String& name, const String& pattern)
{
    const std::wstring n = name.ToStdWstring(), p = pattern.ToStdWstring();
    std::size_t ni = 0, pi = 0;
    std::size_t starP = std::wstring::npos, starN = 0;
    // Greedy with one backtrack point: the last '*' absorbs one more character on a mismatch.
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == L'*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == L'?' || upper(p[pi]) == upper(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::wstring::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*')
        ++pi;
    return pi == p.size();
}

WildcardList::WildcardList(const String& patterns)
{
    assign(patterns);
}

void WildcardList::assign(const String& patterns)
{
    m_patterns.clear();
    const std::wstring text = patterns.ToStdWstring();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L';', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            m_patterns.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool WildcardList::matches(const String& name) const
{
    for (const String& p : m_patterns)
        if (WildcardMatch(name, p))
            return true;
    return false;
}

} // namespace orvo
