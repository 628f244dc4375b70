#include "orvo/orvo_gui_wx_actionicons.h"

#include <wx/image.h>

#include <cmath>
#include <memory>

#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

// GTK bitmaps hold colour and alpha apart: the premultiplied tile colours are stored plain.
unsigned char straight(int premultiplied, int alpha)
{
    return static_cast<unsigned char>(std::lround(premultiplied * 255.0 / alpha));
}

wxImage withAlpha(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        image.InitAlpha();
    return image;
}

} // namespace

Icon HighlightIcon(const Icon& icon, int borderWidth)
{
    if (icon.isEmpty())
        return Icon();
    const wxColour highlight = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour fill = BlendColours(GetSystemColour(wxSYS_COLOUR_BTNFACE), highlight, 0.5);
    return Icon(std::make_shared<IconSourceBackground>(icon.source(), SmartColour(fill), SmartColour(highlight),
                                                       borderWidth));
}

wxBitmap FramedBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return bitmap;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    wxImage out(w, h);
    out.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const int alpha = edge ? 175 : 31;
            if (edge)
                out.SetRGB(x, y, straight(35, alpha), straight(65, alpha), straight(115, alpha));
            else
                out.SetRGB(x, y, straight(6, alpha), straight(11, alpha), straight(20, alpha));
            out.SetAlpha(x, y, static_cast<unsigned char>(alpha));
        }
    // The bitmap goes over the tile with its own transparency.
    const wxImage top = withAlpha(bitmap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double a = top.GetAlpha(x, y) / 255.0, b = out.GetAlpha(x, y) / 255.0;
            const double alpha = a + b * (1 - a);
            if (alpha <= 0)
                continue;
            auto mix = [&](unsigned char src, unsigned char dst) {
                return static_cast<unsigned char>(std::lround((src * a + dst * b * (1 - a)) / alpha));
            };
            out.SetRGB(x, y, mix(top.GetRed(x, y), out.GetRed(x, y)), mix(top.GetGreen(x, y), out.GetGreen(x, y)),
                       mix(top.GetBlue(x, y), out.GetBlue(x, y)));
            out.SetAlpha(x, y, static_cast<unsigned char>(std::lround(alpha * 255)));
        }
    wxBitmap result(out, 32);
    result.SetScaleFactor(bitmap.GetScaleFactor());
    return result;
}

wxBitmap GreyBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return bitmap;
    wxImage image = bitmap.ConvertToImage();
    const bool masked = image.HasMask();
    const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
    const bool hadAlpha = image.HasAlpha();
    if (!hadAlpha)
        image.InitAlpha();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const unsigned char r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (masked && r == mr && g == mg && b == mb)
            {
                image.SetRGB(x, y, 0, 0, 0);
                image.SetAlpha(x, y, 0);
                continue;
            }
            const int alpha = hadAlpha ? image.GetAlpha(x, y) : 255;
            const auto grey = static_cast<unsigned char>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
            // Half the opacity; the colour, held apart from alpha here, stays the grey.
            image.SetRGB(x, y, grey, grey, grey);
            image.SetAlpha(x, y, static_cast<unsigned char>((alpha * 127 + 1) / 256));
        }
    if (masked)
        image.SetMask(false);
    wxBitmap result(image, 32);
    result.SetScaleFactor(bitmap.GetScaleFactor());
    return result;
}

} // namespace orvo::gui::wx
