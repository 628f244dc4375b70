#pragma once
// What the floating windows ask of the window system: whether windows can be blended (a
// compositor is running), and top-level windows that never take the keyboard focus or the
// activation and, when asked, let the mouse pass through to the windows below.

class wxTopLevelWindow;

namespace orvo::gui::wx {

/// True when the display composites windows, so transparency and per-pixel alpha work.
bool CanBlendWindows();
/// The window will not take the focus or the activation when shown; a click-through window
/// receives no mouse input at all.
void MakeFloating(wxTopLevelWindow* window, bool clickThrough);

} // namespace orvo::gui::wx
