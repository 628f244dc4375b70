#include "orvo/orvo_gui_wx_chartrenderer.h"

#include <wx/bitmap.h>
#include <wx/graphics.h>

#ifdef __WXGTK__
#include <cairo.h>
#endif

#include <algorithm>
#include <cmath>

namespace orvo::gui::wx {

namespace {

wxColour chartColour(Rgba c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

bool chartWhole(double v)
{
    return v == std::floor(v);
}

// Lines of more points than this, and than pixel columns, go straight into the pixels where the
// toolkit allows it: a vector back end strokes a long zigzag many times slower.
constexpr std::size_t kChartDenseLine = 64;

} // namespace

ChartRenderer::~ChartRenderer() = default;

void ChartRenderer::setOrigin(double, double)
{
}

// ---- ChartRendererGC -------------------------------------------------------------------------

ChartRendererGC::ChartRendererGC()
    : m_font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), m_textColour(*wxBLACK), m_pen(*wxBLACK_PEN),
      m_brush(*wxWHITE_BRUSH), m_fontKey(m_font.GetNativeFontInfoDesc().ToStdWstring())
{
}

ChartRendererGC::~ChartRendererGC()
{
    m_gc.reset();
    if (m_dc.IsOk())
        m_dc.SelectObject(wxNullBitmap);
}

void ChartRendererGC::start(wxBitmap& bitmap)
{
    m_gc.reset();
    m_dc.SelectObject(bitmap);
    m_gc.reset(wxGraphicsContext::Create(m_dc));
    if (m_gc) {
        m_gc->ResetClip();
        m_gc->SetFont(m_font, m_textColour);
    }
    m_clip = wxRect(wxPoint(0, 0), bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0));
}

void ChartRendererGC::begin(wxBitmap& bitmap, const wxRect& clip)
{
    start(bitmap);
    setClip(clip);
}

void ChartRendererGC::begin(wxBitmap& bitmap)
{
    start(bitmap);
}

void ChartRendererGC::end()
{
    flush();
    m_gc.reset();
    m_dc.SelectObject(wxNullBitmap);
}

wxSize ChartRendererGC::size() const
{
    return m_dc.IsOk() ? m_dc.GetSize() : wxSize(0, 0);
}

void ChartRendererGC::setPen(Rgba colour, double width)
{
    m_penColour = colour;
    m_penWidth = width;
    m_pen = wxPen(wxPenInfo(chartColour(colour)).Width(std::max(1, int(std::lround(width)))).Cap(wxCAP_PROJECTING).Join(wxJOIN_MITER));
    if (!m_gc)
        return;
    wxGraphicsPenInfo info(chartColour(colour), width);
    info.Cap(wxCAP_PROJECTING).Join(wxJOIN_MITER);
    m_gc->SetPen(m_gc->CreatePen(info));
}

void ChartRendererGC::setBrush(Rgba colour)
{
    m_brushColour = colour;
    m_brush = wxBrush(chartColour(colour));
}

void ChartRendererGC::setFont(const wxFont& font, Rgba colour)
{
    if (!(font == m_font) || m_fontKey.empty())
        m_fontKey = font.IsOk() ? font.GetNativeFontInfoDesc().ToStdWstring() : std::wstring(L"-");
    m_font = font;
    m_textColour = chartColour(colour);
    if (m_gc)
        m_gc->SetFont(m_font, m_textColour);
}

wxFont ChartRendererGC::font() const
{
    return m_font;
}

void ChartRendererGC::outlineMode()
{
    m_gc->SetBrush(*wxTRANSPARENT_BRUSH);
}

void ChartRendererGC::fillMode()
{
    m_gc->SetPen(*wxTRANSPARENT_PEN);
    m_gc->SetBrush(m_brush);
}

void ChartRendererGC::textMode()
{
    m_gc->SetBrush(*wxTRANSPARENT_BRUSH);
    m_gc->SetPen(*wxTRANSPARENT_PEN);
    m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
}

void ChartRendererGC::clear()
{
    const wxSize s = size();
    fillRect(0, 0, s.x, s.y);
}

void ChartRendererGC::fillRect(double x, double y, double w, double h)
{
    if (!m_gc)
        return;
    fillMode();
    // A rectangle on whole pixels needs no edge coverage: straight into the pixels when they
    // can be reached, else without anti-aliasing, which is far quicker too.
    const bool whole = chartWhole(x) && chartWhole(y) && chartWhole(w) && chartWhole(h);
    if (whole && std::fabs(x) < 1e7 && std::fabs(y) < 1e7 && w < 1e7 && h < 1e7 &&
        fillPixels(wxRect(int(x), int(y), int(w), int(h)), m_brushColour, true)) {
        m_gc->SetPen(m_pen);
        return;
    }
    if (whole)
        m_gc->SetAntialiasMode(wxANTIALIAS_NONE);
    m_gc->DrawRectangle(x, y, w, h);
    if (whole)
        m_gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    m_gc->SetPen(m_pen);
}

void ChartRendererGC::strokeRect(double x, double y, double w, double h)
{
    if (!m_gc)
        return;
    outlineMode();
    m_gc->DrawRectangle(x, y, w, h);
}

void ChartRendererGC::pathOf(const ChartPoint* points, std::size_t count, bool close)
{
    m_scratch.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_scratch[i] = wxPoint2DDouble(points[i].x, points[i].y);
    if (close && count > 0)
        m_scratch.push_back(m_scratch.front());
}

void ChartRendererGC::fillPolygon(const ChartPoint* points, std::size_t count)
{
    if (!m_gc || count < 2)
        return;
    pathOf(points, count, true);
    fillMode();
    m_gc->DrawLines(m_scratch.size(), m_scratch.data());
    m_gc->SetPen(m_pen);
}

void ChartRendererGC::strokePolygon(const ChartPoint* points, std::size_t count)
{
    if (!m_gc || count < 2)
        return;
    pathOf(points, count, true);
    outlineMode();
    m_gc->StrokeLines(m_scratch.size(), m_scratch.data());
}

bool ChartRendererGC::beginPixels(ChartPixels& pixels, int& dx, int& dy)
{
#if defined(__WXGTK__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (!m_gc)
        return false;
    auto* cr = static_cast<cairo_t*>(m_gc->GetNativeContext());
    if (!cr)
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    // Only a plain whole-pixel translation maps the chart's pixels onto the surface's.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const double tx = m.x0 + ox, ty = m.y0 + oy;
    if (m.xx != 1.0 || m.yy != 1.0 || m.xy != 0.0 || m.yx != 0.0 || tx != std::floor(tx) || ty != std::floor(ty))
        return false;
    flush();
    cairo_surface_flush(target);
    // Both formats hold blue, green, red and a fourth byte; premultiplied blending suits both.
    pixels.topRow = cairo_image_surface_get_data(target);
    pixels.width = cairo_image_surface_get_width(target);
    pixels.height = cairo_image_surface_get_height(target);
    pixels.stride = cairo_image_surface_get_stride(target);
    if (!pixels.topRow || pixels.width <= 0 || pixels.height <= 0)
        return false;
    dx = int(tx);
    dy = int(ty);
    m_pixelSurface = target;
    return true;
#else
    (void)pixels;
    (void)dx;
    (void)dy;
    return false;
#endif
}

void ChartRendererGC::endPixels()
{
#ifdef __WXGTK__
    if (m_pixelSurface)
        cairo_surface_mark_dirty(static_cast<cairo_surface_t*>(m_pixelSurface));
#endif
    m_pixelSurface = nullptr;
}

bool ChartRendererGC::fillPixels(const wxRect& rect, Rgba colour, bool clipped)
{
    ChartPixels pixels;
    int dx = 0, dy = 0;
    if (!beginPixels(pixels, dx, dy))
        return false;
    const wxRect r = clipped ? rect.Intersect(m_clip) : rect;
    if (!r.IsEmpty())
        FillChartPixels(pixels, gui::GridRect{r.x + dx, r.y + dy, r.width, r.height}, colour);
    endPixels();
    return true;
}

void ChartRendererGC::polyline(const ChartPoint* points, std::size_t count)
{
    if (!m_gc || count < 2)
        return;
    if (count > kChartDenseLine) {
        double left = points[0].x, right = points[0].x;
        for (std::size_t i = 1; i < count; ++i) {
            left = std::min(left, points[i].x);
            right = std::max(right, points[i].x);
        }
        ChartPixels pixels;
        int dx = 0, dy = 0;
        if (double(count) > right - left && beginPixels(pixels, dx, dy)) {
            std::vector<ChartPoint>& moved = m_moved;
            moved.assign(points, points + count);
            for (ChartPoint& p : moved) {
                p.x += dx;
                p.y += dy;
            }
            const wxRect clip = m_clip;
            RasteriseChartLine(moved.data(), moved.size(), m_penWidth, m_penColour, pixels,
                               gui::GridRect{clip.x + dx, clip.y + dy, clip.width, clip.height});
            endPixels();
            return;
        }
    }
    pathOf(points, count, false);
    outlineMode();
    m_gc->StrokeLines(m_scratch.size(), m_scratch.data());
}

void ChartRendererGC::drawPolygon(const ChartPoint* points, std::size_t count)
{
    if (!m_gc || count < 2)
        return;
    pathOf(points, count, true);
    m_gc->SetBrush(m_brush);
    m_gc->DrawLines(m_scratch.size(), m_scratch.data());
}

void ChartRendererGC::line(double x1, double y1, double x2, double y2)
{
    if (!m_gc)
        return;
    outlineMode();
    m_gc->StrokeLine(x1, y1, x2, y2);
}

void ChartRendererGC::drawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h)
{
    if (!m_gc || !bitmap.IsOk())
        return;
    m_gc->DrawBitmap(bitmap, x, y, w, h);
}

void ChartRendererGC::drawText(const String& text, double x, double y)
{
    if (!m_gc)
        return;
    textMode();
    m_gc->DrawText(text, x, y);
    m_gc->SetPen(m_pen);
}

void ChartRendererGC::drawRotatedText(const String& text, double x, double y, double angle)
{
    if (!m_gc)
        return;
    textMode();
    m_gc->DrawText(text, x, y, angle);
    m_gc->SetPen(m_pen);
}

wxSize ChartRendererGC::textExtent(const String& text)
{
    // Labels are measured again at every layout and draw: the toolkit's answer is kept per font.
    auto& known = m_extents[m_fontKey];
    const auto found = known.find(text.ToStdWstring());
    if (found != known.end())
        return found->second;
    const wxSize extent = measureText(text);
    if (known.size() > 4096)
        known.clear();
    known.emplace(text.ToStdWstring(), extent);
    return extent;
}

wxSize ChartRendererGC::measureText(const String& text)
{
    if (!m_gc) {
        // Outside a drawing pass the screen measures in the same font.
        wxBitmap probe(1, 1, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(m_font);
        return dc.GetTextExtent(text);
    }
    wxDouble w = 0, h = 0;
    m_gc->GetTextExtent(text, &w, &h);
    return wxSize(int(w), int(h));
}

int ChartRendererGC::lineHeight()
{
    return textExtent(L"8y").y;
}

void ChartRendererGC::flush()
{
    if (m_gc)
        m_gc->Flush();
}

void ChartRendererGC::pixelLine(int x1, int y1, int x2, int y2)
{
    if (!m_dc.IsOk())
        return;
    // Straight one-pixel lines, end points included, go into the pixels directly.
    if ((x1 == x2 || y1 == y2) && m_penWidth <= 1.0 &&
        fillPixels(wxRect(wxPoint(std::min(x1, x2), std::min(y1, y2)), wxPoint(std::max(x1, x2), std::max(y1, y2))),
                   m_penColour, false))
        return;
    flush();
    m_dc.SetPen(m_pen);
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawLine(x1, y1, x2, y2);
    // The device context leaves out the end point; the chart's lines include it.
    m_dc.DrawPoint(x2, y2);
}

void ChartRendererGC::pixelRect(int x, int y, int w, int h)
{
    if (!m_dc.IsOk() || w <= 0 || h <= 0)
        return;
    if (m_penWidth <= 1.0 && fillPixels(wxRect(x, y, w, 1), m_penColour, false)) {
        if (h > 1)
            fillPixels(wxRect(x, y + h - 1, w, 1), m_penColour, false);
        if (h > 2) {
            fillPixels(wxRect(x, y + 1, 1, h - 2), m_penColour, false);
            if (w > 1)
                fillPixels(wxRect(x + w - 1, y + 1, 1, h - 2), m_penColour, false);
        }
        return;
    }
    flush();
    m_dc.SetPen(m_pen);
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawRectangle(x, y, w, h);
}

void ChartRendererGC::pixelFillRect(int x, int y, int w, int h)
{
    if (!m_dc.IsOk() || w <= 0 || h <= 0)
        return;
    if (fillPixels(wxRect(x, y, w, h), m_brushColour, false))
        return;
    flush();
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(m_brush);
    m_dc.DrawRectangle(x, y, w, h);
}

void ChartRendererGC::setClip(const wxRect& rect)
{
    m_clip = rect;
    if (!m_gc)
        return;
    m_gc->ResetClip();
    m_gc->Clip(rect.x, rect.y, rect.width, rect.height);
}

void ChartRendererGC::setOrigin(double dx, double dy)
{
    if (m_gc)
        m_gc->SetTransform(m_gc->CreateMatrix(1.0, 0.0, 0.0, 1.0, dx, dy));
}

} // namespace orvo::gui::wx
