#pragma once
// Pictures for the checked and toggle states of actions and for disabled classic tools.

#include <wx/bitmap.h>

#include "orvo/orvo_gui_wx_icon.h"

namespace orvo::gui::wx {

/// The icon on a half-highlighted square with a highlight border of the width (at 100 %).
Icon HighlightIcon(const Icon& icon, int borderWidth);
/// A dark translucent tile with a lighter one-pixel frame under the bitmap.
wxBitmap FramedBitmap(const wxBitmap& bitmap);
/// The grey, half-transparent form of a bitmap; masked pixels become transparent.
wxBitmap GreyBitmap(const wxBitmap& bitmap);

} // namespace orvo::gui::wx
