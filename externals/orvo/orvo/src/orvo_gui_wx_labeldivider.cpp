#include "orvo/orvo_gui_wx_labeldivider.h"

#include <wx/dcclient.h>

#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

LabelDivider::LabelDivider(wxWindow* parent, const String& text) : Panel(parent, String(L"staticText"), wxBORDER_NONE), m_text(text)
{
    setTransparent();
    SetInitialSize();
}

void LabelDivider::SetLabel(const wxString& text)
{
    m_text = String(text);
    InvalidateBestSize();
    Refresh();
}

int LabelDivider::lineStart() const
{
    if (m_text.empty())
        return 0;
    wxClientDC dc(const_cast<LabelDivider*>(this));
    dc.SetFont(GetFont());
    return dc.GetTextExtent(m_text).x + dc.GetCharWidth();
}

wxSize LabelDivider::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<LabelDivider*>(this));
    dc.SetFont(GetFont());
    const int height = m_text.empty() ? ScaleByDpi(this, 5) : dc.GetCharHeight();
    return wxSize(lineStart() + ScaleByDpi(this, 20), height);
}

void LabelDivider::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    const wxSize size = GetClientSize();
    if (!m_text.empty())
    {
        dc.SetFont(GetFont());
        dc.SetTextForeground(IsEnabled() ? GetSystemColour(wxSYS_COLOUR_BTNTEXT) : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
        dc.DrawText(m_text, 0, (size.y - dc.GetCharHeight()) / 2);
    }
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1));
    dc.DrawLine(lineStart(), size.y / 2, size.x, size.y / 2);
}

} // namespace orvo::gui::wx
