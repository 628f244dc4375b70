#pragma once
// The stored form of a grid's column widths: one XML element "cols" whose attributes keep the
// axis total and every width both in pixels ("total", "widths") and in device-independent
// pixels ("total_dp", "widths_dp"), so that a layout saved at one screen scale comes back at
// the same visual size at another. The GUI's column setting applies it to a grid.

#include "orvo/orvo_string.h"

namespace orvo {
class Archive;
}

namespace orvo::gui {

class GridAxis;

/// The same attributes in an element of the caller's archive.
void writeColumnWidths(Archive& archive, const GridAxis& columns, int scalePercent, const String& element);
/// True when the element was found.
bool readColumnWidths(Archive& archive, GridAxis& columns, int scalePercent, const String& element);

/// The element for the axis; the empty String when the archive fails. A scale percentage of
/// 0 counts as 100.
String columnWidthsToString(const GridAxis& columns, int scalePercent);
/// Applies what can be read: an empty, damaged or foreign text changes nothing or only the
/// columns read before the damage. Widths outside 0 .. 100000 pixels are skipped. True when
/// the element was found.
bool columnWidthsFromString(GridAxis& columns, int scalePercent, const String& text);

} // namespace orvo::gui
