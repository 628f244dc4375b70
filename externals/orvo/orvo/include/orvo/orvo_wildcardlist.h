#pragma once
// File-name patterns: '*' any run of characters, '?' one character, other characters compare
// without regard to ASCII case; the whole name must match.

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

bool WildcardMatch(const String& name, const String& pattern);

class WildcardList
{
public:
    /// Patterns separated by ';'; empty parts are skipped.
    explicit WildcardList(const String& patterns);

    bool matches(const String& name) const;
    const std::vector<String>& patterns() const
    {
        return m_patterns;
    }

private:
    std::vector<String> m_patterns;
};

} // namespace orvo
