#pragma once
// The native radio button with typed signals. In a themed application the button draws itself
// (DrawRadioButton) so that it follows the theme's colours in every state; otherwise GTK draws it.
// GTK sends native widgets no paint or erase events, so the themed button takes over the
// widget's own draw signal, which also serves drawing the window into a bitmap.

#include <wx/radiobut.h>

#include "orvo/orvo_signal.h"

class wxDC;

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

private:
    /// Clicked, then toggled with the value; skipped so that the parents see it too.
    void onRadioButton(wxCommandEvent& event);

public:
    /// The themed drawing: clears with the background colour, then mark, label and focus.
    void paint(wxDC& dc);
};

} // namespace orvo::gui::wx
