#pragma once
// The pan-and-zoom scroll bar: a thumb whose two ends are grips, so dragging the middle pans
// and dragging a grip zooms; in normalised units (zoom = visible fraction, scroll = position
// of the visible part in the rest). Presses on the track step by 5 pixels and repeat through
// one process-wide repeat timer shared by every bar. The drawing of thumb and grips is shared
// with the bar over integer ranges.

#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_canvas.h"
#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gui_wx_scrollbar.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_zoomscrollgeometry.h"

class wxDC;

namespace orvo::gui::wx {

/// Background, then the middle and both grips of the thumb; the hovered part (1 middle, 2
/// start grip, 3 end grip) in the pressed colour while pressed, else hot while the mouse is
/// inside. Across the bar the parts run from acrossFrom for acrossSize pixels.
void DrawZoomScrollThumb(wxDC& dc, const wxSize& client, bool vertical, const ZoomThumb& thumb, int acrossFrom,
                         int acrossSize, const ScrollBarColours& colours, int hoveredPart, bool pressed,
                         bool mouseInside);

/// The mouse cursor over a zoom bar: a hand over the thumb's middle, a resize arrow along the
/// bar over a grip, the arrow elsewhere.
wxStockCursor ZoomScrollCursor(bool middle, bool grip, bool vertical);

class ZoomScrollBar;
class ZoomScrollBarTimerImpl;

/// The repeat timer every zoom bar shares while its track is held.
class ZoomScrollBarTimer : public RefCountedGuardedObject
{
public:
    ZoomScrollBarTimer();
    ~ZoomScrollBarTimer() override;

    /// The process-wide timer, made when there is none.
    static ZoomScrollBarTimer* acquire();
    /// The process-wide timer or null.
    static ZoomScrollBarTimer* current();

    void add(ZoomScrollBar* bar);
    void remove(ZoomScrollBar* bar);
    void tick();

    bool running() const;
    std::size_t barCount() const;

private:
    void dropDestroyed();
    void onAppExiting();

    std::unique_ptr<ZoomScrollBarTimerImpl> m_timer;
    std::vector<GuardedPtr<ZoomScrollBar>> m_bars;
    std::vector<GuardedPtr<ZoomScrollBar>> m_snapshot;
};

class ZoomScrollBar : public wxPanel, public IDragHandler, public GuardedObject
{
public:
    explicit ZoomScrollBar(wxWindow* parent);
    ~ZoomScrollBar() override;

    Signal<double, double> viewChanged;
    Signal<const wxPoint&> thumbDoubleClicked;
    Signal<const wxPoint&> doubleClicked;

    void setZoom(double zoom);
    void setScroll(double scroll);
    void setView(double zoom, double scroll);
    void scrollByPixels(int pixels);
    void setColours(const ScrollBarColours& colours);

    double zoom() const noexcept
    {
        return m_zoom;
    }
    double scroll() const noexcept
    {
        return m_scroll;
    }
    double minimumZoom() const noexcept
    {
        return m_minZoom;
    }
    int orientation() const noexcept
    {
        return m_orientation;
    }
    /// 0 track, 1 middle, 2 start grip, 3 end grip.
    int hoveredPart() const noexcept
    {
        return m_hovered;
    }
    int step() const noexcept
    {
        return m_step;
    }
    const ScrollBarColours& colours() const noexcept
    {
        return m_colours;
    }
    Canvas& canvas() noexcept
    {
        return m_canvas;
    }
    /// The thumb in client coordinates along the bar.
    ZoomThumb thumb() const;
    int trackLength() const;
    int minimumThumbLength() const noexcept
    {
        return m_minThumb;
    }
    int gripLength() const noexcept
    {
        return m_grip;
    }
    /// The part under a client point.
    int partAt(const wxPoint& point) const;

    void onDragMove(DragInfo& info) override;
    void onDragLeave(bool cancelled, DragInfo& info) override;
    bool isImmediate(DragInfo& info) override;

private:
    ZoomScrollRule rule() const;
    void draw(wxDC& dc, const wxSize& size);
    void redraw();
    void pressTrack(const wxPoint& point);
    void onMouse(wxMouseEvent& event);

    int m_orientation = 8;
    ScrollBarColours m_colours;
    double m_zoom = 1.0;
    double m_scroll = 0.0;
    double m_minZoom = 0.0001;
    int m_hovered = 0;
    int m_step = 0;
    bool m_mouseInside = false;
    int m_pressStart = 0;
    int m_pressLength = 0;
    int m_pressPart = 0;
    Canvas m_canvas;
    int m_minThumb = 17;
    int m_grip = 6;
};

} // namespace orvo::gui::wx
