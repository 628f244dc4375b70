#pragma once
// The drawing interface of the chart: the chart never touches a device itself. Doubles give
// anti-aliased geometry, integers crisp one-pixel lines. ChartRendererGC draws on a bitmap
// through a memory device context and a graphics context made on it.

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/geometry.h>
#include <wx/pen.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvo/orvo_chartline.h"
#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_string.h"

class wxBitmap;
class wxGraphicsContext;

namespace orvo::gui::wx {

/// The chart's colour: red, green, blue, alpha (255 opaque).
using Rgba = ColourRgba;

class ChartRenderer
{
public:
    virtual ~ChartRenderer();
    /// Draws on the bitmap, clipped to the rectangle.
    virtual void begin(wxBitmap& bitmap, const wxRect& clip) = 0;
    virtual void begin(wxBitmap& bitmap) = 0;
    virtual void end() = 0;
    virtual wxSize size() const = 0;
    virtual void setPen(Rgba colour, double width) = 0;
    virtual void setBrush(Rgba colour) = 0;
    virtual void setFont(const wxFont& font, Rgba colour) = 0;
    virtual wxFont font() const = 0;
    /// Fills the whole target with the brush.
    virtual void clear() = 0;
    virtual void fillRect(double x, double y, double w, double h) = 0;
    virtual void strokeRect(double x, double y, double w, double h) = 0;
    virtual void fillPolygon(const ChartPoint* points, std::size_t count) = 0;
    virtual void strokePolygon(const ChartPoint* points, std::size_t count) = 0;
    virtual void polyline(const ChartPoint* points, std::size_t count) = 0;
    /// Outline and fill.
    virtual void drawPolygon(const ChartPoint* points, std::size_t count) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    /// At its own size.
    virtual void drawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h) = 0;
    virtual void drawText(const String& text, double x, double y) = 0;
    /// Radians, counter-clockwise about (x, y).
    virtual void drawRotatedText(const String& text, double x, double y, double angle) = 0;
    virtual wxSize textExtent(const String& text) = 0;
    /// The height of "8y" in the current font.
    virtual int lineHeight() = 0;
    virtual void pixelLine(int x1, int y1, int x2, int y2) = 0;
    /// The outline.
    virtual void pixelRect(int x, int y, int w, int h) = 0;
    virtual void pixelFillRect(int x, int y, int w, int h) = 0;
    virtual void setClip(const wxRect& rect) = 0;
    /// Translates all later geometry; nothing here.
    virtual void setOrigin(double dx, double dy);
};

class ChartRendererGC : public ChartRenderer
{
public:
    ChartRendererGC();
    ~ChartRendererGC() override;
    ChartRendererGC(const ChartRendererGC&) = delete;
    ChartRendererGC& operator=(const ChartRendererGC&) = delete;

    void begin(wxBitmap& bitmap, const wxRect& clip) override;
    void begin(wxBitmap& bitmap) override;
    void end() override;
    wxSize size() const override;
    void setPen(Rgba colour, double width) override;
    void setBrush(Rgba colour) override;
    void setFont(const wxFont& font, Rgba colour) override;
    wxFont font() const override;
    void clear() override;
    void fillRect(double x, double y, double w, double h) override;
    void strokeRect(double x, double y, double w, double h) override;
    void fillPolygon(const ChartPoint* points, std::size_t count) override;
    void strokePolygon(const ChartPoint* points, std::size_t count) override;
    void polyline(const ChartPoint* points, std::size_t count) override;
    void drawPolygon(const ChartPoint* points, std::size_t count) override;
    void line(double x1, double y1, double x2, double y2) override;
    void drawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h) override;
    void drawText(const String& text, double x, double y) override;
    void drawRotatedText(const String& text, double x, double y, double angle) override;
    wxSize textExtent(const String& text) override;
    int lineHeight() override;
    void pixelLine(int x1, int y1, int x2, int y2) override;
    void pixelRect(int x, int y, int w, int h) override;
    void pixelFillRect(int x, int y, int w, int h) override;
    void setClip(const wxRect& rect) override;
    void setOrigin(double dx, double dy) override;

    const wxRect& clip() const noexcept
    {
        return m_clip;
    }
    bool drawing() const noexcept
    {
        return m_gc != nullptr && m_dc.IsOk();
    }

private:
    void start(wxBitmap& bitmap);
    void outlineMode();
    void fillMode();
    void textMode();
    void pathOf(const ChartPoint* points, std::size_t count, bool close);
    /// Finishes what the graphics context queued, before the device context draws itself.
    void flush();
    /// The target's own pixels, for drawing that the graphics context would do slowly; false
    /// when the toolkit keeps them out of reach. endPixels hands them back.
    bool beginPixels(ChartPixels& pixels, int& dx, int& dy);
    void endPixels();
    /// Whole pixels in a colour (within the clip rectangle when clipped); false as above.
    bool fillPixels(const wxRect& rect, Rgba colour, bool clipped);
    wxSize measureText(const String& text);

    wxMemoryDC m_dc;
    std::unique_ptr<wxGraphicsContext> m_gc;
    wxRect m_clip;
    wxFont m_font;
    wxColour m_textColour;
    wxPen m_pen;
    wxBrush m_brush;
    std::vector<wxPoint2DDouble> m_scratch;
    Rgba m_penColour{0, 0, 0, 255};
    Rgba m_brushColour{255, 255, 255, 255};
    void* m_pixelSurface = nullptr;
    std::vector<ChartPoint> m_moved;
    double m_penWidth = 1.0;
    std::wstring m_fontKey;
    std::unordered_map<std::wstring, std::unordered_map<std::wstring, wxSize>> m_extents;
};

} // namespace orvo::gui::wx
