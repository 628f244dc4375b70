#include "orvo/orvo_gui_wx_zoomscrollbar2.h"

#include <wx/dcbuffer.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_gui_wx_zoomscrollbar.h"

namespace orvo::gui::wx {

namespace {

constexpr int kRangeRepeatMs = 100;
constexpr int kRangeTrackStep = 5;

/// One buffer per orientation for every bar's paint.
wxBitmap& zoomRangeBuffer(bool vertical)
{
    static wxBitmap buffers[2];
    return buffers[vertical ? 1 : 0];
}

} // namespace

ZoomScrollBar2::ZoomScrollBar2(wxWindow* parent)
    : Panel(parent, "orvopanel", wxBORDER_NONE | wxWANTS_CHARS | wxTAB_TRAVERSAL),
      m_colours(ScrollBarColours::make(App::isDarkTheme()))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int percent = WindowScalePercent(this);
    m_minThumb = percent * 17 / 100;
    m_grip = percent * 6 / 100;
    SetMinSize(m_orientation == 8 ? ScaleSize(this, 16, 18) : ScaleSize(this, 18, 16));
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                                   wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &ZoomScrollBar2::onMouse, this);
    Bind(wxEVT_SIZE, &ZoomScrollBar2::onSize, this);
}

ZoomScrollBar2::~ZoomScrollBar2()
{
    stopTimer();
}

int ZoomScrollBar2::trackLength() const
{
    const wxSize s = GetClientSize();
    return m_orientation == 8 ? s.y : s.x;
}

ZoomThumb ZoomScrollBar2::thumb() const
{
    int start = 0, length = 0;
    m_range.thumb(trackLength(), m_minThumb, start, length);
    return ZoomThumb{start, length, m_grips ? m_grip : 0};
}

int ZoomScrollBar2::partAt(const wxPoint& point) const
{
    const wxSize s = GetClientSize();
    const int across = m_orientation == 8 ? point.x : point.y;
    if (across < 0 || across >= (m_orientation == 8 ? s.x : s.y))
        return 1;
    const int part = thumb().partAt(m_orientation == 8 ? point.y : point.x, m_grips);
    return part + 1;
}

bool ZoomScrollBar2::setView(std::int64_t position, std::int64_t length, std::int64_t total)
{
    length = m_range.limitLength(length);
    if (position == m_range.position && length == m_range.length && total == m_range.total)
        return false;
    m_range.position = position;
    m_range.length = length;
    m_range.total = total;
    Refresh(false);
    viewChanged.emit(position, length, total);
    return true;
}

bool ZoomScrollBar2::setPosition(std::int64_t position)
{
    return setView(position, m_range.length, m_range.total);
}

void ZoomScrollBar2::scrollByPixels(int pixels)
{
    const int client = trackLength();
    if (client <= 0)
        return;
    setPosition(m_range.scrolledByPixels(pixels, client));
}

void ZoomScrollBar2::setColours(const ScrollBarColours& colours)
{
    m_colours = colours;
    Refresh(false);
}

void ZoomScrollBar2::render(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const bool vertical = m_orientation == 8;
    const int across = vertical ? size.x : size.y;
    const int inset = WindowScalePercent(this) * 3 / 100;
    const int from = m_crossMargin + 1 + inset;
    const int extent = across - 2 * m_crossMargin - 2 - 2 * inset;
    const bool pressed = DragEventHandler::instance().handler() == this;
    // Hit codes here count the track as 1; the drawing counts the middle as 1.
    DrawZoomScrollThumb(dc, size, vertical, thumb(), from, extent, m_colours, m_hovered - 1, pressed, m_mouseInside);
}

void ZoomScrollBar2::onPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this, zoomRangeBuffer(m_orientation == 8));
    render(dc);
}

void ZoomScrollBar2::onEraseBackground(wxEraseEvent&)
{
}

void ZoomScrollBar2::onSize(wxSizeEvent& event)
{
    event.Skip();
    Refresh(false);
}

void ZoomScrollBar2::stopTimer()
{
    if (!m_timer)
        return;
    m_timer->Stop();
    m_timer.reset();
}

void ZoomScrollBar2::pressTrack(const wxPoint& point)
{
    const int along = m_orientation == 8 ? point.y : point.x;
    m_step = along < thumb().start ? -kRangeTrackStep : kRangeTrackStep;
    GuardedPtr<ZoomScrollBar2> self(this);
    scrollByPixels(m_step);
    if (!self)
        return;
    if (!m_timer) {
        m_timer = std::make_unique<wxTimer>();
        m_timer->Bind(wxEVT_TIMER, [self](wxTimerEvent&) {
            if (self)
                self->scrollByPixels(self->m_step);
        });
    }
    m_timer->Start(kRangeRepeatMs, wxTIMER_CONTINUOUS);
}

void ZoomScrollBar2::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    GuardedPtr<ZoomScrollBar2> self(this);
    if (type == wxEVT_MOTION) {
        if (DragEventHandler::instance().handler() == this)
            return;
        const int part = partAt(point);
        if (part != m_hovered) {
            m_hovered = part;
            Refresh(false);
        }
        SetCursor(wxCursor(ZoomScrollCursor(part == 2, part >= 3, m_orientation == 8)));
    } else if (type == wxEVT_LEFT_DOWN) {
        m_hovered = partAt(point);
        if (m_hovered == 1) {
            pressTrack(point);
        } else {
            m_dragPosition = m_range.position;
            m_dragEnd = m_range.position + m_range.length;
            m_pressPart = m_hovered;
            StartDrag(this, 1, ClientToScreen(point), nullptr);
        }
        if (self)
            Refresh(false);
    } else if (type == wxEVT_LEFT_DCLICK) {
        const int part = partAt(point);
        doubleClicked.emit(point);
        if (self && part == 2)
            thumbDoubleClicked.emit(point);
        if (self && part == 1)
            pressTrack(point);
    } else if (type == wxEVT_LEFT_UP) {
        stopTimer();
    } else if (type == wxEVT_ENTER_WINDOW) {
        m_mouseInside = true;
        Refresh(false);
    } else if (type == wxEVT_LEAVE_WINDOW) {
        stopTimer();
        m_mouseInside = false;
        Refresh(false);
    }
}

void ZoomScrollBar2::onDragMove(DragInfo& info)
{
    const bool vertical = m_orientation == 8;
    const int d = vertical ? info.position.y - info.start.y : info.position.x - info.start.x;
    std::int64_t position = m_range.position, length = m_range.length;
    m_range.drag(m_pressPart, m_dragPosition, m_dragEnd, d, trackLength(), m_minThumb, position, length);
    const std::int64_t total = m_range.total;
    m_range.position = position;
    m_range.length = length;
    GuardedPtr<ZoomScrollBar2> self(this);
    viewChanged.emit(position, length, total);
    if (!self)
        return;
    switch (m_pressPart) {
    case ZoomScrollRange::DragMiddle:
        moved.emit(position, length, total);
        break;
    case ZoomScrollRange::DragStartGrip:
        startResized.emit(position, length, total);
        break;
    case ZoomScrollRange::DragEndGrip:
        endResized.emit(position, length, total);
        break;
    default:
        break;
    }
    if (!self)
        return;
    Refresh(false);
    Update();
}

void ZoomScrollBar2::onDragLeave(bool, DragInfo&)
{
    Refresh(false);
}

bool ZoomScrollBar2::isImmediate(DragInfo&)
{
    return true;
}

} // namespace orvo::gui::wx
