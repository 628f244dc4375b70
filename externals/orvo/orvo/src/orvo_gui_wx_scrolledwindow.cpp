#include "orvo/orvo_gui_wx_scrolledwindow.h"

#include <wx/settings.h>
#include <wx/dcclient.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
constexpr long kBorderBits = wxBORDER_SIMPLE | wxBORDER_RAISED | wxBORDER_SUNKEN | wxBORDER_THEME;
} // namespace

wxColour ScrollBarBackgroundColour()
{
    // Owner-drawn bars paint the shared scheme; native ones sit on a light track.
    return App::isThemed() ? ScrollBarColours::shared().background : ScrollBarColours::make(false).background;
}

int ScrollBarThickness(const wxWindow*, int orientation)
{
    const int metric =
        wxSystemSettings::GetMetric(orientation == wxHORIZONTAL ? wxSYS_HSCROLL_Y : wxSYS_VSCROLL_X);
    return metric > 0 ? metric : 14;
}

WindowScrollBar::WindowScrollBar(wxWindow* parent, int orientation)
    : ScrollBar(parent, orientation), m_orientation(orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL)
{
    setWindowScrollMode(true);
    // While frozen, size and move events go on to default processing; otherwise they end here.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        if (m_frozen)
            e.Skip();
        else
            Refresh(false);
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) { e.Skip(m_frozen); });
}

WindowScrollBar::~WindowScrollBar()
{
    if (HasCapture())
        ReleaseMouse();
}

void WindowScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh)
{
    ScrollBar::SetScrollbar(position, thumbSize, range, pageSize, refresh && !m_frozen);
}

bool WindowScrollBar::Enable(bool enable)
{
    const bool result = ScrollBar::Enable(enable);
    Refresh(false);
    return result;
}

void WindowScrollBar::setFrozen(bool frozen)
{
    m_frozen = frozen;
}

ScrolledWindowPanel::~ScrolledWindowPanel()
{
    for (WindowScrollBar* b : {m_horizontal, m_vertical})
        if (b && b->HasCapture())
            b->ReleaseMouse();
}

bool ScrolledWindowPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name)
{
    m_alwaysShowVertical = (style & wxALWAYS_SHOW_SB) != 0;
    m_ownBorder = !m_nativeBorder && (style & kBorderBits) != 0;
    // The toolkit keeps the scrolling arithmetic on its native bars, which stay hidden.
    const long panelStyle = m_nativeBorder
                                ? (style & ~long(wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB)) | wxCLIP_CHILDREN
                                : (style & ~(kBorderBits | wxALWAYS_SHOW_SB)) | wxBORDER_NONE | wxCLIP_CHILDREN;
    if (!wxPanel::Create(parent, id, position, size, panelStyle, name))
        return false;
    Bind(wxEVT_SIZE, &ScrolledWindowPanel::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScrolledWindowPanel::onErase, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(t, &ScrolledWindowPanel::onBarScroll, this);
    for (const wxEventTypeTag<wxScrollEvent>& t : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(t, &ScrolledWindowPanel::onNativeBarScroll, this);
    if (m_customBars)
    {
        bool created = false;
        if (((style & wxVSCROLL) || m_alwaysShowVertical) && m_verticalAllowed)
            m_vertical = new WindowScrollBar(this, wxVERTICAL), created = true;
        if ((style & wxHSCROLL) && m_horizontalAllowed)
            m_horizontal = new WindowScrollBar(this, wxHORIZONTAL), created = true;
        if (created)
        {
            // Nothing scrolls yet: the vertical bar of wxALWAYS_SHOW_SB stays, disabled.
            if (m_vertical)
            {
                if (m_alwaysShowVertical)
                    m_vertical->Enable(false);
                else
                    destroyBar(wxVERTICAL);
            }
            if (m_horizontal)
                destroyBar(wxHORIZONTAL);
            layoutBars();
        }
    }
    return true;
}

WindowScrollBar*& ScrolledWindowPanel::bar(int orientation)
{
    return orientation == wxVERTICAL ? m_vertical : m_horizontal;
}

WindowScrollBar* ScrolledWindowPanel::getScrollBar(int orientation) const
{
    return orientation == wxVERTICAL ? m_vertical : m_horizontal;
}

bool ScrolledWindowPanel::allowed(int orientation) const
{
    return m_customBars && (orientation == wxVERTICAL ? m_verticalAllowed : m_horizontalAllowed);
}

void ScrolledWindowPanel::destroyBar(int orientation)
{
    WindowScrollBar*& b = bar(orientation);
    if (!b)
        return;
    if (b->HasCapture())
        b->ReleaseMouse();
    b->Destroy();
    b = nullptr;
}

void ScrolledWindowPanel::barsChanged()
{
    if (!m_horizontal && !m_vertical && m_corner)
    {
        m_corner->Destroy();
        m_corner = nullptr;
    }
    layoutBars();
    Refresh();
    // The content lays itself out for the changed client area.
    wxSizeEvent event(GetSize(), GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void ScrolledWindowPanel::setCustomScrollBars(bool on)
{
    m_customBars = on;
    if (!on && (m_horizontal || m_vertical))
    {
        destroyBar(wxHORIZONTAL);
        destroyBar(wxVERTICAL);
        barsChanged();
    }
}

void ScrolledWindowPanel::setHorizontalScrollBarAllowed(bool on)
{
    m_horizontalAllowed = on;
    if (!on && m_horizontal)
    {
        destroyBar(wxHORIZONTAL);
        barsChanged();
    }
}

void ScrolledWindowPanel::setVerticalScrollBarAllowed(bool on)
{
    m_verticalAllowed = on;
    if (!on && m_vertical)
    {
        destroyBar(wxVERTICAL);
        barsChanged();
    }
}

void ScrolledWindowPanel::SetScrollbar(int orientation, int position, int thumbSize, int range, bool refresh)
{
    wxASSERT_MSG(thumbSize <= range || range == 0, "page size can't be greater than range");
    if (thumbSize > range && range != 0)
        return;
    WindowScrollBar*& b = bar(orientation);
    bool changed = false;
    if (range != 0 && thumbSize < range)
    {
        if (!allowed(orientation))
            return;
        if (b)
        {
            if (m_alwaysShowVertical && orientation == wxVERTICAL)
                b->Enable(true);
        }
        else
        {
            b = new WindowScrollBar(this, orientation);
            changed = true;
        }
        b->SetScrollbar(position, thumbSize, range, thumbSize, refresh);
    }
    else
    {
        if (!b)
            return;
        if (orientation == wxVERTICAL && m_alwaysShowVertical)
        {
            b->SetScrollbar(position, thumbSize, range, thumbSize, refresh);
            b->Enable(false);
        }
        else
        {
            destroyBar(orientation);
            changed = true;
        }
    }
    if (changed)
        barsChanged();
}

void ScrolledWindowPanel::SetScrollPos(int orientation, int position, bool refresh)
{
    wxPanel::SetScrollPos(orientation, position, refresh);
    if (WindowScrollBar* b = getScrollBar(orientation))
        b->SetThumbPosition(position);
}

int ScrolledWindowPanel::GetScrollPos(int orientation) const
{
    const WindowScrollBar* b = getScrollBar(orientation);
    return b ? b->GetThumbPosition() : wxPanel::GetScrollPos(orientation);
}

int ScrolledWindowPanel::GetScrollThumb(int orientation) const
{
    const WindowScrollBar* b = getScrollBar(orientation);
    return b ? b->GetThumbSize() : 0;
}

int ScrolledWindowPanel::GetScrollRange(int orientation) const
{
    const WindowScrollBar* b = getScrollBar(orientation);
    return b ? b->GetRange() : 0;
}

void ScrolledWindowPanel::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    if (dx == 0 && dy == 0)
        return;
    for (WindowScrollBar* b : {m_horizontal, m_vertical})
        if (b)
            b->setFrozen(true);
    int w = 0, h = 0;
    DoGetClientSize(&w, &h);
    const wxRect client(GetClientAreaOrigin(), wxSize(w, h));
    wxPanel::ScrollWindow(dx, dy, rect ? rect : &client);
    for (WindowScrollBar* b : {m_horizontal, m_vertical})
        if (b)
        {
            b->setFrozen(false);
            b->Refresh(false);
        }
    layoutBars();
    Refresh();
    Update();
}

wxPoint ScrolledWindowPanel::GetClientAreaOrigin() const
{
    return m_ownBorder ? wxPoint(1, 1) : wxPoint(0, 0);
}

void ScrolledWindowPanel::DoGetClientSize(int* width, int* height) const
{
    if (m_nativeBorder)
    {
        wxPanel::DoGetClientSize(width, height);
        return;
    }
    // The panel has no native border; GTK takes a little room for its hidden bars, which
    // the library's own bars replace.
    int w = 0, h = 0;
    DoGetSize(&w, &h);
    if (m_vertical)
        w -= ScrollBarThickness(this, wxVERTICAL);
    if (m_horizontal)
        h -= ScrollBarThickness(this, wxHORIZONTAL);
    if (m_ownBorder)
        w -= 2, h -= 2;
    if (width)
        *width = std::max(w, 0);
    if (height)
        *height = std::max(h, 0);
}

void ScrolledWindowPanel::DoSetClientSize(int width, int height)
{
    if (m_nativeBorder)
    {
        wxPanel::DoSetClientSize(width, height);
        return;
    }
    if (m_vertical)
        width += ScrollBarThickness(this, wxVERTICAL);
    if (m_horizontal)
        height += ScrollBarThickness(this, wxHORIZONTAL);
    if (m_ownBorder)
        width += 2, height += 2;
    SetSize(width, height);
}

wxSize ScrolledWindowPanel::GetWindowBorderSize() const
{
    if (m_nativeBorder)
        return wxPanel::GetWindowBorderSize();
    return m_ownBorder ? wxSize(2, 2) : wxSize(0, 0);
}

wxHitTest ScrolledWindowPanel::DoHitTest(wxCoord x, wxCoord y) const
{
    const wxSize size = GetSize();
    if (x < 0 || y < 0 || x >= size.x || y >= size.y)
        return wxHT_WINDOW_OUTSIDE;
    const bool onVertical = m_vertical && x >= m_vertical->GetPosition().x;
    const bool onHorizontal = m_horizontal && y >= m_horizontal->GetPosition().y;
    if (onVertical && onHorizontal)
        return wxHT_SCROLLBAR_LAST;
    if (onVertical)
        return wxHT_SCROLLBAR_FIRST;
    if (onHorizontal)
        return wxHT_SCROLLBAR_FIRST;
    return wxHT_WINDOW_INSIDE;
}

void ScrolledWindowPanel::layoutBars()
{
    int W = 0, H = 0;
    DoGetSize(&W, &H);
    const int v = m_vertical ? ScrollBarThickness(this, wxVERTICAL) : 0;
    const int h = m_horizontal ? ScrollBarThickness(this, wxHORIZONTAL) : 0;
    if (m_vertical)
    {
        m_vertical->SetSize(W - v, 0, v, H - h);
        m_vertical->Raise();
    }
    if (m_horizontal)
    {
        m_horizontal->SetSize(0, H - h, W - v, h);
        m_horizontal->Raise();
    }
    if (m_vertical && m_horizontal)
    {
        if (!m_corner)
        {
            m_corner = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                                   L"panel");
            m_corner->SetBackgroundColour(ScrollBarBackgroundColour());
        }
        m_corner->SetSize(W - v, H - h, v, h);
        m_corner->Raise();
    }
    else if (m_corner)
    {
        m_corner->Destroy();
        m_corner = nullptr;
    }
    for (WindowScrollBar* b : {m_horizontal, m_vertical})
        if (b)
            b->Refresh(false);
}

void ScrolledWindowPanel::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_horizontal || m_vertical)
        layoutBars();
}

void ScrolledWindowPanel::onErase(wxEraseEvent& event)
{
    wxDC* dc = event.GetDC();
    if (!dc)
    {
        event.Skip();
        return;
    }
    wxColour back = (UseBgCol() || !GetParent()) ? GetBackgroundColour() : GetParent()->GetBackgroundColour();
    if (!back.IsOk())
        back = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    dc->SetBackground(wxBrush(back));
    dc->Clear();
    int w = 0, h = 0;
    DoGetClientSize(&w, &h);
    if (m_ownBorder)
    {
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        dc->SetPen(wxPen(App::isDarkTheme() ? wxColour(62, 62, 66) : GetSystemColour(wxSYS_COLOUR_BTNSHADOW)));
        dc->DrawRectangle(0, 0, w + 2, h + 2);
    }
}

void ScrolledWindowPanel::onBarScroll(wxScrollWinEvent& event)
{
    // The bars report to the panel; the scroll helper, pushed on the panel, takes them from here.
    event.Skip();
}

void ScrolledWindowPanel::onNativeBarScroll(wxScrollEvent& event)
{
    // A native bar reports as a control; its movements become the panel's own window scroll
    // events. The finished change goes on as it came.
    wxObject* source = event.GetEventObject();
    const bool ours = source && (source == m_horizontal || source == m_vertical);
    if (!ours || event.GetEventType() == wxEVT_SCROLL_CHANGED)
    {
        event.Skip();
        return;
    }
    wxEventType type = wxEVT_NULL;
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_SCROLL_TOP)
        type = wxEVT_SCROLLWIN_TOP;
    else if (t == wxEVT_SCROLL_BOTTOM)
        type = wxEVT_SCROLLWIN_BOTTOM;
    else if (t == wxEVT_SCROLL_LINEUP)
        type = wxEVT_SCROLLWIN_LINEUP;
    else if (t == wxEVT_SCROLL_LINEDOWN)
        type = wxEVT_SCROLLWIN_LINEDOWN;
    else if (t == wxEVT_SCROLL_PAGEUP)
        type = wxEVT_SCROLLWIN_PAGEUP;
    else if (t == wxEVT_SCROLL_PAGEDOWN)
        type = wxEVT_SCROLLWIN_PAGEDOWN;
    else if (t == wxEVT_SCROLL_THUMBTRACK)
        type = wxEVT_SCROLLWIN_THUMBTRACK;
    else
        type = wxEVT_SCROLLWIN_THUMBRELEASE;
    wxScrollWinEvent win(type, event.GetPosition(), event.GetOrientation());
    win.SetEventObject(this);
    GetEventHandler()->ProcessEvent(win);
}

ScrolledWindow::ScrolledWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name)
    : wxScrolled<ScrolledWindowPanel>(parent, id, position, size, DarkThemeBorderStyle(style), name)
{
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
}

ScrolledWindow::ScrolledWindow(NativeBorder, wxWindow* parent, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style, const wxString& name)
{
    // No native scrolled window to hide bars of.
    setNativeBorder(true);
    Create(parent, id, position, size, DarkThemeBorderStyle(style), name);
}

ScrolledWindow::~ScrolledWindow() = default;

void ScrolledWindow::AdjustScrollbars()
{
    wxScrolled<ScrolledWindowPanel>::AdjustScrollbars();
    syncBars();
}

void ScrolledWindow::DoScroll(int x, int y)
{
    wxScrolled<ScrolledWindowPanel>::DoScroll(x, y);
    syncBars();
}

void ScrolledWindow::syncBars()
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    for (auto [orientation, position] : {std::pair{int(wxHORIZONTAL), x}, std::pair{int(wxVERTICAL), y}})
    {
        const int lines = GetScrollLines(orientation);
        const int page = GetScrollPageSize(orientation);
        if (lines > 0 && page < lines)
            SetScrollbar(orientation, position, page, lines, true);
        else
            SetScrollbar(orientation, 0, 0, 0, true);
    }
}

void ScrolledWindow::DoSetToolTip(wxToolTip* tip)
{
    wxScrolled<ScrolledWindowPanel>::DoSetToolTip(tip);
    wxWindow* target = GetTargetWindow();
    if (tip && target && target != this)
        target->SetToolTip(tip->GetTip());
}

} // namespace orvo::gui::wx
