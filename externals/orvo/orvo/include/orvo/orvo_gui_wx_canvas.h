#pragma once
// Painting a window through a cached picture: the base layer is redrawn by the paint function
// only when it was marked dirty or the window's size changed; an optional overlay is drawn on
// top at every paint. Erasing the background does nothing, so the window never flickers.

#include <wx/bitmap.h>

#include <functional>

class wxDC;
class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxWindow;

namespace orvo::gui::wx {

class Canvas
{
public:
    using PaintFunction = std::function<void(wxDC& dc, const wxSize& size)>;
    /// Draws the base layer straight into its bitmap (no device context is selected on it).
    using BitmapPaintFunction = std::function<void(wxBitmap& bitmap)>;

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    /// Binds the window's paint, size and erase events; the window must outlive the binding
    /// or the canvas (whichever goes first unbinds).
    void attach(wxWindow* window, PaintFunction base, PaintFunction overlay = PaintFunction());
    /// The same with a base layer that draws into the bitmap itself.
    void attachBitmap(wxWindow* window, BitmapPaintFunction base, PaintFunction overlay = PaintFunction());
    void detach();
    /// Draws for a window that binds its own paint event: paint() is called from there.
    void setTarget(wxWindow* window, PaintFunction base, PaintFunction overlay = PaintFunction());
    /// The base layer (redrawn when dirty or resized), then the overlay.
    void paint(wxDC& dc);
    /// Marks the base layer dirty and refreshes the window.
    void invalidate();
    void invalidateOverlay();
    bool isDirty() const
    {
        return m_dirty;
    }
    /// How often the base layer was drawn.
    int baseDraws() const
    {
        return m_baseDraws;
    }
    const wxBitmap& baseLayer() const
    {
        return m_base;
    }
    /// Brings the base layer up to date without painting the window.
    const wxBitmap& renderBase();

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onErase(wxEraseEvent& event);

    wxWindow* m_window = nullptr;
    PaintFunction m_paintBase;
    BitmapPaintFunction m_paintBitmap;
    PaintFunction m_paintOverlay;
    wxBitmap m_base;
    bool m_dirty = true;
    bool m_bound = false;
    int m_baseDraws = 0;
};

} // namespace orvo::gui::wx
