#pragma once
// Shortening texts with the ellipsis to a width measured with a device context's current font.

#include "orvo/orvo_string.h"

class wxDC;
class wxSize;

namespace orvo::gui::wx {

void EllipsizeEnd(String& text, int maxWidth, wxDC& dc);
String EllipsizedEnd(const String& text, const wxSize& extent, int maxWidth, wxDC& dc);
/// Keeps the first and the last component of the path.
String EllipsizePath(const String& path, int maxWidth, wxDC& dc);
String AppendEllipsis(const String& text);

} // namespace orvo::gui::wx
