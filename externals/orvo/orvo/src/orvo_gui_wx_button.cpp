#include "orvo/orvo_gui_wx_button.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

wxIMPLEMENT_ABSTRACT_CLASS(ButtonBase, wxControl);

ButtonBase::ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const Icon& icon, long style)
    : m_icon(icon)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE, wxDefaultValidator, "button");
    wxControl::SetLabel(label);
    Bind(wxEVT_PAINT, &ButtonBase::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEFT_UP, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &ButtonBase::onMouse, this);
    Bind(wxEVT_MOTION, &ButtonBase::onMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &ButtonBase::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ButtonBase::onCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ButtonBase::onKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &ButtonBase::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ButtonBase::onFocus, this);
    SetInitialSize();
}

ButtonBase::~ButtonBase()
{
    if (HasCapture())
        ReleaseMouse();
}

void ButtonBase::SetLabel(const wxString& label)
{
    if (label == GetLabel())
        return;
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool ButtonBase::AcceptsFocus() const
{
    return IsShown() && IsEnabled();
}

bool ButtonBase::Enable(bool enable)
{
    if (!wxControl::Enable(enable))
        return false;
    Refresh();
    return true;
}

void ButtonBase::SetDefault()
{
    if (auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow))
        top->SetDefaultItem(this);
    Refresh();
}

bool ButtonBase::isDefault() const
{
    auto* top = wxDynamicCast(wxGetTopLevelParent(const_cast<ButtonBase*>(this)), wxTopLevelWindow);
    return top && top->GetDefaultItem() == this;
}

void ButtonBase::setIcon(const Icon& icon)
{
    m_icon = icon;
    InvalidateBestSize();
    Refresh();
}

void ButtonBase::setBackground(const SmartColour& colour)
{
    m_background = colour;
    Refresh();
}

void ButtonBase::setForeground(const SmartColour& colour)
{
    m_foreground = colour;
    Refresh();
}

void ButtonBase::click()
{
    if (!IsEnabled())
        return;
    GuardedPtr<ButtonBase> self(this);
    clicked.emit();
    if (!self)
        return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void ButtonBase::onStateChanged()
{
    Refresh();
}

wxSize ButtonBase::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<ButtonBase*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabelText());
    const int scale = DpiScalePercent(this);
    int width = text.x + ScaleByPercent(scale, 24);
    int height = text.y + ScaleByPercent(scale, 12);
    const wxSize iconSize = m_icon.getBitmapSize(this);
    if (iconSize.x > 0)
    {
        width += iconSize.x + (text.x > 0 ? ScaleByPercent(scale, 6) : 0);
        height = std::max(height, iconSize.y + ScaleByPercent(scale, 8));
    }
    width = std::max(width, ScaleByPercent(scale, 75));
    return wxSize(width, height);
}

void ButtonBase::paintButton(wxDC&)
{
}

void ButtonBase::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxGCDC gdc(dc);
    paintButton(gdc);
}

void ButtonBase::onMouse(wxMouseEvent& event)
{
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    const bool hot = m_hot, pressed = m_pressed;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        m_hot = true;
    else if (type == wxEVT_LEAVE_WINDOW)
        m_hot = HasCapture() && inside;
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        if (IsEnabled())
        {
            if (!HasCapture())
                CaptureMouse();
            m_pressed = true;
            if (AcceptsFocus())
                SetFocus();
        }
    }
    else if (type == wxEVT_MOTION)
    {
        m_hot = inside;
        if (HasCapture())
            m_pressed = inside;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        const bool wasPressed = m_pressed;
        m_pressed = false;
        if (HasCapture())
            ReleaseMouse();
        if (hot != m_hot || pressed != m_pressed)
            onStateChanged();
        if (wasPressed && inside)
            click();
        event.Skip();
        return;
    }
    if (hot != m_hot || pressed != m_pressed)
        onStateChanged();
    event.Skip();
}

void ButtonBase::onCaptureLost(wxMouseCaptureLostEvent&)
{
    m_pressed = false;
    onStateChanged();
}

void ButtonBase::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!event.HasAnyModifiers())
        {
            click();
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void ButtonBase::onFocus(wxFocusEvent& event)
{
    onStateChanged();
    event.Skip();
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, Icon(), style)
{
    themedSetup();
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, icon, style)
{
    themedSetup();
}

void Button::themedSetup()
{
    if (App::isThemed())
    {
        m_foreground = SmartColour(wxSYS_COLOUR_BTNTEXT);
        m_background = SmartColour(wxSYS_COLOUR_BTNFACE);
    }
}

void Button::setIconColour(const SmartColour& colour)
{
    m_iconColour = colour;
    Refresh();
}

void Button::paintButton(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int scale = DpiScalePercent(this);
    const bool enabled = IsEnabled();
    const wxColour face = m_background.toWxColour();
    const wxColour highlight = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    wxColour fill = face;
    if (enabled && isPressed())
        fill = BlendColours(face, highlight, 0.35);
    else if (enabled && isHot())
        fill = BlendColours(face, highlight, 0.15);
    const bool focused = HasFocus();
    wxColour border = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
    if (enabled && (focused || isDefault()))
        border = highlight;

    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : face));
    dc.Clear();
    dc.SetPen(wxPen(border, focused ? 2 : 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(1, 1, size.x - 2, size.y - 2, ScaleByPercent(scale, 3));

    wxBitmap bitmap;
    if (!icon().isEmpty())
    {
        const Icon shown = enabled ? icon() : icon().disabled();
        bitmap = shown.bitmap(scale);
        if (bitmap.IsOk() && m_iconColour.isValid())
            bitmap = TintBitmap(bitmap, m_iconColour.toWxColour());
    }
    wxString text;
    const int accel = wxControl::FindAccelIndex(GetLabel(), &text);
    dc.SetFont(GetFont());
    dc.SetTextForeground(enabled ? m_foreground.toWxColour() : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
    const wxSize textSize = text.empty() ? wxSize() : dc.GetTextExtent(text);
    const int gap = bitmap.IsOk() && !text.empty() ? ScaleByPercent(scale, 6) : 0;
    const int contentWidth = (bitmap.IsOk() ? bitmap.GetLogicalWidth() : 0) + gap + textSize.x;
    int x = (size.x - contentWidth) / 2;
    if (bitmap.IsOk())
    {
        dc.DrawBitmap(bitmap, x, (size.y - int(bitmap.GetLogicalHeight())) / 2, true);
        x += int(bitmap.GetLogicalWidth()) + gap;
    }
    if (!text.empty())
        dc.DrawLabel(text, wxRect(x, 0, textSize.x, size.y), wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL, accel);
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
