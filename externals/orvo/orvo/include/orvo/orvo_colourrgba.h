#pragma once
// Colours as text: "r, g, b[, a]" in decimal and "#RRGGBB" / "#AARRGGBB".

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

struct ColourRgba
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    /// 255 = opaque.
    std::uint8_t alpha = 255;

    friend bool operator==(const ColourRgba&, const ColourRgba&) = default;
};

/// Alpha is written last, and only when the colour is not opaque.
String FormatColourText(const ColourRgba& colour);
/// Alpha is written first, and only when the colour is not opaque.
String FormatHtmlColour(const ColourRgba& colour);
/// Either form; three decimal parts leave alpha as it was. On failure the colour is unchanged.
bool ParseColour(const String& text, ColourRgba& colour);
bool ParseHtmlColour(const String& text, ColourRgba& colour);

} // namespace orvo
