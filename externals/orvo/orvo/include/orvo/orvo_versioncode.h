#pragma once
// The version code of ECU firmware, e.g. "02S12": major, separator, minor.

#include <cstdint>
#include <string>

namespace orvo {

struct VersionCode
{
    VersionCode() = default;
    explicit VersionCode(const std::string& text)
    {
        parse(text);
    }

    /// Invalid codes clear the text and set both numbers to -1.
    bool parse(const std::string& text);

    std::string text;
    std::int32_t major = -1;
    std::int32_t minor = -1;
    /// 0 when none.
    char separator = 0;
};

} // namespace orvo
