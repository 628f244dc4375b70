#pragma once
// How the controls follow the desktop theme and the application's dark theme: the visual theme
// of native children, the themed border of windows that ask for one, and the tree expander.
// GTK keeps the drawing of native children (its dark preference is set by the application);
// the border is drawn by the windows' own painting through HandleThemedBorderMessage.

#include <wx/gdicmn.h>

#include "orvo/orvo_string.h"

class wxDC;
class wxWindow;

namespace orvo::gui::wx {

/// The theme a native child gets: "DarkMode_Explorer" in the dark theme, "EXPLORER" in any
/// other theme of the application's own, nothing (empty) while the application draws none.
String ApplyExplorerTheme(wxWindow* window);
/// Redraws the window's frame (its border is part of its client painting here).
void RefreshWindowFrame(wxWindow* window);

/// The parts of a themed border's life that a window hands the routine.
enum class ThemedBorderMessage {
    Size,
    /// The rectangle is the window's; it becomes the area inside the border.
    CalcClientRect,
    /// Draws the border into the DC.
    Paint,
    Other,
};

struct ThemedBorderRequest
{
    ThemedBorderMessage message = ThemedBorderMessage::Other;
    wxDC* dc = nullptr;
    wxRect rect;
    bool handled = false;
};

/// With the switch off nothing happens. A theme border (the application themed) takes one
/// pixel on each side and is drawn as the native text-field frame in its focused, normal or
/// disabled state; a simple border in the dark theme is a one-pixel button-shadow line.
long HandleThemedBorderMessage(bool on, wxWindow* window, ThemedBorderRequest& request);

/// The native expander's size; 10 x the scale percentage / 100 when the theme gives none.
wxSize TreeExpanderSize(const wxWindow* window);
/// The fallback size at a scale percentage.
wxSize TreeExpanderFallbackSize(int scalePercent);
/// The native tree item button; wxCONTROL_EXPANDED in the flags draws it expanded.
void DrawTreeExpander(wxWindow* window, wxDC& dc, const wxRect& rect, int flags);

} // namespace orvo::gui::wx
