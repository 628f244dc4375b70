#include "orvo/orvo_gui_wx_rotatedlabel.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace orvo::gui::wx {

RotatedLabel::RotatedLabel(wxWindow* parent, const String& text) : m_text(text), m_foreground(*wxBLACK)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    m_foreground.addObserver(this);
    SetForegroundColour(m_foreground.toWxColour());
    Bind(wxEVT_PAINT, &RotatedLabel::onPaint, this);
    fit();
}

RotatedLabel::~RotatedLabel()
{
    m_foreground.removeObserver(this);
}

void RotatedLabel::SetLabel(const wxString& text)
{
    if (String(text) == m_text)
        return;
    m_text = String(text);
    fit();
}

bool RotatedLabel::SetFont(const wxFont& font)
{
    const bool result = wxControl::SetFont(font);
    fit();
    return result;
}

void RotatedLabel::setAngle(int angle)
{
    const int normal = ((angle % 360) + 360) % 360 / 90 * 90;
    if (normal == m_angle)
        return;
    m_angle = normal;
    fit();
}

void RotatedLabel::setColour(const SmartColour& colour)
{
    m_foreground.removeObserver(this);
    m_foreground = colour;
    m_foreground.addObserver(this);
    SetForegroundColour(m_foreground.toWxColour());
    Refresh(true);
}

void RotatedLabel::onColourChanged(IColourSource*)
{
    SetForegroundColour(m_foreground.toWxColour());
    Refresh(true);
}

wxSize RotatedLabel::DoGetBestSize() const
{
    wxClientDC dc(const_cast<RotatedLabel*>(this));
    dc.SetFont(GetFont().IsOk() ? GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxSize size = dc.GetMultiLineTextExtent(m_text);
    if (m_angle == 90 || m_angle == 270)
        size = wxSize(size.y, size.x);
    int border = 0;
    switch (GetBorder())
    {
    case wxBORDER_SIMPLE:
    case wxBORDER_STATIC:
        border = 2;
        break;
    case wxBORDER_SUNKEN:
        border = 4;
        break;
    case wxBORDER_RAISED:
    case wxBORDER_THEME:
        border = 6;
        break;
    case wxBORDER_NONE:
        break;
    default:
        wxFAIL_MSG("unknown border style");
        break;
    }
    return size + wxSize(border, border);
}

void RotatedLabel::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    Refresh();
}

void RotatedLabel::fit()
{
    InvalidateBestSize();
    SetSize(GetBestSize(), wxSIZE_AUTO);
    Refresh();
}

void RotatedLabel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_foreground.toWxColour());
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    switch (m_angle)
    {
    case 90:
        dc.DrawRotatedText(m_text, 0, h - 1, 90);
        break;
    case 180:
        dc.DrawRotatedText(m_text, w - 1, h - 1, 180);
        break;
    case 270:
        dc.DrawRotatedText(m_text, w - 1, 0, 270);
        break;
    default:
        dc.DrawText(m_text, 0, 0);
        break;
    }
}

} // namespace orvo::gui::wx
