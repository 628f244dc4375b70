#include "orvo/orvo_gui_wx_chartrenderer.h"

#include <wx/bitmap.h>
#include <wx/graphics.h>

#include <cmath>

namespace orvo::gui::wx {

namespace {

wxColour chartColour(Rgba c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

} // namespace

ChartRenderer::~ChartRenderer() = default;

void ChartRenderer::setOrigin(double, double)
{
}

// ---- ChartRendererGC -------------------------------------------------------------------------

ChartRendererGC::ChartRendererGC()
    : m_font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)), m_textColour(*wxBLACK), m_pen(*wxBLACK_PEN),
      m_brush(*wxWHITE_BRUSH)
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
    m_dc.SelectObject(wxNullBitmap);
}

wxSize ChartRendererGC::size() const
{
    return m_dc.IsOk() ? m_dc.GetSize() : wxSize(0, 0);
}

void ChartRendererGC::setPen(Rgba colour, double width)
{
    m_pen = wxPen(wxPenInfo(chartColour(colour)).Width(std::max(1, int(std::lround(width)))).Cap(wxCAP_PROJECTING).Join(wxJOIN_MITER));
    if (!m_gc)
        return;
    wxGraphicsPenInfo info(chartColour(colour), width);
    info.Cap(wxCAP_PROJECTING).Join(wxJOIN_MITER);
    m_gc->SetPen(m_gc->CreatePen(info));
}

void ChartRendererGC::setBrush(Rgba colour)
{
    m_brush = wxBrush(chartColour(colour));
}

void ChartRendererGC::setFont(const wxFont& font, Rgba colour)
{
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
    if (!m_gc)
        return;
    const wxSize s = size();
    fillMode();
    m_gc->DrawRectangle(0, 0, s.x, s.y);
    m_gc->SetPen(m_pen);
}

void ChartRendererGC::fillRect(double x, double y, double w, double h)
{
    if (!m_gc)
        return;
    fillMode();
    m_gc->DrawRectangle(x, y, w, h);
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

void ChartRendererGC::polyline(const ChartPoint* points, std::size_t count)
{
    if (!m_gc || count < 2)
        return;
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
    flush();
    m_dc.SetPen(m_pen);
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawLine(x1, y1, x2, y2);
    // The device context leaves out the end point; the chart's lines include it.
    m_dc.DrawPoint(x2, y2);
}

void ChartRendererGC::pixelRect(int x, int y, int w, int h)
{
    if (!m_dc.IsOk())
        return;
    flush();
    m_dc.SetPen(m_pen);
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    m_dc.DrawRectangle(x, y, w, h);
}

void ChartRendererGC::pixelFillRect(int x, int y, int w, int h)
{
    if (!m_dc.IsOk())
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
