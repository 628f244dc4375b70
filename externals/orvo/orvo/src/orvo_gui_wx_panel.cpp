#include "orvo/orvo_gui_wx_panel.h"

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

#include <wx/dcclient.h>

namespace orvo::gui::wx {

Panel::Panel(wxWindow* parent, long style)
{
    init(style, "panel", parent);
}

Panel::Panel(wxWindow* parent, const String& name, long style)
{
    init(style, name, parent);
}

Panel::Panel(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long style, const wxString& name)
{
    init(style, name, parent);
}

void Panel::init(long style, const wxString& name, wxWindow* parent)
{
    wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, DarkThemeBorderStyle(style), name);
    // The theme's colours at construction, held as fixed values.
    SetBackgroundColour(m_background.toWxColour());
    SetForegroundColour(m_foreground.toWxColour());
    m_background.addObserver(this);
    m_foreground.addObserver(this);
    if (App* app = App::instance())
        app->focusChanged.connect(this, &Panel::onFocusChanged);
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& e) { onEraseBackground(e); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) { onPaint(e); });
}

Panel::~Panel()
{
    m_background.removeObserver(this);
    m_foreground.removeObserver(this);
}

wxColour Panel::backgroundColour() const
{
    if (m_transparent && GetParent())
        return GetParent()->GetBackgroundColour();
    return m_background.toWxColour();
}

void Panel::setFocusPolicy(int policy)
{
    m_focusPolicy = policy;
}

void Panel::onFocusChanged()
{
    if (!m_themedBorder)
        return;
    const bool focused = HasFocus();
    if (focused == m_hadFocus)
        return;
    m_hadFocus = focused;
    // GTK gives the panel no frame of its own: the border is part of the client painting.
    Refresh();
}

void Panel::onEraseBackground(wxEraseEvent& event)
{
    if (GetBackgroundStyle() == wxBG_STYLE_PAINT)
        return;
    wxDC* dc = event.GetDC();
    if (!dc)
    {
        event.Skip();
        return;
    }
    dc->SetBackground(wxBrush(backgroundColour()));
    dc->Clear();
}

void Panel::onPaint(wxPaintEvent& event)
{
    if (!m_paintHandler && !m_themedBorder)
    {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    if (m_paintHandler)
        m_paintHandler(m_paintUserData, dc);
    if (m_themedBorder)
    {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(GetSystemColour(m_hadFocus ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW)));
        const wxSize size = GetClientSize();
        dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
    }
}

bool Panel::HasFocus() const
{
    if (m_focusIncludesChildren)
        return IsDescendantOf(wxWindow::FindFocus(), this);
    return wxPanel::HasFocus();
}

bool Panel::AcceptsFocus() const
{
    if (m_focusPolicy == -1)
        return wxPanel::AcceptsFocus();
    return m_focusPolicy == 0;
}

bool Panel::AcceptsFocusFromKeyboard() const
{
    if (m_focusPolicy == -1)
        return wxPanel::AcceptsFocusFromKeyboard();
    return m_focusPolicy == 0;
}

bool Panel::SetBackgroundColour(const wxColour& colour)
{
    m_background.setColour(ToRgba(colour));
    const bool result = wxPanel::SetBackgroundColour(colour);
    Refresh();
    return result;
}

bool Panel::SetForegroundColour(const wxColour& colour)
{
    m_foreground.setColour(ToRgba(colour));
    const bool result = wxPanel::SetForegroundColour(colour);
    Refresh();
    return result;
}

bool Panel::HasTransparentBackground()
{
    return m_transparent;
}

bool Panel::Enable(bool enable)
{
    const bool result = wxPanel::Enable(enable);
    Refresh();
    return result;
}

void Panel::setBackground(const SmartColour& colour)
{
    m_background = colour;
    applyColours();
}

void Panel::setForeground(const SmartColour& colour)
{
    m_foreground = colour;
    applyColours();
}

void Panel::setPaintHandler(PaintHandler handler, void* userData)
{
    m_paintHandler = handler;
    m_paintUserData = userData;
    Refresh();
}

void Panel::layoutLater()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    GuardedPtr<Panel> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (Panel* panel = self.get())
        {
            panel->m_layoutPending = false;
            panel->Layout();
        }
    }));
}

void Panel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    if (transparent && GetParent())
        wxPanel::SetBackgroundColour(GetParent()->GetBackgroundColour());
    else
        wxPanel::SetBackgroundColour(m_background.toWxColour());
    Refresh();
}

void Panel::onColourChanged(IColourSource*)
{
    applyColours();
}

void Panel::applyColours()
{
    // The toolkit's own setters: the smart colours keep following their sources.
    wxPanel::SetBackgroundColour(backgroundColour());
    wxPanel::SetForegroundColour(m_foreground.toWxColour());
    Refresh();
}

} // namespace orvo::gui::wx
