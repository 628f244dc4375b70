#include "orvo/orvo_gui_wx_drawbitmapwithopacity.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

namespace orvo::gui::wx {

void drawBitmapWithOpacity(const wxBitmap& bitmap, wxDC& dc, double opacity, const wxRect& target)
{
    drawBitmapPartWithOpacity(bitmap, wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), dc, target, opacity);
}

void drawBitmapPartWithOpacity(const wxBitmap& bitmap, const wxRect& source, wxDC& dc, const wxRect& target,
                               double opacity)
{
    if (!bitmap.IsOk() || target.width <= 0 || target.height <= 0)
        return;
    wxBitmap copy(target.width, target.height, 24);
    {
        wxMemoryDC mdc(copy);
        mdc.Blit(0, 0, target.width, target.height, &dc, target.x, target.y);
    }
    wxImage under = copy.ConvertToImage();
    const wxImage picture = bitmap.ConvertToImage();
    const int o = int(std::clamp(opacity, 0.0, 1.0) * 255);
    const bool alpha = (bitmap.GetDepth() > 24 || bitmap.HasAlpha()) && picture.HasAlpha();
    const int w = std::min({target.width, source.width, picture.GetWidth() - source.x});
    const int h = std::min({target.height, source.height, picture.GetHeight() - source.y});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int sx = source.x + x, sy = source.y + y;
            if (sx < 0 || sy < 0)
                continue;
            unsigned char* c = under.GetData() + 3 * (std::size_t(y) * target.width + x);
            const unsigned char* s = picture.GetData() + 3 * (std::size_t(sy) * picture.GetWidth() + sx);
            if (!alpha)
            {
                for (int k = 0; k < 3; ++k)
                    c[k] = static_cast<unsigned char>((o * s[k] + (255 - o) * c[k]) / 255);
            }
            else
            {
                // Source over with the source's alpha scaled by the opacity.
                const int a = picture.GetAlpha()[std::size_t(sy) * picture.GetWidth() + sx] * o / 255;
                for (int k = 0; k < 3; ++k)
                    c[k] = static_cast<unsigned char>((s[k] * a + c[k] * (255 - a) + 127) / 255);
            }
        }
    const wxBitmap mixed(under, 24);
    wxMemoryDC mdc(const_cast<wxBitmap&>(mixed));
    dc.Blit(target.x, target.y, target.width, target.height, &mdc, 0, 0);
}

} // namespace orvo::gui::wx
