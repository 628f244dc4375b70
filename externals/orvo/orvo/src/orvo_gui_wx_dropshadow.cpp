#include "orvo/orvo_gui_wx_dropshadow.h"

#include <agg_basics.h>
#include <agg_renderer_base.h>
#include <agg_blur.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>

#include <wx/dcmemory.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_bitmapsurface.h"
#include "orvo/orvo_gui_wx_rawsurface.h"

namespace orvo::gui::wx {

void StackBlur(const RawSurface& pixels, unsigned radiusX, unsigned radiusY)
{
    if (!pixels.topRow || !pixels.hasAlpha() || pixels.width <= 0 || pixels.height <= 0)
        return;
    agg::rendering_buffer buffer(pixels.topRow, unsigned(pixels.width), unsigned(pixels.height), pixels.stride);
    // The blur treats the four channels alike, so the byte order does not matter.
    agg::pixfmt_rgba32 format(buffer);
    agg::stack_blur_rgba32(format, std::min(radiusX, 254u), std::min(radiusY, 254u));
}

void DropShadow::invalidate()
{
    if (m_bitmap.IsOk())
        m_bitmap = wxNullBitmap;
}

const wxBitmap& DropShadow::bitmap()
{
    if (!m_bitmap.IsOk())
        build();
    return m_bitmap;
}

void DropShadow::build()
{
    const int s = size;
    if (s <= 0)
        return;
    wxBitmap bitmap(4 * s, 4 * s, 32);
    bitmap.UseAlpha();
    {
        PixelLease lease(bitmap);
        BitmapSurface surface;
        if (!surface.attach(lease, 0, 0, 4 * s, 4 * s))
            return;
        surface.clear(ColourRgba{0, 0, 0, 0});
        const int alpha = std::clamp(static_cast<int>(opacity * 255), 0, 255);
        surface.fillRect(s, s, 3 * s, 3 * s, ColourRgba{0, 0, 0, static_cast<std::uint8_t>(alpha)});
        StackBlur(surface.raw(), unsigned(s), unsigned(s));
        surface.release();
    }
    m_bitmap = bitmap;
}

void DropShadow::draw(wxDC& target, const wxRect& r)
{
    const wxBitmap& source = bitmap();
    if (!source.IsOk())
        return;
    const int s = size;
    const int w = source.GetWidth();
    const int srcEdges[4] = {0, 2 * s - 1, w - 2 * s + 1, w};
    const int colEdges[4] = {r.x - s, r.x + s - 1, r.x + r.width - s, r.x + r.width + s - 1};
    const int rowEdges[4] = {r.y - s, r.y + s - 1, r.y + r.height - s, r.y + r.height + s - 1};
    wxMemoryDC from;
    from.SelectObjectAsSource(source);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
        {
            const int tw = colEdges[col + 1] - colEdges[col];
            const int th = rowEdges[row + 1] - rowEdges[row];
            if (tw <= 0 || th <= 0)
                continue;
            target.StretchBlit(colEdges[col], rowEdges[row], tw, th, &from, srcEdges[col], srcEdges[row],
                               srcEdges[col + 1] - srcEdges[col], srcEdges[row + 1] - srcEdges[row], wxCOPY, false);
        }
    from.SelectObject(wxNullBitmap);
}

} // namespace orvo::gui::wx
