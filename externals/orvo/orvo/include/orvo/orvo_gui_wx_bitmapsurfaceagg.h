#pragma once
// The Anti-Grain Geometry half of BitmapSurface: gradient fills and path fills over any AGG
// vertex source, and the two-colour ramp that gradient fills take as their colour function.
// Only sources that draw with AGG include this header.

#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>

#include <cmath>
#include <cstdint>

#include "orvo/orvo_gui_wx_bitmapsurface.h"

namespace orvo::gui::wx {

/// 256 entries from c1 to c2 (AGG's 8-bit interpolation, step v * 255 / 256 rounded).
class TwoColourRamp
{
public:
    TwoColourRamp(ColourRgba c1, ColourRgba c2)
    {
        for (unsigned v = 0; v < 256; ++v) {
            const int k = int(std::lround(v * 255.0 / 256.0));
            m_entries[v] = agg::rgba8(lerp(c1.red, c2.red, k), lerp(c1.green, c2.green, k), lerp(c1.blue, c2.blue, k),
                                      lerp(c1.alpha, c2.alpha, k));
        }
    }
    static unsigned size()
    {
        return 256;
    }
    const agg::rgba8& operator[](unsigned v) const
    {
        return m_entries[v];
    }

    static std::uint8_t lerp(int p, int q, int k)
    {
        const int t = (q - p) * k + 128 - (p > q ? 1 : 0);
        return std::uint8_t(p + (((t >> 8) + t) >> 8));
    }

private:
    agg::rgba8 m_entries[256];
};

namespace detail {

template <class PixFmt, class Draw>
void withRenderer(const RawSurface& s, Draw&& draw)
{
    std::uint8_t* lowest = s.stride > 0 ? s.topRow : s.topRow + std::intptr_t(s.height - 1) * s.stride;
    agg::rendering_buffer buffer(lowest, unsigned(s.width), unsigned(s.height), s.stride);
    PixFmt pixf(buffer);
    agg::renderer_base<PixFmt> base(pixf);
    agg::rasterizer_scanline_aa<> ras;
    ras.clip_box(0, 0, s.width, s.height);
    draw(base, ras);
}

template <class Draw>
void dispatch(const RawSurface& s, Draw&& draw)
{
    switch (s.format) {
    case RawSurface::Format::Rgba32: withRenderer<agg::pixfmt_rgba32_plain>(s, draw); break;
    case RawSurface::Format::Bgra32: withRenderer<agg::pixfmt_bgra32_plain>(s, draw); break;
    case RawSurface::Format::Rgb24: withRenderer<agg::pixfmt_rgb24>(s, draw); break;
    case RawSurface::Format::Bgr24: withRenderer<agg::pixfmt_bgr24>(s, draw); break;
    }
}

} // namespace detail

template <class Path, class Shape, class ColourFunction, class Interpolator>
void BitmapSurface::fillGradient(Path& path, Shape& shape, ColourFunction& colours, double d1, double d2,
                                 Interpolator& interpolator)
{
    if (!m_ok)
        return;
    detail::dispatch(m_raw, [&](auto& base, agg::rasterizer_scanline_aa<>& ras) {
        ras.reset();
        ras.add_path(path);
        agg::span_gradient<agg::rgba8, Interpolator, Shape, ColourFunction> spans(interpolator, shape, colours, d1, d2);
        // The allocator's buffer lives for this fill only.
        agg::span_allocator<agg::rgba8> allocator;
        agg::scanline_u8 sl;
        agg::render_scanlines_aa(ras, sl, base, allocator, spans);
    });
}

template <class Path>
void BitmapSurface::fillPath(Path& path, ColourRgba c)
{
    if (!m_ok)
        return;
    detail::dispatch(m_raw, [&](auto& base, agg::rasterizer_scanline_aa<>& ras) {
        ras.add_path(path);
        agg::scanline_u8 sl;
        agg::render_scanlines_aa_solid(ras, sl, base, agg::rgba8(c.red, c.green, c.blue, c.alpha));
    });
}

} // namespace orvo::gui::wx
