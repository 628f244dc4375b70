#include "orvo/orvo_gui_wx_scrollbar.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

wxColour hex(unsigned rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

wxRect toWx(const GridRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

enum Glyph { GlyphLeft, GlyphRight, GlyphUp, GlyphDown };

const char* glyphPath(Glyph glyph)
{
    switch (glyph) {
    case GlyphLeft:
        return "m 11,3 -5,5 5,5 z";
    case GlyphRight:
        return "m 5,3 5,5 -5,5 z";
    case GlyphUp:
        return "m 3,11 5,-5 5,5 z";
    default:
        return "m 3,5 5,5 5,-5 z";
    }
}

/// One cache per glyph, by colour, for the process.
const Icon& glyphIcon(Glyph glyph, const wxColour& colour)
{
    static std::map<unsigned, Icon> caches[4];
    const unsigned key = (unsigned(colour.Red()) << 24) | (unsigned(colour.Green()) << 16) |
                         (unsigned(colour.Blue()) << 8) | colour.Alpha();
    auto& cache = caches[glyph];
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, IconFromSvgPath(glyphPath(glyph), colour)).first;
    return it->second;
}

void drawGlyph(wxDC& dc, Glyph glyph, const GridRect& square, const wxColour& colour)
{
    const wxBitmap bitmap = glyphIcon(glyph, colour).bitmap(DcDpiScalePercent(dc));
    if (!bitmap.IsOk())
        return;
    wxDCClipper clip(dc, toWx(square));
    dc.DrawBitmap(bitmap, square.x + (square.width - bitmap.GetWidth()) / 2,
                  square.y + (square.height - bitmap.GetHeight()) / 2, true);
}

bool contains(const GridRect& r, const wxPoint& p)
{
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

wxEventType windowScrollType(wxEventType type)
{
    if (type == wxEVT_SCROLL_TOP)
        return wxEVT_SCROLLWIN_TOP;
    if (type == wxEVT_SCROLL_BOTTOM)
        return wxEVT_SCROLLWIN_BOTTOM;
    if (type == wxEVT_SCROLL_LINEUP)
        return wxEVT_SCROLLWIN_LINEUP;
    if (type == wxEVT_SCROLL_LINEDOWN)
        return wxEVT_SCROLLWIN_LINEDOWN;
    if (type == wxEVT_SCROLL_PAGEUP)
        return wxEVT_SCROLLWIN_PAGEUP;
    if (type == wxEVT_SCROLL_PAGEDOWN)
        return wxEVT_SCROLLWIN_PAGEDOWN;
    if (type == wxEVT_SCROLL_THUMBTRACK)
        return wxEVT_SCROLLWIN_THUMBTRACK;
    if (type == wxEVT_SCROLL_THUMBRELEASE)
        return wxEVT_SCROLLWIN_THUMBRELEASE;
    return wxEVT_NULL;
}

int systemThickness(int orientation)
{
    const int metric = wxSystemSettings::GetMetric(orientation == wxVERTICAL ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y);
    return metric > 0 ? metric : 14;
}

} // namespace

// ---- ScrollBarColours ------------------------------------------------------------------------

ScrollBarColours ScrollBarColours::make(bool dark)
{
    if (dark)
        return {hex(0x3E3E42), hex(0x686868), hex(0x9E9E9E), hex(0xEFEBEF), hex(0x9E9E9E), hex(0x1C97EA)};
    return {hex(0xE8E8E8), hex(0xD2D2D2), hex(0x868686), hex(0x868686), hex(0x868686), hex(0x868686)};
}

const ScrollBarColours& ScrollBarColours::shared()
{
    static const ScrollBarColours colours = make(App::isDarkTheme());
    return colours;
}

// ---- ScrollTimer -----------------------------------------------------------------------------

ScrollTimer::ScrollTimer(std::function<void()> callback) : m_callback(std::move(callback))
{
}

void ScrollTimer::Notify()
{
    if (m_callback)
        m_callback();
    else
        wxTimer::Notify();
}

// ---- drawing ---------------------------------------------------------------------------------

void DrawScrollBarSkin(const ScrollBarSkin& skin, wxDC& dc, const wxPoint& mouse, const ScrollBarColours& colours)
{
    if (!skin.isActive())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.background));
    dc.DrawRectangle(toWx(skin.rect));
    if (skin.trackLength() > 0 && skin.hasArrows()) {
        const GridRect first = skin.firstArrow();
        const GridRect second = skin.secondArrow();
        drawGlyph(dc, skin.isVertical() ? GlyphUp : GlyphLeft, first,
                  contains(first, mouse) ? colours.arrowHot : colours.arrow);
        drawGlyph(dc, skin.isVertical() ? GlyphDown : GlyphRight, second,
                  contains(second, mouse) ? colours.arrowHot : colours.arrow);
    }
    GridRect thumb = skin.thumb();
    const wxColour brush = skin.pressed ? colours.thumbPressed
                           : contains(thumb, mouse) ? colours.thumbHot
                                                    : colours.thumb;
    const int inset = skin.thickness() / 5;
    if (skin.isVertical()) {
        thumb.x += inset;
        thumb.width -= 2 * inset;
    } else {
        thumb.y += inset;
        thumb.height -= 2 * inset;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(brush));
    dc.DrawRectangle(toWx(thumb));
}

// ---- ScrollBarImpl ---------------------------------------------------------------------------

ScrollBarImpl::ScrollBarImpl(int orientation)
{
    skin.orientation = orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL;
}

void ScrollBarImpl::handleClick(ScrollBar& control, wxPoint point)
{
    if (skin.isVertical())
        point.x = skin.rect.x + 1;
    else
        point.y = skin.rect.y + 1;
    const ScrollBarSkin::Part part = skin.partAt(point.x, point.y);
    bool hit = true;
    GuardedPtr<ScrollBar> alive(&control);
    switch (part) {
    case ScrollBarSkin::FirstArrow:
        control.lineStep(-1);
        break;
    case ScrollBarSkin::SecondArrow:
        control.lineStep(1);
        break;
    case ScrollBarSkin::PageBefore:
        control.pageStep(-1);
        break;
    case ScrollBarSkin::PageAfter:
        control.pageStep(1);
        break;
    default:
        hit = false;
        break;
    }
    if (!alive || !hit || timer)
        return;
    timer = std::make_unique<ScrollTimer>([alive, point]() {
        if (ScrollBar* bar = alive.get())
            if (ScrollBarImpl* impl = const_cast<ScrollBarImpl*>(bar->impl()))
                impl->handleClick(*bar, point);
    });
    timer->Start(100, wxTIMER_CONTINUOUS);
}

void ScrollBarImpl::release(ScrollBar& control)
{
    timer.reset();
    skin.dragPixel = -1;
    dragging = false;
    if (control.HasCapture())
        control.ReleaseMouse();
}

// ---- ScrollBar -------------------------------------------------------------------------------

ScrollBar::ScrollBar(wxWindow* parent, int orientation)
{
    const int o = orientation == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL;
    const long style = o == wxVERTICAL ? wxSB_VERTICAL : wxSB_HORIZONTAL;
    if (!App::isThemed()) {
        wxScrollBar::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                            "scrollBar");
        return;
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A plain window: the native bar's widget never exists, everything is drawn here.
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE,
                      wxDefaultValidator, "control");
    if (o == wxVERTICAL)
        SetMinSize(wxSize(systemThickness(wxVERTICAL), -1));
    else
        SetMinSize(wxSize(-1, systemThickness(wxHORIZONTAL)));
    m_impl = std::make_unique<ScrollBarImpl>(o);
    Bind(wxEVT_LEFT_DOWN, &ScrollBar::onMouse, this);
    Bind(wxEVT_LEFT_UP, &ScrollBar::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &ScrollBar::onMouse, this);
    Bind(wxEVT_MOTION, &ScrollBar::onMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &ScrollBar::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &ScrollBar::onMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &ScrollBar::onMouse, this);
    Bind(wxEVT_RIGHT_UP, &ScrollBar::onMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &ScrollBar::onMouse, this);
    Bind(wxEVT_MIDDLE_UP, &ScrollBar::onMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &ScrollBar::onMouse, this);
    Bind(wxEVT_PAINT, &ScrollBar::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScrollBar::onEraseBackground, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ScrollBar::onCaptureLost, this);
}

ScrollBar::~ScrollBar()
{
    setEventSource(nullptr);
    if (m_impl)
        m_impl->timer.reset();
    if (HasCapture())
        ReleaseMouse();
}

int ScrollBar::GetThumbPosition() const
{
    return m_impl ? m_position : wxScrollBar::GetThumbPosition();
}

int ScrollBar::GetThumbSize() const
{
    return m_impl ? m_thumbSize : wxScrollBar::GetThumbSize();
}

int ScrollBar::GetPageSize() const
{
    return m_impl ? m_pageSize : wxScrollBar::GetPageSize();
}

int ScrollBar::GetRange() const
{
    return m_impl ? m_range : wxScrollBar::GetRange();
}

int ScrollBar::clamped(int position) const
{
    const int last = std::max(0, GetRange() - GetPageSize());
    return std::clamp(position, 0, last);
}

void ScrollBar::SetThumbPosition(int position)
{
    if (!m_impl) {
        wxScrollBar::SetThumbPosition(position);
        return;
    }
    const int p = clamped(position);
    if (p == m_position)
        return;
    m_position = p;
    Refresh(false);
    sendScrollEvent(wxEVT_SCROLL_CHANGED);
}

void ScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh)
{
    if (!m_impl) {
        wxScrollBar::SetScrollbar(position, thumbSize, range, pageSize, refresh);
        return;
    }
    const bool changed =
        position != m_position || thumbSize != m_thumbSize || range != m_range || pageSize != m_pageSize;
    m_position = position;
    m_thumbSize = thumbSize;
    m_range = range;
    m_pageSize = pageSize;
    readGeometry();
    if (refresh && changed)
        Refresh(false);
}

bool ScrollBar::ScrollLines(int lines)
{
    const int target = clamped(GetThumbPosition() + lines);
    if (target == GetThumbPosition())
        return false;
    SetThumbPosition(target);
    return true;
}

bool ScrollBar::AcceptsFocus() const
{
    return false;
}

bool ScrollBar::AcceptsFocusFromKeyboard() const
{
    return false;
}

bool ScrollBar::isAtEnd() const
{
    return GetThumbPosition() >= GetRange() - GetPageSize();
}

void ScrollBar::setEventSource(wxEvtHandler* source)
{
    if (source == m_eventSource)
        return;
    if (m_eventSource) {
        m_eventSource->Unbind(wxEVT_MOUSEWHEEL, &ScrollBar::onSourceWheel, this);
        m_eventSource->Unbind(wxEVT_CHAR_HOOK, &ScrollBar::onSourceKey, this);
    }
    m_eventSource = source;
    if (m_eventSource) {
        m_eventSource->Bind(wxEVT_MOUSEWHEEL, &ScrollBar::onSourceWheel, this);
        m_eventSource->Bind(wxEVT_CHAR_HOOK, &ScrollBar::onSourceKey, this);
    }
}

void ScrollBar::sendScrollEvent(wxEventType type)
{
    const int orientation = IsVertical() ? wxVERTICAL : wxHORIZONTAL;
    if (m_windowScrollMode && type != wxEVT_SCROLL_CHANGED) {
        wxWindow* parent = GetParent();
        const wxEventType windowType = windowScrollType(type);
        if (!parent || windowType == wxEVT_NULL)
            return;
        wxScrollWinEvent event(windowType, GetThumbPosition(), orientation);
        event.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(event);
        return;
    }
    wxScrollEvent event(type, GetId(), GetThumbPosition(), orientation);
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void ScrollBar::lineStep(int lines)
{
    GuardedPtr<ScrollBar> alive(this);
    SetThumbPosition(GetThumbPosition() + lines);
    if (alive)
        sendScrollEvent(lines < 0 ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN);
}

void ScrollBar::pageStep(int pages)
{
    GuardedPtr<ScrollBar> alive(this);
    SetThumbPosition(GetThumbPosition() + pages * GetPageSize());
    if (alive)
        sendScrollEvent(pages < 0 ? wxEVT_SCROLL_PAGEUP : wxEVT_SCROLL_PAGEDOWN);
}

void ScrollBar::thumbTrack(int position)
{
    const int p = clamped(position);
    if (p == GetThumbPosition())
        return;
    if (m_impl)
        m_position = p;
    else
        wxScrollBar::SetThumbPosition(p);
    Refresh(false);
    sendScrollEvent(wxEVT_SCROLL_THUMBTRACK);
}

void ScrollBar::readGeometry()
{
    if (!m_impl)
        return;
    ScrollBarSkin& skin = m_impl->skin;
    const wxSize size = GetClientSize();
    skin.rect = GridRect{0, 0, size.x, size.y};
    skin.minimum = 0;
    skin.maximum = m_range - 1;
    skin.page = m_pageSize;
    skin.position = m_position;
    skin.pressed = m_impl->pressedOnThumb && m_impl->dragging;
}

void ScrollBar::onMouse(wxMouseEvent& event)
{
    GuardedPtr<ScrollBar> alive(this);
    readGeometry();
    ScrollBarImpl& impl = *m_impl;
    ScrollBarSkin& skin = impl.skin;
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        if (!HasCapture())
            CaptureMouse();
        const GridRect thumb = skin.thumb();
        if (contains(thumb, point)) {
            impl.pressedOnThumb = true;
            impl.dragging = true;
            impl.grab = skin.along(point.x, point.y);
            impl.positionAtPress = m_position;
            skin.dragPixel = skin.pixelOf(m_position);
        } else {
            impl.pressedOnThumb = false;
            impl.handleClick(*this, point);
        }
    } else if (type == wxEVT_LEFT_UP) {
        const bool wasThumb = impl.pressedOnThumb;
        impl.release(*this);
        impl.pressedOnThumb = false;
        if (wasThumb) {
            sendScrollEvent(wxEVT_SCROLL_THUMBRELEASE);
            if (alive)
                sendScrollEvent(wxEVT_SCROLL_CHANGED);
        }
    } else if (type == wxEVT_MOTION) {
        if (impl.dragging) {
            const int pixel = std::clamp(skin.pixelOf(impl.positionAtPress) + skin.along(point.x, point.y) - impl.grab,
                                         0, std::max(0, skin.largestPixel()));
            skin.dragPixel = pixel;
            const int position = skin.positionOf(pixel);
            if (position != m_position)
                thumbTrack(position);
        }
    } else {
        event.Skip();
    }
    if (!alive)
        return;
    Refresh(false);
    Update();
}

void ScrollBar::onPaint(wxPaintEvent&)
{
    static wxBitmap buffers[2];
    readGeometry();
    const wxSize size = GetClientSize();
    wxBitmap& buffer = buffers[IsVertical() ? 1 : 0];
    if (!buffer.IsOk() || buffer.GetWidth() < size.x || buffer.GetHeight() < size.y)
        buffer.Create(std::max(size.x, buffer.IsOk() ? buffer.GetWidth() : 1),
                      std::max(size.y, buffer.IsOk() ? buffer.GetHeight() : 1), 32);
    wxBufferedPaintDC dc(this, buffer);
    const ScrollBarColours& colours = ScrollBarColours::shared();
    dc.SetBackground(wxBrush(colours.background));
    dc.Clear();
    DrawScrollBarSkin(m_impl->skin, dc, ScreenToClient(wxGetMousePosition()), colours);
}

void ScrollBar::onEraseBackground(wxEraseEvent&)
{
}

void ScrollBar::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_impl)
        m_impl->release(*this);
}

void ScrollBar::onSourceWheel(wxMouseEvent& event)
{
    const bool vertical = IsVertical();
    const bool verticalWheel = event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL;
    if (vertical != verticalWheel || event.GetWheelRotation() == 0 || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    m_wheel += event.GetWheelRotation();
    const int delta = event.GetWheelDelta();
    if (std::abs(m_wheel) < delta)
        return;
    const int lines = m_wheel / delta;
    m_wheel %= delta;
    ScrollLines(-lines);
}

void ScrollBar::onSourceKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_HOME: {
        GuardedPtr<ScrollBar> alive(this);
        SetThumbPosition(0);
        if (alive)
            sendScrollEvent(wxEVT_SCROLL_TOP);
        break;
    }
    case WXK_END: {
        GuardedPtr<ScrollBar> alive(this);
        SetThumbPosition(GetRange() - GetPageSize());
        if (alive)
            sendScrollEvent(wxEVT_SCROLL_BOTTOM);
        break;
    }
    case WXK_LEFT:
    case WXK_UP:
        lineStep(-1);
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        lineStep(1);
        break;
    case WXK_PAGEUP:
        pageStep(-1);
        break;
    case WXK_PAGEDOWN:
        pageStep(1);
        break;
    default:
        event.Skip();
        break;
    }
}

} // namespace orvo::gui::wx
