#include "orvo/orvo_gui_wx_radiobuttondrawing.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
constexpr int kMarkSide = 20;
}

int RadioButtonRendererFlags(const RadioButtonState& state)
{
    int flags = 0;
    if (state.focused)
        flags |= wxCONTROL_FOCUSED;
    if (state.current)
        flags |= wxCONTROL_CURRENT;
    if (state.checked)
        flags |= wxCONTROL_CHECKED;
    if (!state.enabled)
        flags |= wxCONTROL_DISABLED;
    return flags;
}

RadioButtonGeometry RadioButtonLayout(const wxRect& client, int charWidth, int charHeight, int textWidth, int dpiPercent)
{
    RadioButtonGeometry g;
    g.mark = wxRect(0, client.y + (client.height - kMarkSide) / 2, kMarkSide, kMarkSide);
    g.label.height = charHeight;
    g.label.y = client.y + (client.height - charHeight) / 2 - 1;
    g.label.x = g.mark.x + g.mark.width + charWidth - 5;
    g.label.width = std::min(client.width - g.label.x, textWidth);
    const int percent = dpiPercent > 0 ? dpiPercent : 100;
    const int grow = percent * 2 / 100;
    g.focus = wxRect(g.label).Inflate(grow, grow).Intersect(client);
    return g;
}

bool PointerIsOver(const wxWindow* button)
{
    const wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition());
    for (; under; under = under->GetParent())
        if (under == button)
            return true;
    return false;
}

void DrawRadioButton(wxWindow* button, wxDC& dc, const wxString& label, const RadioButtonState& state,
                     const wxColour& background, const wxColour& foreground)
{
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    const wxRect client(button->GetClientSize());
    const wxString text = wxControl::RemoveMnemonics(label);
    const int accel = wxControl::FindAccelIndex(label);
    const RadioButtonGeometry g =
        RadioButtonLayout(client, dc.GetCharWidth(), dc.GetCharHeight(), dc.GetTextExtent(text).x, WindowScalePercent(button));
    wxRendererNative::Get().DrawRadioBitmap(button, dc, g.mark, RadioButtonRendererFlags(state));
    dc.SetTextForeground(state.enabled ? foreground : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
    if (state.focused) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(BlendColours(background, foreground, 0.4), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(g.focus);
    }
    dc.DrawLabel(text, wxNullBitmap, g.label, wxALIGN_LEFT | wxALIGN_TOP, accel);
}

} // namespace orvo::gui::wx
