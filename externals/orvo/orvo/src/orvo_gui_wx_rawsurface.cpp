#include "orvo/orvo_gui_wx_rawsurface.h"

#include <algorithm>

namespace orvo::gui::wx {

namespace {

struct Order
{
    int r, g, b, a;
};

Order orderOf(RawSurface::Format format)
{
    switch (format)
    {
    case RawSurface::Format::Rgba32:
        return {0, 1, 2, 3};
    case RawSurface::Format::Bgra32:
        return {2, 1, 0, 3};
    case RawSurface::Format::Rgb24:
        return {0, 1, 2, -1};
    case RawSurface::Format::Bgr24:
        return {2, 1, 0, -1};
    }
    return {0, 1, 2, 3};
}

} // namespace

void RawSurface::put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const
{
    const Order o = orderOf(format);
    std::uint8_t* p = pixel(x, y);
    p[o.r] = r;
    p[o.g] = g;
    p[o.b] = b;
    if (o.a >= 0)
        p[o.a] = a;
}

void RawSurface::get(int x, int y, std::uint8_t out[4]) const
{
    const Order o = orderOf(format);
    const std::uint8_t* p = pixel(x, y);
    out[0] = p[o.r];
    out[1] = p[o.g];
    out[2] = p[o.b];
    out[3] = o.a >= 0 ? p[o.a] : 255;
}

void FillRawRect(const RawSurface& surface, int x1, int y1, int x2, int y2, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b, std::uint8_t a)
{
    const int left = std::clamp(std::min(x1, x2), 0, surface.width);
    const int right = std::clamp(std::max(x1, x2), 0, surface.width);
    const int top = std::clamp(std::min(y1, y2), 0, surface.height);
    const int bottom = std::clamp(std::max(y1, y2), 0, surface.height);
    if (left >= right)
        return;
    const int bpp = surface.bytesPerPixel();
    for (int y = top; y < bottom; ++y)
    {
        std::uint8_t* first = surface.pixel(left, y);
        surface.put(left, y, r, g, b, a);
        // Every pixel of the row is the same bytes: copy the first one along.
        for (int x = left + 1; x < right; ++x)
            std::copy(first, first + bpp, first + (x - left) * bpp);
    }
}

} // namespace orvo::gui::wx
