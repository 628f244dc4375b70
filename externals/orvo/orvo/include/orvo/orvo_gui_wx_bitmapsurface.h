#pragma once
// Drawing straight into a bitmap's pixels: a lease lends the pixel memory of a wxBitmap (32
// bits with alpha, or 24 bits) for one drawing and gives it back; the surface over it clears,
// fills and outlines without blending and draws anti-aliased polygons with Anti-Grain Geometry.

#include <cstddef>
#include <memory>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_rawsurface.h"

class wxBitmap;

namespace orvo::gui::wx {

class PixelLease
{
public:
    /// 32-bit pixels when the bitmap has alpha, else 24-bit ones.
    explicit PixelLease(wxBitmap& bitmap);
    /// Gives the pixels back; a 32-bit lease marks the bitmap as using alpha.
    ~PixelLease();
    PixelLease(const PixelLease&) = delete;
    PixelLease& operator=(const PixelLease&) = delete;

    bool ok() const;
    const RawSurface& surface() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class BitmapSurface
{
public:
    BitmapSurface() = default;
    ~BitmapSurface();
    BitmapSurface(const BitmapSurface&) = delete;
    BitmapSurface& operator=(const BitmapSurface&) = delete;

    /// Points the surface at a sub-rectangle of the lease; false when the lease has no pixels.
    bool attach(PixelLease& lease, int x, int y, int width, int height);
    bool attach(const RawSurface& pixels, int x, int y, int width, int height);
    bool ok() const
    {
        return m_ok;
    }
    const RawSurface& raw() const
    {
        return m_raw;
    }

    void clear(ColourRgba colour);
    /// The pixels min(x1, x2) <= x < max(x1, x2), the same for y, clamped; no blending.
    void fillRect(int x1, int y1, int x2, int y2, ColourRgba colour);
    /// A one-pixel outline with inclusive corners, clipped to the surface.
    void outlineRect(int x1, int y1, int x2, int y2, ColourRgba colour);
    /// An anti-aliased polygon of (x, y) pairs, blended over the pixels.
    void fillPolygon(const double* xy, std::size_t points, ColourRgba colour, bool evenOdd = false);
    /// Fills an Anti-Grain Geometry path with a gradient span generator (shape, colour function of
    /// 256 entries, distances d1 and d2 in pixels, interpolator from surface to gradient space).
    /// Defined in orvo_gui_wx_bitmapsurfaceagg.h, which brings the AGG headers.
    template <class Path, class Shape, class ColourFunction, class Interpolator>
    void fillGradient(Path& path, Shape& shape, ColourFunction& colours, double d1, double d2,
                      Interpolator& interpolator);
    /// Rasterises a path (a stroked arc, say) and renders it in one colour.
    template <class Path>
    void fillPath(Path& path, ColourRgba colour);
    /// Frees the drawing state; the lease is given back by its owner.
    void release();

private:
    RawSurface m_raw;
    bool m_ok = false;
};

} // namespace orvo::gui::wx
