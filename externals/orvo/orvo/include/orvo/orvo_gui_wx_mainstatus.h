#pragma once
// The first field of the main window's status bar, for views that show a short readout there.

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

/// Shows the text in field 0 of the application's top window's status bar; nothing when there
/// is no top frame or it has no status bar.
void setMainStatusText(const String& text);

} // namespace orvo::gui::wx
