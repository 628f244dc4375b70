// The shared cell renderer of standard item grids: one per model, icons beside the text, and
// measuring and drawing from the text alone once the model is gone.

#include "orvo/orvo_gui_wx_standarditemcellrenderer.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_standarditemgrid.h"
#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_standarditemmodel.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::RCPtr;
using orvo::StandardItemModel;
using orvo::StandardModelItem;
using orvo::String;
using orvo::gui::wx::GridCellRenderInfo;
using orvo::gui::wx::StandardItemCellRenderer;

wxBitmap square(int size)
{
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), 200, 40, 40);
    return wxBitmap(image);
}

RCPtr<StandardModelItem> item(const char* text, int iconSize)
{
    RCPtr<StandardModelItem> i(new StandardModelItem(String(text), 1));
    if (iconSize > 0)
        i->setData(StandardModelItem::RoleIcon, orvo::gui::wx::BitmapVariant(square(iconSize)));
    return i;
}

int measure(orvo::gui::wx::IGridCellRenderer& renderer, orvo::gui::wx::AbstractGrid& grid, int row, int* textWidth)
{
    wxBitmap bitmap(100, 20);
    wxMemoryDC dc(bitmap);
    dc.SetFont(grid.viewport()->GetFont());
    GridCellRenderInfo info;
    info.grid = &grid;
    info.dc = &dc;
    info.row = row;
    info.text = "ECU Simulator";
    *textWidth = dc.GetTextExtent(info.text).x;
    return renderer.preferredWidth(info);
}

TEST(StandardItemCellRenderer, SharedPerModelAndSizedByTheIcon)
{
    orvo::test::TestFrame window;
    auto* grid = new orvo::gui::wx::StandardItemGrid(window.frame);
    grid->appendItem(item("with icon", 16));
    grid->appendItem(item("without", 0));
    const RCPtr<orvo::gui::wx::GridCellRenderer> shared = grid->items().sharedCellRenderer();
    EXPECT_EQ(grid->cellRenderer(), static_cast<orvo::gui::wx::IGridCellRenderer*>(shared.get()));
    EXPECT_EQ(StandardItemCellRenderer::shared(grid->items()).get(), shared.get()) << "made once";
    const RCPtr<orvo::gui::wx::GridCellRenderer> own = grid->items().createCellRenderer();
    ASSERT_NE(own.get(), shared.get());

    struct Case
    {
        const char* name;
        int row;
        int extra;
    };
    for (const Case& c : {Case{"16-pixel icon", 0, 16}, Case{"no icon", 1, 0}, Case{"no item in the row", 5, 0}}) {
        SCOPED_TRACE(c.name);
        int text = 0;
        const int width = measure(*shared, *grid, c.row, &text);
        EXPECT_EQ(width, text + c.extra);
        EXPECT_EQ(measure(*own, *grid, c.row, &text), width);
    }

    const wxImage drawn = orvo::test::renderCell(*shared, *grid, 0, 0, 120, 22);
    const wxImage plain = orvo::test::renderCell(*shared, *grid, 1, 0, 120, 22);
    const wxColour icon = orvo::test::pixel(drawn, 2 + 8, 11);
    EXPECT_EQ(icon, wxColour(200, 40, 40));
    EXPECT_NE(orvo::test::pixel(plain, 2 + 8, 11), wxColour(200, 40, 40));
}

TEST(StandardItemCellRenderer, AGoneModelLeavesTheText)
{
    orvo::test::TestFrame window;
    auto model = std::make_unique<StandardItemModel>();
    model->append(item("with icon", 16));
    auto* grid = new orvo::gui::wx::ModelGrid(window.frame);
    grid->setModel(model.get());
    const RCPtr<orvo::gui::wx::GridCellRenderer> renderer = StandardItemCellRenderer::shared(*model);
    auto& typed = static_cast<StandardItemCellRenderer&>(*renderer);
    orvo::test::renderCell(*renderer, *grid, 0, 0, 120, 22);
    model.reset();
    EXPECT_EQ(typed.model(), nullptr);
    int text = 0;
    const int width = measure(*renderer, *grid, 0, &text);
    EXPECT_EQ(width, text);
    const wxImage after = orvo::test::renderCell(*renderer, *grid, 0, 0, 120, 22);
    EXPECT_EQ(after.GetWidth(), 120);
}

} // namespace
