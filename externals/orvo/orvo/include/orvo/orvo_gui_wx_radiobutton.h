#pragma once
// The native radio button with typed signals. GTK draws it, in the dark theme too (the
// application sets GTK's dark preference); paintDark is the library's own drawing of the dark
// button for windows that draw it themselves.

#include <wx/radiobut.h>

#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class RadioButton : public wxRadioButton
{
public:
    RadioButton(wxWindow* parent, const wxString& label, long style = 0);

    Signal<> clicked;
    Signal<bool> toggled;
    Signal<bool> valueChanged;

    /// Nothing when unchanged.
    void SetValue(bool value) override;
    bool Enable(bool enable = true) override;

    /// The dark look: background, the native radio bitmap at the left, the label (grey when
    /// disabled) and a dotted focus frame; `hot` is the mouse being over the button.
    void paintDark(wxDC& dc, bool hot);
    /// Where the label goes, for a text extent, in a client area.
    static wxRect labelRect(const wxSize& client, const wxSize& bitmap, const wxSize& text, int charWidth);

private:
    void onClicked(wxCommandEvent& event);
};

} // namespace orvo::gui::wx
