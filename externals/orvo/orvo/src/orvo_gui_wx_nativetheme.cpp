#include "orvo/orvo_gui_wx_nativetheme.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/window.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

String ApplyExplorerTheme(wxWindow* window)
{
    if (!window || !App::isThemed())
        return String();
    return App::isDarkTheme() ? String("DarkMode_Explorer") : String("EXPLORER");
}

void RefreshWindowFrame(wxWindow* window)
{
    if (window)
        window->Refresh(false);
}

long HandleThemedBorderMessage(bool on, wxWindow* window, ThemedBorderRequest& request)
{
    request.handled = false;
    if (!on || !window)
        return 0;
    const long border = window->GetWindowStyleFlag() & wxBORDER_MASK;
    const bool themedBorder = App::isThemed() && border == wxBORDER_THEME;
    switch (request.message) {
    case ThemedBorderMessage::Size:
        RefreshWindowFrame(window);
        return 0;
    case ThemedBorderMessage::CalcClientRect:
        if (themedBorder) {
            request.rect.Deflate(1);
            request.handled = true;
        }
        return 0;
    case ThemedBorderMessage::Paint: {
        if (!request.dc)
            return 0;
        const wxRect all(wxPoint(0, 0), window->GetSize());
        if (themedBorder) {
            int flags = 0;
            if (window->HasFocus())
                flags |= wxCONTROL_FOCUSED;
            if (!window->IsEnabled())
                flags |= wxCONTROL_DISABLED;
            wxRendererNative::Get().DrawTextCtrl(window, *request.dc, all, flags);
            request.handled = true;
        } else if (border == wxBORDER_SIMPLE && App::isDarkTheme()) {
            request.dc->SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW)));
            request.dc->SetBrush(*wxTRANSPARENT_BRUSH);
            request.dc->DrawRectangle(all);
        }
        return 0;
    }
    default:
        return 0;
    }
}

wxSize TreeExpanderFallbackSize(int scalePercent)
{
    const int side = 10 * (scalePercent == 0 ? 100 : scalePercent) / 100;
    return wxSize(side, side);
}

wxSize TreeExpanderSize(const wxWindow* window)
{
    if (App::isThemed() && window) {
        const wxSize size = wxRendererNative::Get().GetExpanderSize(const_cast<wxWindow*>(window));
        if (size.x > 0)
            return size;
    }
    return TreeExpanderFallbackSize(WindowScalePercent(window));
}

void DrawTreeExpander(wxWindow* window, wxDC& dc, const wxRect& rect, int flags)
{
    wxRendererNative::Get().DrawTreeItemButton(window, dc, rect, flags);
}

} // namespace orvo::gui::wx
