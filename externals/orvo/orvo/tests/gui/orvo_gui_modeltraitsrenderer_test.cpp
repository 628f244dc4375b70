#include "orvo/orvo_gui_modeltraitsrenderer.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_modelproxyorient.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::ModelTraitsRenderer;
using orvo::gui::wx::GridCellRenderInfo;

constexpr int kWidth = 140;
constexpr int kHeight = 22;

struct Port
{
    orvo::String name;
    bool warning = false;
    bool custom = false;
};

wxBitmap square(unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(10, 10);
    image.SetRGB(wxRect(0, 0, 10, 10), r, g, b);
    return wxBitmap(image);
}

/// Column 0: the name with a warning icon; column 1: drawn by the column itself when asked.
struct PortTraits : orvo::FieldTraits<Port>
{
    PortTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const Port& p) { return p.name; };
        name.hasIcon = true;
        name.dataByRole[10] = [](const Port& p) {
            return p.warning ? orvo::gui::wx::BitmapVariant(square(230, 40, 40)) : orvo::Variant();
        };
        auto& state = addColumn("State");
        state.text = [](const Port& p) { return p.custom ? orvo::String("custom") : orvo::String("plain"); };
        state.draw = [](const orvo::FieldTraitsDrawParams& params, const Port& p) {
            if (!p.custom)
                return false;
            params.cell->dc->SetBrush(wxBrush(wxColour(30, 90, 220)));
            params.cell->dc->SetPen(*wxTRANSPARENT_PEN);
            params.cell->dc->DrawRectangle(params.cell->cellRect);
            drawnRows.push_back(params.index.row());
            return true;
        };
    }
    static inline std::vector<int> drawnRows;
};

using PortList = orvo::VectorModel<Port, PortTraits>;

wxImage render(orvo::gui::wx::IGridCellRenderer& renderer, orvo::gui::wx::AbstractGrid& grid, int row, int col)
{
    return orvo::test::renderCell(renderer, grid, row, col, kWidth, kHeight);
}

bool same(const wxImage& a, const wxImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

bool hasColour(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b)
                return true;
    return false;
}

class ModelTraitsRendererTest : public ::testing::Test
{
protected:
    ModelTraitsRendererTest()
    {
        PortTraits::drawnRows.clear();
        list->append(Port{"can0", false, false});
        list->append(Port{"ttyUSB0", true, true});
        list->append(Port{"ECU Simulator", false, true});
        grid = new orvo::gui::wx::ModelGrid(window.frame);
        grid->setModel(list.get());
    }

    orvo::test::TestFrame window;
    std::unique_ptr<PortList> list = std::make_unique<PortList>();
    orvo::gui::wx::ModelGrid* grid = nullptr;
    orvo::gui::wx::BasicGridCellRenderer basic;
};

TEST_F(ModelTraitsRendererTest, ColumnsDrawTheirCellsOrShowTheirIcons)
{
    ModelTraitsRenderer renderer(*list);
    struct Case
    {
        const char* name;
        int row;
        int column;
        bool asBasic;
        bool red;
        bool blue;
    };
    const Case cases[] = {
        {"plain text", 0, 0, true, false, false},
        {"warning icon before the text", 1, 0, false, true, false},
        {"drawn by its column", 1, 1, false, false, true},
        {"column declines: the default drawing", 0, 1, true, false, false},
        {"the new-row line is no item", 3, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage drawn = render(renderer, *grid, c.row, c.column);
        EXPECT_EQ(same(drawn, render(basic, *grid, c.row, c.column)), c.asBasic);
        EXPECT_EQ(hasColour(drawn, 230, 40, 40), c.red);
        EXPECT_EQ(hasColour(drawn, 30, 90, 220), c.blue);
    }
    EXPECT_EQ(PortTraits::drawnRows, std::vector<int>{1});
}

TEST_F(ModelTraitsRendererTest, CellsMapThroughTheGridsProxies)
{
    // Mirrored rows: the grid's first row is the list's last item.
    orvo::ModelProxyOrient mirror(orvo::ModelProxyOrient::MirrorRows);
    mirror.setSourceModel(list.get());
    grid->setModel(&mirror);
    ModelTraitsRenderer renderer(*list);
    render(renderer, *grid, 0, 1);
    render(renderer, *grid, 2, 1);
    EXPECT_EQ(PortTraits::drawnRows, (std::vector<int>{2}));
    EXPECT_TRUE(hasColour(render(renderer, *grid, 1, 0), 230, 40, 40));
}

TEST_F(ModelTraitsRendererTest, AGoneModelLeavesTheBasicDrawing)
{
    ModelTraitsRenderer renderer(*list);
    const wxImage before = render(renderer, *grid, 1, 1);
    EXPECT_TRUE(hasColour(before, 30, 90, 220));
    auto gone = std::move(list);
    gone.reset();
    EXPECT_EQ(renderer.model(), nullptr);
    EXPECT_EQ(grid->model(), nullptr) << "the grid sees the model gone too";
    EXPECT_TRUE(same(render(renderer, *grid, 1, 1), render(basic, *grid, 1, 1)));
}

TEST_F(ModelTraitsRendererTest, WidthMakesRoomForTheIcon)
{
    ModelTraitsRenderer renderer(*list);
    wxBitmap bitmap(kWidth, kHeight);
    wxMemoryDC dc(bitmap);
    dc.SetFont(grid->viewport()->GetFont());
    GridCellRenderInfo info;
    info.grid = grid;
    info.dc = &dc;
    info.text = "ttyUSB0";
    info.row = 1;
    info.column = 0;
    EXPECT_EQ(renderer.cellWidth(info), basic.preferredWidth(info) + 10);
    info.row = 0;
    EXPECT_EQ(renderer.cellWidth(info), basic.preferredWidth(info) + ModelTraitsRenderer::kIconSpacing);
}

TEST_F(ModelTraitsRendererTest, Screenshots)
{
    ModelTraitsRenderer renderer(*list);
    const std::filesystem::path dir = std::filesystem::path(ORVO_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    struct Theme
    {
        const char* name;
        wxColour background;
        wxColour text;
    };
    for (const Theme& theme : {Theme{"light", wxColour(255, 255, 255), wxColour(20, 20, 20)},
                               Theme{"dark", wxColour(36, 36, 40), wxColour(225, 225, 225)}}) {
        grid->setBackground(orvo::gui::wx::SmartColour(theme.background));
        grid->setTextColour(orvo::gui::wx::SmartColour(theme.text));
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
                    info.column = col;
                    renderer.draw(info);
                }
        }
        const auto file = dir / (std::string("model_traits_renderer_") + theme.name + ".png");
        ASSERT_TRUE(sheet.SaveFile(file.string(), wxBITMAP_TYPE_PNG));
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    }
}

} // namespace
