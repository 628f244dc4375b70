#pragma once
// Shortening texts to a width in pixels with the ellipsis character: the end of a plain text,
// or the middle of a path (its first and last components stay). The width of a text comes from
// the caller's measure, so the rules work without a display.

#include <functional>

#include "orvo/orvo_string.h"

namespace orvo {

/// The width in pixels of a text.
using TextMeasure = std::function<int(const String& text)>;

inline constexpr wchar_t kEllipsis = L'\u2026';

String AppendEllipsis(const String& text);
void EllipsizeEnd(String& text, int maxWidth, const TextMeasure& measure);
/// extentWidth is the text's width as already measured by the caller.
String EllipsizedEnd(const String& text, int extentWidth, int maxWidth, const TextMeasure& measure);
String EllipsizePath(const String& path, int maxWidth, const TextMeasure& measure);

} // namespace orvo
