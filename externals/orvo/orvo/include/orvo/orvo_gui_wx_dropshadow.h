#pragma once
// The soft drop shadow of floating windows: a 4s x 4s picture of an opaque 2s square blurred
// with a stack blur of radius s, built once per size and cut into nine parts that are
// stretched around the decorated rectangle, so a repaint only copies nine cells.

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class wxDC;

namespace orvo::gui::wx {

struct RawSurface;

/// Stack blur of 32-bit pixels with alpha; each radius is limited to 254.
void StackBlur(const RawSurface& pixels, unsigned radiusX, unsigned radiusY);

class DropShadow
{
public:
    DropShadow() = default;
    DropShadow(int size, double opacity, int xOffset = 0, int yOffset = 0)
        : size(size), opacity(opacity), xOffset(xOffset), yOffset(yOffset)
    {
    }

    /// Builds the picture when needed; draws nothing while it cannot be built (size 0).
    void draw(wxDC& target, const wxRect& decorated);
    /// Drops the cached picture; its user calls it after changing the settings.
    void invalidate();
    /// The cached picture, building it first when it is not valid.
    const wxBitmap& bitmap();

    /// The width of the shadow on each side, and the radius of its blur.
    int size = 0;
    /// 0 to 1: the alpha of the square before the blur is trunc(opacity x 255), at most 255.
    double opacity = 1.0;
    /// Kept for the users; the painter does not use them.
    int xOffset = 0;
    int yOffset = 0;

private:
    void build();

    wxBitmap m_bitmap;
};

/// The painter of the shadow frames: the same object under the name those frames give it.
using ShadowPainter = DropShadow;

} // namespace orvo::gui::wx
