#pragma once
// The pan-and-zoom scroll bar over a 64-bit item range: a total count, the first visible item
// and the number of visible items, so a long range is positioned exactly. Horizontal, drawn
// with the scroll-bar colours and the grips of the normalised bar; its track repeat timer is
// its own.

#include <wx/timer.h>

#include <cstdint>
#include <memory>

#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_scrollbar.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_zoomscrollgeometry.h"

namespace orvo::gui::wx {

class ZoomScrollBar2 : public Panel, public IDragHandler
{
public:
    explicit ZoomScrollBar2(wxWindow* parent);
    ~ZoomScrollBar2() override;

    /// (position, length, total) after each change of the view.
    Signal<std::int64_t, std::int64_t, std::int64_t> viewChanged;
    Signal<std::int64_t, std::int64_t, std::int64_t> startResized;
    Signal<std::int64_t, std::int64_t, std::int64_t> moved;
    Signal<std::int64_t, std::int64_t, std::int64_t> endResized;
    Signal<const wxPoint&> thumbDoubleClicked;
    Signal<const wxPoint&> doubleClicked;

    /// False (and nothing emitted) when the view stays as it was.
    bool setView(std::int64_t position, std::int64_t length, std::int64_t total);
    bool setPosition(std::int64_t position);
    void scrollByPixels(int pixels);
    void setColours(const ScrollBarColours& colours);
    /// -1 is no limit.
    void setMinimumLength(std::int64_t length)
    {
        m_range.minLength = length;
    }
    void setMaximumLength(std::int64_t length)
    {
        m_range.maxLength = length;
    }
    /// Without grips the whole thumb pans.
    void setGripsEnabled(bool enabled)
    {
        m_grips = enabled;
    }
    void setCrossMargin(int pixels)
    {
        m_crossMargin = pixels;
    }

    std::int64_t total() const noexcept
    {
        return m_range.total;
    }
    std::int64_t length() const noexcept
    {
        return m_range.length;
    }
    std::int64_t position() const noexcept
    {
        return m_range.position;
    }
    double visibleFraction() const noexcept
    {
        return m_range.visibleFraction();
    }
    double positionFraction() const noexcept
    {
        return m_range.positionFraction();
    }
    /// 1 track, 2 middle, 3 start grip, 4 end grip.
    int hoveredPart() const noexcept
    {
        return m_hovered;
    }
    int orientation() const noexcept
    {
        return m_orientation;
    }
    bool repeating() const noexcept
    {
        return m_timer != nullptr;
    }
    ZoomThumb thumb() const;
    int trackLength() const;
    int minimumThumbLength() const noexcept
    {
        return m_minThumb;
    }
    int partAt(const wxPoint& point) const;
    /// What a paint shows, drawn into a DC of the client size.
    void render(wxDC& dc);

    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;
    void onDragMove(DragInfo& info) override;
    void onDragLeave(bool cancelled, DragInfo& info) override;
    bool isImmediate(DragInfo& info) override;

private:
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);
    void pressTrack(const wxPoint& point);
    void stopTimer();

    int m_orientation = 4;
    ScrollBarColours m_colours;
    ZoomScrollRange m_range;
    std::int64_t m_dragPosition = 0;
    std::int64_t m_dragEnd = 0;
    int m_hovered = 1;
    int m_pressPart = 0;
    bool m_mouseInside = false;
    int m_crossMargin = 0;
    int m_minThumb = 17;
    int m_grip = 6;
    bool m_grips = true;
    int m_step = 0;
    std::unique_ptr<wxTimer> m_timer;
};

} // namespace orvo::gui::wx
