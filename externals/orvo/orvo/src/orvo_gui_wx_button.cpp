#include "orvo/orvo_gui_wx_button.h"

#include <wx/dcbuffer.h>

#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

ButtonBase::ButtonBase(wxWindow* parent, long style, wxWindowID id) : Panel(parent, L"button", style | wxWANTS_CHARS)
{
    if (id != -1)
        SetId(id);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                          wxEVT_MOTION})
        Bind(t, &ButtonBase::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = false;
        Refresh();
    });
    Bind(wxEVT_KEY_DOWN, &ButtonBase::onKey, this);
}

ButtonBase::~ButtonBase()
{
    if (HasCapture())
        ReleaseMouse();
}

void ButtonBase::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        if (!IsEnabled())
            return;
        m_pressed = true;
        if (!HasCapture())
            CaptureMouse();
        Refresh();
        return;
    }
    if (type == wxEVT_LEFT_UP)
    {
        const bool wasPressed = m_pressed;
        m_pressed = false;
        if (HasCapture())
            ReleaseMouse();
        Refresh();
        if (wasPressed && inside && IsEnabled())
            click();
        return;
    }
    const bool hover = type != wxEVT_LEAVE_WINDOW && inside;
    if (hover != m_hovered)
    {
        m_hovered = hover;
        Refresh();
    }
    event.Skip();
}

void ButtonBase::onKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (IsEnabled() && (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
    {
        click();
        return;
    }
    event.Skip();
}

void ButtonBase::click()
{
    // A slot may destroy the button.
    GuardedPtr<ButtonBase> self(this);
    clicked.emit();
    if (self.get())
    {
        wxCommandEvent command(wxEVT_BUTTON, GetId());
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    }
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : Button(parent, Icon(), label, style, id)
{
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, style, id), m_icon(icon), m_label(label)
{
    setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    setForeground(SmartColour(wxSYS_COLOUR_BTNTEXT));
    SetInitialSize();
}

Button::~Button() = default;

void Button::setIconColour(const SmartColour& colour)
{
    m_iconColour = colour;
    m_hasIconColour = true;
    Refresh();
}

void Button::setIcon(const Icon& icon)
{
    m_icon = icon;
    InvalidateBestSize();
    Refresh();
}

void Button::SetLabel(const wxString& label)
{
    m_label = String(label);
    InvalidateBestSize();
    Refresh();
}

wxString Button::GetLabel() const
{
    return m_label;
}

wxSize Button::DoGetBestClientSize() const
{
    const int margin = ScaleByDpi(this, 6);
    wxSize size(0, 0);
    const wxSize icon = m_icon.isEmpty() ? wxSize(0, 0) : m_icon.getBitmapSize(this);
    size.x += icon.x;
    size.y = std::max(size.y, icon.y);
    wxString text = m_label;
    text.Replace("&", "");
    if (!text.empty())
    {
        wxClientDC dc(const_cast<Button*>(this));
        dc.SetFont(GetFont());
        const wxSize extent = dc.GetTextExtent(text);
        size.x += extent.x + (icon.x ? margin : 0);
        size.y = std::max(size.y, extent.y);
        size.x = std::max(size.x + 2 * margin, ScaleByDpi(this, 75));
    }
    else
        size.x += 2 * margin;
    size.y += 2 * margin;
    return size;
}

void Button::onEraseBackground(wxEraseEvent&)
{
}

void Button::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paintTo(dc);
}

void Button::paintTo(wxDC& dc)
{
    const wxSize size = GetClientSize();
    wxColour back = backgroundColour();
    const wxColour text = IsEnabled() ? foreground().toWxColour() : GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    if (pressed())
        back = BlendColours(back, text, 0.25);
    else if (hovered())
        back = BlendColours(back, text, 0.12);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    if (!(GetWindowStyle() & wxBORDER_NONE))
    {
        dc.SetPen(wxPen(GetSystemColour(HasFocus() ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    wxBitmap bitmap;
    if (!m_icon.isEmpty())
    {
        Icon icon = m_hasIconColour && m_iconColour.toWxColour().IsOk() ? m_icon.colourized(m_iconColour.toWxColour())
                                                                        : m_icon;
        if (!IsEnabled())
            icon = icon.disabled();
        bitmap = icon.getBitmap(this);
    }
    wxString label = m_label;
    label.Replace("&", "");
    dc.SetFont(GetFont());
    const wxSize extent = label.empty() ? wxSize(0, 0) : dc.GetTextExtent(label);
    const int gap = bitmap.IsOk() && !label.empty() ? ScaleByDpi(this, 6) : 0;
    const int bw = bitmap.IsOk() ? bitmap.GetLogicalSize().x : 0;
    const int bh = bitmap.IsOk() ? bitmap.GetLogicalSize().y : 0;
    int x = (size.x - (bw + gap + extent.x)) / 2;
    if (bitmap.IsOk())
    {
        dc.DrawBitmap(bitmap, x, (size.y - bh) / 2, true);
        x += bw + gap;
    }
    if (!label.empty())
    {
        dc.SetTextForeground(text);
        dc.DrawText(label, x, (size.y - extent.y) / 2);
    }
}

Button* CreateOkButton(wxWindow* parent)
{
    return new Button(parent, translate(L"&Ok"), 0, wxID_OK);
}

Button* CreateCancelButton(wxWindow* parent)
{
    return new Button(parent, translate(L"&Cancel"), 0, wxID_CANCEL);
}

} // namespace orvo::gui::wx
