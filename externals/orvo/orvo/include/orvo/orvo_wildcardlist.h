#pragma once
// File-name patterns: '*' any run of characters, '?' one character, other characters compare
// without regard to ASCII case; the whole name must match. Matching keeps one backtrack point,
// so it takes time proportional to the product of the lengths at worst and no stack.

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

bool WildcardMatch(const String& name, const String& pattern);

class WildcardList
{
public:
    WildcardList() = default;
    /// Patterns separated by ';'; empty parts are skipped.
    explicit WildcardList(const String& patterns);
    /// Replaces the patterns by those of the text, split as by the constructor (no trimming).
    void assign(const String& patterns);

    bool matches(const String& name) const;
    const std::vector<String>& patterns() const
    {
        return m_patterns;
    }

private:
    std::vector<String> m_patterns;
};

} // namespace orvo
