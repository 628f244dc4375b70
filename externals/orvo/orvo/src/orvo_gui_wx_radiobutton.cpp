#include "orvo/orvo_gui_wx_radiobutton.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

RadioButton::RadioButton(wxWindow* parent, const wxString& label, long style)
{
    wxRadioButton::Create(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                          "radioButton");
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    if (App::isDarkTheme())
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    Bind(wxEVT_RADIOBUTTON, &RadioButton::onClicked, this, GetId());
}

void RadioButton::onClicked(wxCommandEvent& event)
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

wxRect RadioButton::labelRect(const wxSize& client, const wxSize& bitmap, const wxSize& text, int charWidth)
{
    const int left = bitmap.x + charWidth - 5;
    const int top = (client.y - text.y) / 2 - 1;
    return wxRect(left, top, std::max(0, std::min(text.x, client.x - left)), text.y);
}

void RadioButton::paintDark(wxDC& dc, bool hot)
{
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(wxRect(client));
    int flags = 0;
    if (hot)
        flags |= wxCONTROL_CURRENT;
    const bool focused = HasFocus();
    if (focused)
        flags |= wxCONTROL_FOCUSED;
    if (GetValue())
        flags |= wxCONTROL_CHECKED;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    const wxSize bitmap(20, 20);
    wxRendererNative::Get().DrawRadioBitmap(this, dc, wxRect(wxPoint(0, (client.y - bitmap.y) / 2), bitmap), flags);
    const wxColour colour = IsEnabled() ? GetForegroundColour() : GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    dc.SetFont(GetFont());
    const wxString label = wxControl::RemoveMnemonics(GetLabel());
    const wxRect r = labelRect(client, bitmap, dc.GetTextExtent(label), dc.GetCharWidth());
    if (focused) {
        const int grow = 2 * DpiScalePercent(this) / 100;
        dc.SetPen(wxPen(BlendColours(colour, GetBackgroundColour(), 0.4), 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow);
    }
    dc.SetTextForeground(colour);
    dc.DrawLabel(label, r, wxALIGN_LEFT | wxALIGN_TOP, GetLabel().Find('&'));
}

} // namespace orvo::gui::wx
