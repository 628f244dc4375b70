#include "orvo/orvo_gui_wx_axisrenderer.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <cmath>
#include <string>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_rotatedtextextent.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::String;
using orvo::test::pixel;
using orvo::test::ScopedTestApp;

/// Draws on a white bitmap and hands back its pixels.
template <typename Draw>
wxImage drawn(const wxSize& size, Draw draw)
{
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

TEST(RotatedTextExtent, BoxAroundTheTurnedText)
{
    ScopedTestApp app;
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxSize plain = dc.GetTextExtent(L"Sample text");
    struct Case
    {
        double degrees;
        int width, height;
    };
    const double diagonal = (plain.x + plain.y) * std::sqrt(0.5);
    const Case cases[] = {
        {0.0, plain.x, plain.y},
        {90.0, plain.y, plain.x},
        {-90.0, plain.y, plain.x},
        {180.0, plain.x, plain.y},
        {45.0, int(std::lround(diagonal)), int(std::lround(diagonal))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        int w = -1, h = -1;
        GetRotatedTextExtent(L"Sample text", dc, w, h, c.degrees);
        EXPECT_NEAR(c.width, w, 1);
        EXPECT_NEAR(c.height, h, 1);
    }
}

TEST(AxisRenderer, GridLinesTicksAndTheLabelBand)
{
    ScopedTestApp app;
    const wxRect plot(40, 10, 201, 101);
    struct Case
    {
        const char* name;
        bool horizontal, opposite;
    };
    const Case cases[] = {
        {"below", true, false},
        {"above", true, true},
        {"left", false, false},
        {"right", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisRenderer axis;
        axis.range = {0.0, 100.0};
        axis.setHorizontal(c.horizontal);
        axis.style.oppositeSide = c.opposite;
        axis.setMajorGridColour(SmartColour(ColourRgba{0, 0, 255, 255}));
        axis.setMinorGridColour(SmartColour(ColourRgba{0, 255, 0, 255}));
        axis.setTextColour(SmartColour(ColourRgba{255, 0, 0, 255}));
        wxRect band;
        const wxImage image = drawn(wxSize(300, 160), [&](wxDC& dc) {
            axis.draw(dc, plot);
            band = axis.measure(dc, plot);
        });
        // Value 0 is on the first column (left) or the last row (bottom): a major line there.
        if (c.horizontal)
            EXPECT_EQ(wxColour(0, 0, 255), pixel(image, plot.x, plot.y + 50));
        else
            EXPECT_EQ(wxColour(0, 0, 255), pixel(image, plot.x + 100, plot.GetBottom()));
        // The band lies outside the plot on the axis side and touches it.
        ASSERT_FALSE(band.IsEmpty());
        EXPECT_FALSE(band.Intersects(plot));
        if (c.horizontal)
            EXPECT_EQ(c.opposite ? plot.y - 1 : plot.GetBottom() + 1, c.opposite ? band.GetBottom() : band.y);
        else
            EXPECT_EQ(c.opposite ? plot.GetRight() + 1 : plot.x - 1, c.opposite ? band.x : band.GetRight());
        // The tick of the value 0 starts on the row or column next to the plot.
        if (c.horizontal)
            EXPECT_EQ(wxColour(255, 0, 0), pixel(image, plot.x, c.opposite ? plot.y - 1 : plot.GetBottom() + 1));
        else
            EXPECT_EQ(wxColour(255, 0, 0), pixel(image, c.opposite ? plot.GetRight() + 1 : plot.x - 1, plot.GetBottom()));
        // Text ink inside the band.
        int ink = 0;
        for (int y = std::max(0, band.y); y <= std::min(159, band.GetBottom()); ++y)
            for (int x = std::max(0, band.x); x <= std::min(299, band.GetRight()); ++x)
                ink += pixel(image, x, y).Red() > 128 && pixel(image, x, y).Green() < 128;
        EXPECT_GT(ink, 20);
    }
}

TEST(AxisRenderer, EmptyRangesDrawNothing)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        double min, max;
        bool second;
        wxRect rect;
    };
    const Case cases[] = {
        {"max equal to min", 5.0, 5.0, false, wxRect(10, 10, 100, 50)},
        {"reversed", 10.0, 0.0, false, wxRect(10, 10, 100, 50)},
        {"the second range is empty by default", 0.0, 1.0, true, wxRect(10, 10, 100, 50)},
        {"no width", 0.0, 1.0, false, wxRect(10, 10, 0, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisRenderer axis;
        axis.range = {c.min, c.max};
        axis.useSecondRange = c.second;
        wxRect band(1, 1, 1, 1);
        const wxImage image = drawn(wxSize(130, 80), [&](wxDC& dc) {
            EXPECT_FALSE(axis.prepare(dc, c.rect));
            axis.draw(dc, c.rect);
            band = axis.measure(dc, c.rect);
        });
        EXPECT_TRUE(band.IsEmpty());
        EXPECT_FALSE(orvo::test::hasColour(image, 0, 0, 0));
    }
}

TEST(IndexAxisRenderer, LabelsNeverOverlapAndKeepTheEnds)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        int count;
        int width;
    };
    const Case cases[] = {
        {"13 positions on a wide axis", 13, 600},
        {"13 positions on a narrow axis", 13, 150},
        {"a prime number of intervals", 8, 120},
        {"one position", 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexAxisRenderer axis;
        axis.setCount(c.count);
        axis.setLabelText([](int i) { return String(std::to_wstring(i * 250) + L" rpm"); });
        drawn(wxSize(c.width + 40, 60), [&](wxDC& dc) { axis.draw(dc, wxRect(20, 5, c.width, 20)); });
        const auto& placed = axis.placedLabels();
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(0, placed.front().index);
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_TRUE(placed[i].rect.intersect(placed[j].rect).isEmpty()) << placed[i].index << " " << placed[j].index;
        if (c.count == 8) // 7 intervals: only the ends or all of them
            EXPECT_TRUE(placed.size() == 2 || placed.size() == 8) << placed.size();
    }
    IndexAxisRenderer none;
    none.setCount(5);
    drawn(wxSize(100, 40), [&](wxDC& dc) { none.draw(dc, wxRect(0, 0, 100, 20)); });
    EXPECT_TRUE(none.placedLabels().empty()); // no text callback
}

/// A plot frame with a value axis on each side and an index axis on top.
class AxisDemo : public wxPanel
{
public:
    explicit AxisDemo(wxWindow* parent) : wxPanel(parent)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(560, 300));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
    }

private:
    void paint()
    {
        wxAutoBufferedPaintDC dc(this);
        const bool dark = App::isDarkTheme();
        dc.SetBackground(wxBrush(GetSystemColour(wxSYS_COLOUR_WINDOW)));
        dc.Clear();
        dc.SetFont(GetFont());
        const wxRect plot(70, 50, 420, 190);
        AxisStyle style;
        style.textColour = SmartColour(wxSYS_COLOUR_WINDOWTEXT);
        if (dark) {
            style.minorGridColour = SmartColour(ColourRgba{48, 48, 48, 255});
            style.majorGridColour = SmartColour(ColourRgba{72, 72, 72, 255});
        }
        AxisRenderer bottom;
        bottom.style = style;
        bottom.range = {-0.37, 2.5};
        bottom.draw(dc, plot);
        AxisRenderer left;
        left.style = style;
        left.setHorizontal(false);
        left.logScale = true;
        left.range = {1.0, 1e5};
        left.draw(dc, plot);
        AxisRenderer right;
        right.style = style;
        right.style.showGrid = false;
        right.setHorizontal(false);
        right.style.oppositeSide = true;
        right.timeLabels = true;
        right.ticks.minTimeLabelSpacing = 45;
        right.range = {0.0, 7200.0};
        right.draw(dc, plot);
        IndexAxisRenderer top;
        top.style = style;
        top.style.oppositeSide = true;
        top.setCount(13);
        top.setLabelText([](int i) { return String(std::to_wstring(i * 500)); });
        top.draw(dc, plot);
        dc.SetPen(wxPen(style.textColour.toWxColour()));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(plot).Inflate(1));
    }
};

TEST(AxisRendererScreenshot, LightAndDark)
{
    orvo::test::shootLightAndDark("axisrenderer", wxSize(580, 320), [](wxWindow* panel, wxSizer* sizer) {
        sizer->Add(new AxisDemo(panel), 1, wxEXPAND | wxALL, 10);
    });
}

} // namespace
