#include "orvo/orvo_gui_wx_radiobutton.h"

#include <gtk/gtk.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_radiobuttondrawing.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

namespace {

gboolean drawThemed(GtkWidget*, cairo_t* cr, gpointer self)
{
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
    if (!gc)
        return FALSE;
    wxGCDC dc(gc);
    static_cast<RadioButton*>(self)->paint(dc);
    return TRUE; // the theme's drawing replaces GTK's
}

} // namespace

RadioButton::RadioButton(wxWindow* parent, const wxString& label, long style)
{
    wxRadioButton::Create(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                          "radioButton");
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    Bind(wxEVT_RADIOBUTTON, &RadioButton::onRadioButton, this, GetId());
    if (App::isThemed()) {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
        g_signal_connect(GetHandle(), "draw", G_CALLBACK(drawThemed), this);
    }
}

void RadioButton::onRadioButton(wxCommandEvent& event)
{
    clicked.emit();
    toggled.emit(GetValue());
    event.Skip();
}

void RadioButton::SetValue(bool value)
{
    if (value == GetValue())
        return;
    wxRadioButton::SetValue(value);
    valueChanged.emit(value);
}

bool RadioButton::Enable(bool enable)
{
    const bool changed = wxRadioButton::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

void RadioButton::paint(wxDC& dc)
{
    dc.SetFont(GetFont());
    RadioButtonState state;
    state.focused = HasFocus();
    state.current = PointerIsOver(this);
    state.checked = GetValue();
    state.enabled = IsEnabled();
    DrawRadioButton(this, dc, GetLabel(), state, GetBackgroundColour(), GetForegroundColour());
}

} // namespace orvo::gui::wx
