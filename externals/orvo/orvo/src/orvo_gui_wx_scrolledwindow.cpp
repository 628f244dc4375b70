#include "orvo/orvo_gui_wx_scrolledwindow.h"

#include <wx/dcbuffer.h>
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
    static wxColour colour;
    colour = App::isDarkTheme() ? wxColour(62, 62, 66)
                                : BlendColours(GetSystemColour(wxSYS_COLOUR_BTNFACE), *wxWHITE, 0.5);
    return colour;
}

int ScrollBarThickness(const wxWindow* window)
{
    return ScaleByDpi(window, 14);
}

WindowScrollBar::WindowScrollBar(wxWindow* parent, int orientation) : m_orientation(orientation)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, L"scrollbar");
    SetInitialSize();
    Bind(wxEVT_PAINT, &WindowScrollBar::onPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW,
                          wxEVT_ENTER_WINDOW})
        Bind(t, &WindowScrollBar::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &WindowScrollBar::onCaptureLost, this);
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

wxSize WindowScrollBar::DoGetBestClientSize() const
{
    const int t = ScrollBarThickness(this);
    return m_orientation == wxVERTICAL ? wxSize(t, 2 * t) : wxSize(2 * t, t);
}

void WindowScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh)
{
    m_range = std::max(range, 0);
    m_thumb = std::clamp(thumbSize, 0, m_range);
    m_page = pageSize;
    m_position = std::clamp(position, 0, std::max(0, m_range - m_thumb));
    if (refresh && !m_frozen)
        Refresh(false);
}

void WindowScrollBar::SetThumbPosition(int position)
{
    m_position = std::clamp(position, 0, std::max(0, m_range - m_thumb));
    if (!m_frozen)
        Refresh(false);
}

bool WindowScrollBar::Enable(bool enable)
{
    const bool result = wxControl::Enable(enable);
    Refresh(false);
    return result;
}

void WindowScrollBar::setFrozen(bool frozen)
{
    m_frozen = frozen;
}

int WindowScrollBar::trackLength() const
{
    const wxSize size = GetClientSize();
    return m_orientation == wxVERTICAL ? size.y : size.x;
}

wxRect WindowScrollBar::thumbRect() const
{
    const int length = trackLength();
    if (m_range <= 0 || m_thumb >= m_range || length <= 0 || !IsEnabled())
        return wxRect();
    const int minimum = std::min(length, ScaleByDpi(this, 16));
    const int thumb = std::max(minimum, static_cast<int>(static_cast<long long>(length) * m_thumb / m_range));
    const int free = length - thumb;
    const int scrollable = m_range - m_thumb;
    const int start = scrollable > 0 ? static_cast<int>(static_cast<long long>(free) * m_position / scrollable) : 0;
    const wxSize size = GetClientSize();
    const int inset = std::max(1, ScaleByDpi(this, 3));
    return m_orientation == wxVERTICAL ? wxRect(inset, start, size.x - 2 * inset, thumb)
                                       : wxRect(start, inset, thumb, size.y - 2 * inset);
}

int WindowScrollBar::positionAt(int pixel) const
{
    const wxRect thumb = thumbRect();
    const int thumbLength = m_orientation == wxVERTICAL ? thumb.height : thumb.width;
    const int free = trackLength() - thumbLength;
    if (free <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pixel) * (m_range - m_thumb) / free);
}

void WindowScrollBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(ScrollBarBackgroundColour()));
    dc.Clear();
    const wxRect thumb = thumbRect();
    if (thumb.IsEmpty())
        return;
    const bool dark = App::isDarkTheme();
    wxColour colour = dark ? wxColour(104, 104, 104) : wxColour(194, 194, 194);
    if (m_dragging)
        colour = dark ? wxColour(158, 158, 158) : wxColour(120, 120, 120);
    else if (m_hot)
        colour = dark ? wxColour(130, 130, 130) : wxColour(160, 160, 160);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(thumb);
}

void WindowScrollBar::report(wxEventType type, int position)
{
    wxScrollWinEvent event(type, position, m_orientation);
    event.SetEventObject(GetParent());
    GetParent()->GetEventHandler()->ProcessEvent(event);
}

void WindowScrollBar::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const wxPoint p = event.GetPosition();
    const int along = m_orientation == wxVERTICAL ? p.y : p.x;
    const wxRect thumb = thumbRect();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        if (thumb.IsEmpty())
            return;
        const int thumbStart = m_orientation == wxVERTICAL ? thumb.y : thumb.x;
        const int thumbEnd = thumbStart + (m_orientation == wxVERTICAL ? thumb.height : thumb.width);
        if (along < thumbStart)
            report(wxEVT_SCROLLWIN_PAGEUP, m_position);
        else if (along >= thumbEnd)
            report(wxEVT_SCROLLWIN_PAGEDOWN, m_position);
        else
        {
            m_dragging = true;
            m_dragOffset = along - thumbStart;
            if (!HasCapture())
                CaptureMouse();
            Refresh(false);
        }
        return;
    }
    if (type == wxEVT_LEFT_UP)
    {
        if (m_dragging)
        {
            m_dragging = false;
            if (HasCapture())
                ReleaseMouse();
            report(wxEVT_SCROLLWIN_THUMBRELEASE, m_position);
            Refresh(false);
        }
        return;
    }
    if (type == wxEVT_MOTION && m_dragging)
    {
        const int position = std::clamp(positionAt(along - m_dragOffset), 0, std::max(0, m_range - m_thumb));
        if (position != m_position)
        {
            m_position = position;
            report(wxEVT_SCROLLWIN_THUMBTRACK, position);
            Refresh(false);
        }
        return;
    }
    const bool hot = type != wxEVT_LEAVE_WINDOW && thumb.Contains(p);
    if (hot != m_hot)
    {
        m_hot = hot;
        Refresh(false);
    }
}

void WindowScrollBar::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_dragging)
    {
        m_dragging = false;
        report(wxEVT_SCROLLWIN_THUMBRELEASE, m_position);
        Refresh(false);
    }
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
    m_ownBorder = (style & kBorderBits) != 0;
    // The toolkit keeps the scrolling arithmetic on its native bars, which stay hidden.
    const long panelStyle = (style & ~(kBorderBits | wxALWAYS_SHOW_SB)) | wxBORDER_NONE | wxCLIP_CHILDREN;
    if (!wxPanel::Create(parent, id, position, size, panelStyle, name))
        return false;
    Bind(wxEVT_SIZE, &ScrolledWindowPanel::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScrolledWindowPanel::onErase, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(t, &ScrolledWindowPanel::onBarScroll, this);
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
    // The panel has no native border; GTK takes a little room for its hidden bars, which
    // the library's own bars replace.
    int w = 0, h = 0;
    DoGetSize(&w, &h);
    if (m_vertical)
        w -= ScrollBarThickness(this);
    if (m_horizontal)
        h -= ScrollBarThickness(this);
    if (m_ownBorder)
        w -= 2, h -= 2;
    if (width)
        *width = std::max(w, 0);
    if (height)
        *height = std::max(h, 0);
}

void ScrolledWindowPanel::DoSetClientSize(int width, int height)
{
    if (m_vertical)
        width += ScrollBarThickness(this);
    if (m_horizontal)
        height += ScrollBarThickness(this);
    if (m_ownBorder)
        width += 2, height += 2;
    SetSize(width, height);
}

wxSize ScrolledWindowPanel::GetWindowBorderSize() const
{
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
    const int v = m_vertical ? ScrollBarThickness(this) : 0;
    const int h = m_horizontal ? ScrollBarThickness(this) : 0;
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

ScrolledWindow::ScrolledWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name)
    : wxScrolled<ScrolledWindowPanel>(parent, id, position, size, DarkThemeBorderStyle(style), name)
{
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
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
