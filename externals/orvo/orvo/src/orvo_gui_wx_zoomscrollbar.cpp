#include "orvo/orvo_gui_wx_zoomscrollbar.h"

#include <wx/dc.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

constexpr int kZoomRepeatMs = 100;
constexpr int kZoomTrackStep = 5;

RefCountedGuardedPtr<ZoomScrollBarTimer>& zoomTimerReference()
{
    static RefCountedGuardedPtr<ZoomScrollBarTimer> reference;
    return reference;
}

wxRect zoomPartRect(bool vertical, int along, int alongSize, int across, int acrossSize)
{
    return vertical ? wxRect(across, along, acrossSize, alongSize) : wxRect(along, across, alongSize, acrossSize);
}

} // namespace

wxStockCursor ZoomScrollCursor(bool middle, bool grip, bool vertical)
{
    if (middle)
        return wxCURSOR_HAND;
    if (grip)
        return vertical ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE;
    return wxCURSOR_ARROW;
}

void DrawZoomScrollThumb(wxDC& dc, const wxSize& client, bool vertical, const ZoomThumb& thumb, int acrossFrom,
                         int acrossSize, const ScrollBarColours& colours, int hoveredPart, bool pressed, bool mouseInside)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.background));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (acrossSize <= 0)
        return;
    for (const int part : {1, 2, 3}) {
        int from = 0, size = 0;
        thumb.partSpan(part, from, size);
        if (size <= 0)
            continue;
        wxColour fill = colours.thumb;
        if (part == hoveredPart)
            fill = pressed ? colours.thumbPressed : (mouseInside ? colours.thumbHot : colours.thumb);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(zoomPartRect(vertical, from, size, acrossFrom, acrossSize));
    }
    if (thumb.gripLength <= 2)
        return;
    // The inner edge of each grip, so the grips read as handles.
    dc.SetBrush(wxBrush(colours.background));
    int from = 0, size = 0;
    thumb.partSpan(2, from, size);
    if (size > 0)
        dc.DrawRectangle(zoomPartRect(vertical, from + size - 1, 1, acrossFrom, acrossSize));
    thumb.partSpan(3, from, size);
    if (size > 0)
        dc.DrawRectangle(zoomPartRect(vertical, from, 1, acrossFrom, acrossSize));
}

// ---- the repeat timer ------------------------------------------------------------------------

class ZoomScrollBarTimerImpl : public wxTimer
{
public:
    explicit ZoomScrollBarTimerImpl(ZoomScrollBarTimer& owner) : m_owner(owner) {}
    void Notify() override
    {
        m_owner.tick();
    }

private:
    ZoomScrollBarTimer& m_owner;
};

ZoomScrollBarTimer::ZoomScrollBarTimer() : m_timer(std::make_unique<ZoomScrollBarTimerImpl>(*this))
{
    if (App* app = App::instance())
        app->exiting.connect(this, &ZoomScrollBarTimer::onAppExiting);
}

ZoomScrollBarTimer::~ZoomScrollBarTimer() = default;

ZoomScrollBarTimer* ZoomScrollBarTimer::acquire()
{
    RefCountedGuardedPtr<ZoomScrollBarTimer>& reference = zoomTimerReference();
    // One shut down by the exit of an application gives way to a new one for the next.
    if (!reference.get() || !reference.get()->m_timer)
        reference = RefCountedGuardedPtr<ZoomScrollBarTimer>(new ZoomScrollBarTimer);
    return reference.get();
}

ZoomScrollBarTimer* ZoomScrollBarTimer::current()
{
    return zoomTimerReference().get();
}

void ZoomScrollBarTimer::onAppExiting()
{
    m_timer.reset();
    m_bars.clear();
    m_snapshot.clear();
}

void ZoomScrollBarTimer::dropDestroyed()
{
    std::erase_if(m_bars, [](const GuardedPtr<ZoomScrollBar>& bar) { return !bar; });
}

void ZoomScrollBarTimer::add(ZoomScrollBar* bar)
{
    if (!m_timer || !bar)
        return;
    dropDestroyed();
    if (std::none_of(m_bars.begin(), m_bars.end(), [bar](const GuardedPtr<ZoomScrollBar>& b) { return b.get() == bar; }))
        m_bars.emplace_back(bar);
    m_timer->Start(kZoomRepeatMs, wxTIMER_CONTINUOUS);
}

void ZoomScrollBarTimer::remove(ZoomScrollBar* bar)
{
    if (!m_timer)
        return;
    std::erase_if(m_bars, [bar](const GuardedPtr<ZoomScrollBar>& b) { return !b || b.get() == bar; });
    if (m_bars.empty())
        m_timer->Stop();
}

void ZoomScrollBarTimer::tick()
{
    if (!m_timer)
        return;
    dropDestroyed();
    // A bar destroyed while held leaves nothing to repeat for.
    if (m_bars.empty()) {
        m_timer->Stop();
        return;
    }
    // Bars may join or leave while the snapshot is worked through.
    m_snapshot = m_bars;
    for (const GuardedPtr<ZoomScrollBar>& bar : m_snapshot)
        if (bar)
            bar->scrollByPixels(bar->step());
    m_snapshot.clear();
}

bool ZoomScrollBarTimer::running() const
{
    return m_timer && m_timer->IsRunning();
}

std::size_t ZoomScrollBarTimer::barCount() const
{
    return m_bars.size();
}

// ---- ZoomScrollBar ---------------------------------------------------------------------------

ZoomScrollBar::ZoomScrollBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel"),
      m_colours(ScrollBarColours::make(App::isDarkTheme()))
{
    const int percent = WindowScalePercent(this);
    m_minThumb = percent * 17 / 100;
    m_grip = percent * 6 / 100;
    SetMinSize(m_orientation == 8 ? ScaleSize(this, 16, 18) : ScaleSize(this, 18, 16));
    m_canvas.attach(this, [this](wxDC& dc, const wxSize& size) { draw(dc, size); });
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
                                   wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &ZoomScrollBar::onMouse, this);
}

ZoomScrollBar::~ZoomScrollBar()
{
    m_canvas.detach();
}

ZoomScrollRule ZoomScrollBar::rule() const
{
    return ZoomScrollRule{trackLength(), m_minThumb, m_minZoom};
}

int ZoomScrollBar::trackLength() const
{
    const wxSize s = GetClientSize();
    return m_orientation == 8 ? s.y : s.x;
}

ZoomThumb ZoomScrollBar::thumb() const
{
    const ZoomScrollRule r = rule();
    return ZoomThumb{r.thumbOffset(m_zoom, m_scroll), r.thumbLength(m_zoom), m_grip};
}

int ZoomScrollBar::partAt(const wxPoint& point) const
{
    const wxSize s = GetClientSize();
    const int across = m_orientation == 8 ? point.x : point.y;
    if (across < 0 || across >= (m_orientation == 8 ? s.x : s.y))
        return 0;
    return thumb().partAt(m_orientation == 8 ? point.y : point.x);
}

void ZoomScrollBar::redraw()
{
    m_canvas.invalidate();
}

void ZoomScrollBar::setZoom(double zoom)
{
    const double z = rule().clampZoom(zoom);
    if (z == m_zoom)
        return;
    m_zoom = z;
    GuardedPtr<ZoomScrollBar> self(this);
    viewChanged.emit(m_zoom, m_scroll);
    if (self)
        redraw();
}

void ZoomScrollBar::setScroll(double scroll)
{
    const double s = ZoomScrollRule::clampScroll(scroll);
    if (s == m_scroll)
        return;
    m_scroll = s;
    GuardedPtr<ZoomScrollBar> self(this);
    viewChanged.emit(m_zoom, m_scroll);
    if (self)
        redraw();
}

void ZoomScrollBar::setView(double zoom, double scroll)
{
    const double z = rule().clampZoom(zoom);
    const double s = ZoomScrollRule::clampScroll(scroll);
    if (z == m_zoom && s == m_scroll)
        return;
    m_zoom = z;
    m_scroll = s;
    GuardedPtr<ZoomScrollBar> self(this);
    viewChanged.emit(m_zoom, m_scroll);
    if (self)
        redraw();
}

void ZoomScrollBar::scrollByPixels(int pixels)
{
    const int free = trackLength() - rule().thumbLength(m_zoom);
    if (free <= 0)
        return;
    setScroll(m_scroll + double(pixels) / free);
}

void ZoomScrollBar::setColours(const ScrollBarColours& colours)
{
    m_colours = colours;
    redraw();
}

void ZoomScrollBar::draw(wxDC& dc, const wxSize& size)
{
    const int inset = WindowScalePercent(this) * 3 / 100;
    const bool vertical = m_orientation == 8;
    const int across = vertical ? size.x : size.y;
    const bool pressed = DragEventHandler::instance().handler() == this;
    DrawZoomScrollThumb(dc, size, vertical, thumb(), inset, across - 2 * inset, m_colours, m_hovered, pressed,
                        m_mouseInside);
}

void ZoomScrollBar::pressTrack(const wxPoint& point)
{
    const int along = m_orientation == 8 ? point.y : point.x;
    m_step = along < thumb().start ? -kZoomTrackStep : kZoomTrackStep;
    GuardedPtr<ZoomScrollBar> self(this);
    scrollByPixels(m_step);
    if (self)
        ZoomScrollBarTimer::acquire()->add(this);
}

void ZoomScrollBar::onMouse(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = event.GetPosition();
    const wxEventType type = event.GetEventType();
    GuardedPtr<ZoomScrollBar> self(this);
    if (type == wxEVT_MOTION) {
        if (DragEventHandler::instance().handler() == this)
            return;
        const int part = partAt(point);
        if (part != m_hovered) {
            m_hovered = part;
            redraw();
        }
        SetCursor(wxCursor(ZoomScrollCursor(part == 1, part >= 2, m_orientation == 8)));
    } else if (type == wxEVT_LEFT_DOWN) {
        redraw();
        m_hovered = partAt(point);
        if (m_hovered != 0) {
            const ZoomThumb t = thumb();
            m_pressStart = t.start;
            m_pressLength = t.length;
            m_pressPart = m_hovered;
            StartDrag(this, 1, ClientToScreen(point), nullptr);
        } else {
            pressTrack(point);
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        redraw();
        const int part = partAt(point);
        doubleClicked.emit(point);
        if (self && part == 1)
            thumbDoubleClicked.emit(point);
        if (self && part == 0)
            pressTrack(point);
    } else if (type == wxEVT_LEFT_UP) {
        if (ZoomScrollBarTimer* timer = ZoomScrollBarTimer::current())
            timer->remove(this);
    } else if (type == wxEVT_ENTER_WINDOW) {
        m_mouseInside = true;
        redraw();
    } else if (type == wxEVT_LEAVE_WINDOW) {
        if (ZoomScrollBarTimer* timer = ZoomScrollBarTimer::current())
            timer->remove(this);
        m_mouseInside = false;
        redraw();
    }
}

void ZoomScrollBar::onDragMove(DragInfo& info)
{
    const bool vertical = m_orientation == 8;
    const int d = vertical ? info.position.y - info.start.y : info.position.x - info.start.x;
    double zoom = m_zoom, scroll = m_scroll;
    rule().drag(m_pressPart, m_pressStart, m_pressLength, d, zoom, scroll);
    m_zoom = zoom;
    m_scroll = scroll;
    GuardedPtr<ZoomScrollBar> self(this);
    viewChanged.emit(m_zoom, m_scroll);
    if (!self)
        return;
    redraw();
    Update();
}

void ZoomScrollBar::onDragLeave(bool, DragInfo&)
{
    redraw();
}

bool ZoomScrollBar::isImmediate(DragInfo&)
{
    return true;
}

} // namespace orvo::gui::wx
