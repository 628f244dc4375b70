#pragma once
// Storing and restoring where a window is: its normal rectangle, display, maximized state and
// the DPI scale of the numbers, as the text of orvo::WindowGeometry, under a settings key (a
// frame's key followed by "/geometry") or inside a layout archive.

#include <memory>

#include "orvo/orvo_string.h"

class wxTopLevelWindow;
class wxWindow;

namespace orvo {
class Archive;
class SettingsProperty;
} // namespace orvo

namespace orvo::gui::wx {

/// The geometry text; empty for a null window.
String WindowGeometryText(wxWindow* window);
/// False only for an empty text; the window lands on a display that exists, inside its work
/// area, and is maximized again when it was.
bool RestoreWindowGeometry(wxWindow* window, const String& text);
/// A settings property under the key: saving reads the window's geometry, loading restores
/// it. The property does nothing once the window is gone.
std::shared_ptr<SettingsProperty> GeometrySetting(wxWindow* window, const String& key);
/// Writes the window's geometry text at the archive's position, or reads and applies it.
void SerializeWindowGeometry(Archive& archive, wxWindow* window);

/// Remembers the window's normal (not maximized, not minimized) rectangle from now on; GTK
/// reports no such rectangle of its own. Frames and dialogs of the library do this at birth.
void TrackNormalRect(wxTopLevelWindow* window);

} // namespace orvo::gui::wx
