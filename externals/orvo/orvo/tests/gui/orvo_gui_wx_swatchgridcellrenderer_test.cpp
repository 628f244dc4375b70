// The colour and gradient cell renderers: swatch place and size, the text offset, cells
// without a value, measuring, and light and dark screenshots.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_gui_wx_colourgridcellrenderer.h"
#include "orvo/orvo_gui_wx_gradientgridcellrenderer.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::ColourRgba;
using orvo::gui::wx::ColourGridCellRenderer;
using orvo::gui::wx::Gradient;
using orvo::gui::wx::GradientGridCellRenderer;
using orvo::gui::wx::GridCellRenderInfo;
using orvo::gui::wx::SmartColour;

constexpr int kWidth = 160;
constexpr int kHeight = 22;

struct Swatch
{
    orvo::String name;
    SmartColour colour;
};

struct SwatchTraits : orvo::FieldTraits<Swatch>
{
    SwatchTraits()
    {
        addColumn("Name").text = [](const Swatch& s) { return s.name; };
    }
};
using SwatchList = orvo::VectorModel<Swatch, SwatchTraits>;

bool sameColour(const wxColour& c, int r, int g, int b)
{
    return c.Red() == r && c.Green() == g && c.Blue() == b;
}

class SwatchRendererTest : public ::testing::Test
{
protected:
    SwatchRendererTest()
    {
        list->append(Swatch{"Signal red", SmartColour(ColourRgba{220, 30, 30, 255})});
        list->append(Swatch{"Follows nothing", SmartColour()});
        list->append(Swatch{"Sky", SmartColour(ColourRgba{40, 120, 230, 255})});
        grid = new orvo::gui::wx::ModelGrid(window.frame);
        grid->setModel(list.get());
        grid->setBackground(SmartColour(ColourRgba{255, 255, 255, 255}));
    }

    /// The row's colour; the one following the invalid source has none.
    orvo::gui::wx::ColourCellCallback rowColour()
    {
        return [this](GridCellRenderInfo& info, ColourRgba& colour, bool& valid) {
            const SmartColour& c = list->item(info.row).colour;
            valid = c.isValid();
            colour = c.colour();
        };
    }
    static void redToBlue(GridCellRenderInfo&, Gradient& gradient, bool& valid)
    {
        gradient.setTwoColours(SmartColour(ColourRgba{255, 0, 0, 255}), 0.5, SmartColour(ColourRgba{0, 0, 255, 255}));
        valid = true;
    }
    wxImage render(orvo::gui::wx::IGridCellRenderer& renderer, int row)
    {
        return orvo::test::renderCell(renderer, *grid, row, 0, kWidth, kHeight);
    }

    orvo::test::TestFrame window;
    std::unique_ptr<SwatchList> list = std::make_unique<SwatchList>();
    orvo::gui::wx::ModelGrid* grid = nullptr;
    orvo::gui::wx::BasicGridCellRenderer basic;
};

TEST_F(SwatchRendererTest, ColourSwatchSitsLeftAndPushesTheText)
{
    ColourGridCellRenderer fixed;
    fixed.setColour(ColourRgba{0, 160, 60, 255});
    ColourGridCellRenderer byRow(rowColour());
    struct Case
    {
        const char* name;
        ColourGridCellRenderer* renderer;
        int row;
        bool swatch;
        int r, g, b;
    };
    const Case cases[] = {
        {"fixed colour, first row", &fixed, 0, true, 0, 160, 60},
        {"fixed colour in every cell", &fixed, 1, true, 0, 160, 60},
        {"colour of the row", &byRow, 0, true, 220, 30, 30},
        {"colour of another row", &byRow, 2, true, 40, 120, 230},
        {"invalid source: text only", &byRow, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage drawn = render(*c.renderer, c.row);
        const wxImage plain = render(basic, c.row);
        if (!c.swatch) {
            EXPECT_EQ(orvo::test::differingPixels(drawn, plain), 0);
            continue;
        }
        // Content rectangle from (2, 2); the swatch is 20 wide with a black outline.
        EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 2, kHeight / 2), 0, 0, 0));
        EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 21, kHeight / 2), 0, 0, 0));
        EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 11, 2), 0, 0, 0));
        EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 11, kHeight / 2), c.r, c.g, c.b));
        EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 22, kHeight / 2), 255, 255, 255)) << "the gap";
        // The text moves right by the swatch and the gap.
        wxImage text = drawn.GetSubImage(wxRect(24, 0, kWidth - 24, kHeight));
        EXPECT_EQ(orvo::test::leftmostInk(text) + 24, orvo::test::leftmostInk(plain) + 22);
    }
}

TEST_F(SwatchRendererTest, GradientSwatchRunsLeftToRight)
{
    GradientGridCellRenderer none;
    EXPECT_EQ(orvo::test::differingPixels(render(none, 0), render(basic, 0)), 0) << "no callback: text only";

    GradientGridCellRenderer gradient(&SwatchRendererTest::redToBlue);
    const wxImage drawn = render(gradient, 0);
    EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 2, kHeight / 2), 0, 0, 0));
    EXPECT_TRUE(sameColour(orvo::test::pixel(drawn, 21, kHeight / 2), 0, 0, 0));
    const wxColour left = orvo::test::pixel(drawn, 3, kHeight / 2);
    const wxColour right = orvo::test::pixel(drawn, 20, kHeight / 2);
    EXPECT_GT(left.Red(), 200);
    EXPECT_LT(left.Blue(), 55);
    EXPECT_GT(right.Blue(), 200);
    EXPECT_LT(right.Red(), 55);
    wxImage text = drawn.GetSubImage(wxRect(24, 0, kWidth - 24, kHeight));
    EXPECT_EQ(orvo::test::leftmostInk(text) + 24, orvo::test::leftmostInk(render(basic, 0)) + 22);

    gradient.setCallback([](GridCellRenderInfo&, Gradient&, bool& valid) { valid = false; });
    EXPECT_EQ(orvo::test::differingPixels(render(gradient, 0), render(basic, 0)), 0);
}

TEST_F(SwatchRendererTest, MeasureAddsTheSwatchOnlyForAValue)
{
    ColourGridCellRenderer colours(rowColour());
    GradientGridCellRenderer gradients(&SwatchRendererTest::redToBlue);
    GradientGridCellRenderer none;
    struct Case
    {
        const char* name;
        orvo::gui::wx::IGridCellRenderer* renderer;
        int row;
        double scale;
        int extra;
    };
    const Case cases[] = {
        {"colour", &colours, 0, 1.0, 22},
        {"colour of the invalid source", &colours, 1, 1.0, 0},
        {"colour at 150 %", &colours, 0, 1.5, 32},
        {"gradient", &gradients, 0, 1.0, 22},
        {"gradient at 150 % keeps 20 pixels", &gradients, 0, 1.5, 22},
        {"gradient without a callback", &none, 0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxBitmap bitmap;
        bitmap.CreateWithDIPSize(wxSize(kWidth, kHeight), c.scale);
        wxMemoryDC dc(bitmap);
        dc.SetFont(grid->viewport()->GetFont());
        if (orvo::gui::wx::DcDpiScalePercent(dc) != int(c.scale * 100)) {
            ADD_FAILURE() << "the memory DC does not take the bitmap's scale";
            continue;
        }
        GridCellRenderInfo info;
        info.grid = grid;
        info.dc = &dc;
        info.row = c.row;
        info.text = "Signal red";
        const wxSize base = basic.contentSize(info);
        const wxSize measured = c.renderer->contentSize(info);
        EXPECT_EQ(measured.x, base.x + c.extra);
        EXPECT_EQ(measured.y, base.y);
        EXPECT_EQ(c.renderer->preferredWidth(info), basic.preferredWidth(info) + c.extra);
    }
}

TEST_F(SwatchRendererTest, Screenshots)
{
    ColourGridCellRenderer colours(rowColour());
    GradientGridCellRenderer gradients([](GridCellRenderInfo& info, Gradient& gradient, bool& valid) {
        valid = info.row != 1;
        gradient.setTwoColours(SmartColour(ColourRgba{250, 210, 40, 255}), 0.3,
                               SmartColour(info.row == 0 ? ColourRgba{200, 20, 40, 255} : ColourRgba{20, 60, 200, 255}));
    });
    const std::filesystem::path dir(ORVO_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    struct Theme
    {
        const char* name;
        ColourRgba background;
        ColourRgba text;
    };
    for (const Theme& theme : {Theme{"light", {255, 255, 255, 255}, {20, 20, 20, 255}},
                               Theme{"dark", {36, 36, 40, 255}, {225, 225, 225, 255}}}) {
        grid->setBackground(SmartColour(theme.background));
        grid->setTextColour(SmartColour(theme.text));
        wxBitmap sheet(2 * kWidth, 3 * kHeight);
        {
            wxMemoryDC dc(sheet);
            dc.SetFont(grid->viewport()->GetFont());
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 2; ++col) {
                    GridCellRenderInfo info;
                    info.grid = grid;
                    info.dc = &dc;
                    info.cellRect = info.innerRect = wxRect(col * kWidth, row * kHeight, kWidth, kHeight);
                    info.row = row;
                    if (col == 0)
                        colours.draw(info);
                    else
                        gradients.draw(info);
                }
        }
        const auto file = dir / (std::string("swatch_cells_") + theme.name + ".png");
        ASSERT_TRUE(sheet.SaveFile(file.string(), wxBITMAP_TYPE_PNG));
    }
}

} // namespace
