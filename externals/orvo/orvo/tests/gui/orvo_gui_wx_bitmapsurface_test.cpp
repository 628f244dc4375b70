#include "orvo/orvo_gui_wx_bitmapsurface.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>

#include <vector>

#include "orvo_test_wxenvironment.h"

namespace {

using orvo::ColourRgba;
using orvo::gui::wx::BitmapSurface;
using orvo::gui::wx::PixelLease;
using orvo::gui::wx::RawSurface;

// Bottom-up memory: the top row lies at the highest address and the stride is negative.
TEST(BitmapSurface, FillsClampAndSwapOnBottomUpMemory)
{
    constexpr int w = 6, h = 4;
    std::vector<std::uint8_t> memory(w * h * 4, 0);
    const RawSurface bottomUp{memory.data() + (h - 1) * w * 4, w, h, -w * 4, RawSurface::Format::Bgra32};
    BitmapSurface surface;
    ASSERT_TRUE(surface.attach(bottomUp, 0, 0, w, h));
    surface.fillRect(0, 0, w, 1, ColourRgba{10, 20, 30, 255});
    // The visually top row is the last one in memory; blue comes first in a pixel.
    EXPECT_EQ(30, memory[(h - 1) * w * 4]);
    EXPECT_EQ(10, memory[(h - 1) * w * 4 + 2]);
    EXPECT_EQ(0, memory[0]);

    struct Case
    {
        const char* name;
        int x1, y1, x2, y2;
        int expected;
    };
    const Case cases[] = {{"swapped", 4, 3, 2, 1, 4}, {"outside", -5, -5, 2, 2, 4}, {"empty", 3, 0, 3, 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels(w * h * 4, 0);
        BitmapSurface s;
        ASSERT_TRUE(s.attach(RawSurface{pixels.data(), w, h, w * 4, RawSurface::Format::Rgba32}, 0, 0, w, h));
        s.fillRect(c.x1, c.y1, c.x2, c.y2, ColourRgba{1, 1, 1, 1});
        int filled = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            filled += pixels[i] == 1;
        EXPECT_EQ(c.expected, filled);
    }
}

TEST(BitmapSurface, LeasedBitmapsTakeClearsOutlinesAndPolygons)
{
    wxImage image(8, 8);
    image.InitAlpha();
    wxBitmap bitmap(image, 32);
    {
        PixelLease lease(bitmap);
        ASSERT_TRUE(lease.ok());
        BitmapSurface s;
        ASSERT_TRUE(s.attach(lease, 0, 0, 8, 8));
        s.clear(ColourRgba{0, 0, 0, 0});
        s.outlineRect(0, 0, 7, 7, ColourRgba{255, 0, 0, 255});
        const double triangle[] = {2, 2, 6, 2, 4, 6};
        s.fillPolygon(triangle, 3, ColourRgba{0, 0, 255, 255});
        s.release();
    }
    const wxImage out = bitmap.ConvertToImage();
    ASSERT_TRUE(out.HasAlpha());
    EXPECT_EQ(255, out.GetRed(0, 5));
    EXPECT_EQ(255, out.GetAlpha(7, 7));
    EXPECT_EQ(0, out.GetAlpha(1, 5)); // cleared to transparent
    EXPECT_EQ(255, out.GetBlue(4, 3));
    EXPECT_EQ(255, out.GetAlpha(4, 3));
}

} // namespace
