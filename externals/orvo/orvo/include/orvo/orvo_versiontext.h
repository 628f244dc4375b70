#pragma once
// A two-number version text ("R4.12") with an order in which invalid texts come first.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

struct VersionText
{
    VersionText() = default;
    explicit VersionText(const String& text);

    /// The text is kept either way; invalid texts have both numbers at -1.
    bool parse(const String& text);
    bool isValid() const
    {
        return major >= 0;
    }

    String text;
    std::int32_t major = -1;
    std::int32_t minor = -1;
    /// 0 when none.
    std::uint16_t separator = 0;
};

/// Invalid texts first, in code-unit order among themselves; then major, minor, separator.
bool operator<(const VersionText& a, const VersionText& b);

} // namespace orvo
