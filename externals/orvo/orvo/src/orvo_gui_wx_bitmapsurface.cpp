#include "orvo/orvo_gui_wx_bitmapsurface.h"

#include <wx/bitmap.h>
#include <wx/rawbmp.h>

#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <optional>

namespace orvo::gui::wx {

struct PixelLease::Impl
{
    wxBitmap bitmap;
    std::optional<wxAlphaPixelData> alpha;
    std::optional<wxNativePixelData> native;
    RawSurface surface;
    bool ok = false;
};

PixelLease::PixelLease(wxBitmap& bitmap) : d(std::make_unique<Impl>())
{
    d->bitmap = bitmap;
    if (!d->bitmap.IsOk())
        return;
    RawSurface& s = d->surface;
    if (d->bitmap.HasAlpha() || d->bitmap.GetDepth() == 32)
    {
        d->alpha.emplace(d->bitmap);
        if (!*d->alpha)
            return;
        wxAlphaPixelData::Iterator it(*d->alpha);
        s.topRow = reinterpret_cast<std::uint8_t*>(&it.Red()) - wxAlphaPixelFormat::RED;
        s.width = d->alpha->GetWidth();
        s.height = d->alpha->GetHeight();
        s.stride = d->alpha->GetRowStride();
        s.format = wxAlphaPixelFormat::RED == 0 ? RawSurface::Format::Rgba32 : RawSurface::Format::Bgra32;
    }
    else
    {
        d->native.emplace(d->bitmap);
        if (!*d->native)
            return;
        wxNativePixelData::Iterator it(*d->native);
        s.topRow = reinterpret_cast<std::uint8_t*>(&it.Red()) - wxNativePixelFormat::RED;
        s.width = d->native->GetWidth();
        s.height = d->native->GetHeight();
        s.stride = d->native->GetRowStride();
        s.format = wxNativePixelFormat::RED == 0 ? RawSurface::Format::Rgb24 : RawSurface::Format::Bgr24;
    }
    d->ok = s.topRow != nullptr;
}

PixelLease::~PixelLease()
{
    const bool wasAlpha = d->alpha.has_value();
    d->alpha.reset();
    d->native.reset();
    if (wasAlpha && d->bitmap.IsOk())
        d->bitmap.UseAlpha();
}

bool PixelLease::ok() const
{
    return d->ok;
}

const RawSurface& PixelLease::surface() const
{
    return d->surface;
}

BitmapSurface::~BitmapSurface() = default;

bool BitmapSurface::attach(PixelLease& lease, int x, int y, int width, int height)
{
    if (!lease.ok())
    {
        m_ok = false;
        return false;
    }
    return attach(lease.surface(), x, y, width, height);
}

bool BitmapSurface::attach(const RawSurface& pixels, int x, int y, int width, int height)
{
    m_ok = false;
    if (!pixels.topRow || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > pixels.width ||
        y + height > pixels.height)
        return false;
    m_raw = pixels;
    m_raw.topRow = pixels.pixel(x, y);
    m_raw.width = width;
    m_raw.height = height;
    m_ok = true;
    return true;
}

void BitmapSurface::clear(ColourRgba c)
{
    if (m_ok)
        FillRawRect(m_raw, 0, 0, m_raw.width, m_raw.height, c.red, c.green, c.blue, c.alpha);
}

void BitmapSurface::fillRect(int x1, int y1, int x2, int y2, ColourRgba c)
{
    if (m_ok)
        FillRawRect(m_raw, x1, y1, x2, y2, c.red, c.green, c.blue, c.alpha);
}

void BitmapSurface::outlineRect(int x1, int y1, int x2, int y2, ColourRgba c)
{
    if (!m_ok)
        return;
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    fillRect(left, top, right + 1, top + 1, c);
    fillRect(left, bottom, right + 1, bottom + 1, c);
    fillRect(left, top, left + 1, bottom + 1, c);
    fillRect(right, top, right + 1, bottom + 1, c);
}

namespace {

template <class PixFmt>
void drawPolygon(const RawSurface& s, const double* xy, std::size_t points, ColourRgba c, bool evenOdd)
{
    std::uint8_t* lowest = s.stride > 0 ? s.topRow : s.topRow + std::intptr_t(s.height - 1) * s.stride;
    agg::rendering_buffer buffer(lowest, unsigned(s.width), unsigned(s.height), s.stride);
    PixFmt pixf(buffer);
    agg::renderer_base<PixFmt> base(pixf);
    agg::rasterizer_scanline_aa<> ras;
    ras.clip_box(0, 0, s.width, s.height);
    ras.filling_rule(evenOdd ? agg::fill_even_odd : agg::fill_non_zero);
    ras.move_to_d(xy[0], xy[1]);
    for (std::size_t i = 1; i < points; ++i)
        ras.line_to_d(xy[2 * i], xy[2 * i + 1]);
    ras.close_polygon();
    agg::scanline_p8 sl;
    agg::render_scanlines_aa_solid(ras, sl, base, agg::rgba8(c.red, c.green, c.blue, c.alpha));
}

} // namespace

void BitmapSurface::fillPolygon(const double* xy, std::size_t points, ColourRgba c, bool evenOdd)
{
    if (!m_ok || points < 3)
        return;
    switch (m_raw.format)
    {
    case RawSurface::Format::Rgba32:
        drawPolygon<agg::pixfmt_rgba32_plain>(m_raw, xy, points, c, evenOdd);
        break;
    case RawSurface::Format::Bgra32:
        drawPolygon<agg::pixfmt_bgra32_plain>(m_raw, xy, points, c, evenOdd);
        break;
    case RawSurface::Format::Rgb24:
        drawPolygon<agg::pixfmt_rgb24>(m_raw, xy, points, c, evenOdd);
        break;
    case RawSurface::Format::Bgr24:
        drawPolygon<agg::pixfmt_bgr24>(m_raw, xy, points, c, evenOdd);
        break;
    }
}

void BitmapSurface::release()
{
    m_ok = false;
    m_raw = RawSurface();
}

} // namespace orvo::gui::wx
