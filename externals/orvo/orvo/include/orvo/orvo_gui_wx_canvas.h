#pragma once
// Painting a window through two cached layers: the base holds the slow part of the picture and
// is redrawn only when invalidated or resized; the overlay holds what changes often and is
// rebuilt on a copy of the base (or of just its dirty rectangle). Erasing the background does
// nothing, so the window never flickers.

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>

#include <functional>

class wxDC;
class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxWindow;

namespace orvo::gui::wx {

class Canvas : public wxEvtHandler
{
public:
    using PaintFunction = std::function<void(wxDC& dc, const wxSize& size)>;
    /// Draws the base layer straight into its bitmap (no device context is selected on it).
    using BitmapPaintFunction = std::function<void(wxBitmap& bitmap)>;

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() override;

    /// Binds the window's paint, size and erase events; the window must outlive the binding
    /// or the canvas (whichever goes first unbinds). Either callback may be empty.
    void attach(wxWindow* window, PaintFunction base, PaintFunction overlay = PaintFunction());
    /// The same with a base layer that draws into the bitmap itself.
    void attachBitmap(wxWindow* window, BitmapPaintFunction base, PaintFunction overlay = PaintFunction());
    void detach();
    /// Draws for a window that binds its own paint event: paint() is called from there.
    void setTarget(wxWindow* window, PaintFunction base, PaintFunction overlay = PaintFunction());
    /// Brings the layers up to date and puts the composed picture on the context; a full paint
    /// of an unchanged picture copies only the window's update region.
    void paint(wxDC& dc, bool fullPaint = false);
    /// Marks the base layer (and so the overlay) dirty.
    void invalidate(bool refresh = true);
    void invalidateOverlay(bool refresh = true);
    /// Rebuilds only this part of the overlay from the base; refreshes it without erasing.
    void invalidateOverlayRect(const wxRect& rect);
    /// Wipes a drawing made straight on the window with the base underneath it.
    void drawBaseRect(const wxRect& rect, wxDC& dc);
    void blitComposed(wxDC& dc, int x, int y) const;

    /// While set, the first erase event paints the window (for windows that must show at once).
    void setPaintOnErase(bool on)
    {
        m_paintOnErase = on;
    }
    bool paintOnErase() const
    {
        return m_paintOnErase;
    }
    const wxRect& overlayDirtyRect() const
    {
        return m_overlayDirtyRect;
    }
    const wxRect& pendingRect() const
    {
        return m_pendingRect;
    }

    bool isDirty() const
    {
        return m_dirty;
    }
    bool isOverlayDirty() const
    {
        return m_overlayDirty;
    }
    /// How often the base layer was drawn.
    int baseDraws() const
    {
        return m_baseDraws;
    }
    int overlayDraws() const
    {
        return m_overlayDraws;
    }
    const wxBitmap& baseLayer() const
    {
        return m_base;
    }
    /// The overlay bitmap when there is an overlay callback, else the base.
    const wxBitmap& composed() const
    {
        return m_paintOverlay ? m_overlay : m_base;
    }
    /// Brings the base layer up to date without painting the window.
    const wxBitmap& renderBase();

private:
    bool hasBase() const
    {
        return m_paintBase || m_paintBitmap;
    }
    void drawBase(const wxSize& size);
    void rebuildOverlay(const wxSize& size);
    void present(wxDC& dc, const wxBitmap& picture, bool unchangedFullPaint);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onErase(wxEraseEvent& event);

    wxWindow* m_window = nullptr;
    PaintFunction m_paintBase;
    BitmapPaintFunction m_paintBitmap;
    PaintFunction m_paintOverlay;
    wxBitmap m_base;
    wxBitmap m_overlay;
    wxRect m_overlayDirtyRect;
    wxRect m_pendingRect;
    bool m_dirty = true;
    bool m_overlayDirty = true;
    bool m_paintOnErase = false;
    bool m_bound = false;
    int m_baseDraws = 0;
    int m_overlayDraws = 0;
};

} // namespace orvo::gui::wx
