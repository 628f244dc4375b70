#pragma once
// The version of an interface's co-processor firmware ("1.10.0") as the firmware check
// compares it: parsed versions by their numbers, below them the texts that did not parse.

#include <string>

namespace orvocom {

struct CoprocessorVersion
{
    CoprocessorVersion() = default;
    /// Three '.'-separated decimal numbers; any other text keeps the numbers at -1.
    explicit CoprocessorVersion(std::string text);

    bool isParsed() const
    {
        return major >= 0;
    }

    std::string text;
    int major = -1;
    int minor = -1;
    int patch = -1;
};

/// Major, minor, then patch; an unparsed version orders before every parsed one, two
/// unparsed ones by their texts.
bool operator<(const CoprocessorVersion& a, const CoprocessorVersion& b);

} // namespace orvocom
