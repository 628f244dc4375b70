#pragma once
// How the themed radio button draws itself: the native radio mark in a 20 x 20 box at the left,
// the label beside it in the theme's colours and a dotted focus rectangle around the label.
// The button's paint handler calls DrawRadioButton; the geometry and flags are plain values.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class wxWindow;

namespace orvo::gui::wx {

struct RadioButtonState
{
    bool focused = false;
    bool current = false; ///< the pointer is over the button or one of its children
    bool checked = false;
    bool enabled = true;
};

/// The native renderer's flags: focused 0x02, current 0x10, checked 0x40, disabled 0x01.
int RadioButtonRendererFlags(const RadioButtonState& state);

struct RadioButtonGeometry
{
    wxRect mark;
    wxRect label;
    wxRect focus; ///< the label grown by percent x 2 / 100 on every side, clipped to the client
};

/// The mark is not scaled with the DPI; the focus rectangle grows with it.
RadioButtonGeometry RadioButtonLayout(const wxRect& client, int charWidth, int charHeight, int textWidth,
                                      int dpiPercent);

/// True when the window under the pointer is the button or inside it.
bool PointerIsOver(const wxWindow* button);

/// The whole control: background, mark, label (mnemonic underlined) and, when focused, the
/// dotted rectangle in the background blended 0.4 towards the text colour. Disabled labels use
/// the theme's grey text colour.
void DrawRadioButton(wxWindow* button, wxDC& dc, const wxString& label, const RadioButtonState& state,
                     const wxColour& background, const wxColour& foreground);

} // namespace orvo::gui::wx
