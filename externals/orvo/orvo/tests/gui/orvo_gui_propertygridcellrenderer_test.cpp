#include "orvo/orvo_gui_propertygridcellrenderer.h"

#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_propertymodel.h"
#include "orvo/orvo_propertyweakproxy.h"

#include <gtest/gtest.h>

#include "orvo_test_gridhelpers.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <vector>

namespace {

using orvo::String;
using orvo::gui::wx::BasicGridCellRenderer;
using orvo::gui::wx::GridCellRenderInfo;
using orvo::test::differingPixels;
using orvo::test::leftmostInk;

// Records whether its value was to be drawn bold, then draws it the default way.
class CellProperty : public orvo::Property
{
public:
    CellProperty(const String& id, const String& text, bool atDefault_) : atDefault(atDefault_), m_id(id), m_text(text) {}

    String id() const override
    {
        return m_id;
    }
    String name() const override
    {
        return m_id;
    }
    String description() const override
    {
        return String();
    }
    String valueText() const override
    {
        return m_text;
    }
    void setValueText(const String& text) override
    {
        m_text = text;
    }
    orvo::Variant variant() const override
    {
        return orvo::Variant();
    }
    void setVariant(const orvo::Variant&) override {}
    bool isDefault() const override
    {
        return atDefault;
    }
    void drawValue(orvo::PropertyValueRenderer& renderer, GridCellRenderInfo& cell) override
    {
        styles.push_back(cell.textStyle);
        Property::drawValue(renderer, cell);
    }

    bool atDefault;
    std::vector<int> styles;

private:
    String m_id;
    String m_text;
};

/// A grid that shows texts but is no property grid.
class PlainGrid : public orvo::gui::wx::AbstractGrid
{
public:
    explicit PlainGrid(wxWindow* parent) : AbstractGrid(parent, nullptr, nullptr, 0)
    {
        setRowCount(1);
        setColumnCount(2);
    }
    String cellText(int, int column) override
    {
        return column == 1 ? String("12.50") : String();
    }
};

constexpr int CellWidth = 80;
constexpr int CellHeight = 22;

wxImage renderCell(orvo::gui::wx::IGridCellRenderer& renderer, orvo::gui::wx::AbstractGrid& grid, int row, int col,
                   int* weightAfter = nullptr, int textStyle = 0)
{
    return orvo::test::renderCell(renderer, grid, row, col, CellWidth, CellHeight, weightAfter,
                                  [textStyle](GridCellRenderInfo& info) { info.textStyle = textStyle; });
}

class PropertyGridCellRendererTest : public ::testing::Test
{
protected:
    PropertyGridCellRendererTest()
    {
        model->addProperty(changed);
        model->addProperty(same);
        grid->setModel(model.get());
    }

    orvo::test::TestFrame window;
    orvo::RefCountedGuardedPtr<orvo::PropertyModel> model{new orvo::PropertyModel()};
    CellProperty* changed = new CellProperty(L"Changed", L"12.50", false);
    CellProperty* same = new CellProperty(L"Same", L"12.50", true);
    orvo::gui::wx::ModelGrid* grid = new orvo::gui::wx::ModelGrid(window.frame);
    orvo::PropertyGridCellRenderer renderer;
    BasicGridCellRenderer basic;
};

TEST_F(PropertyGridCellRendererTest, ValueOfAChangedPropertyIsBoldAndTheFontComesBack)
{
    const int normal = grid->viewport()->GetFont().GetNumericWeight();
    ASSERT_NE(wxFONTWEIGHT_BOLD, normal);

    int after = 0;
    const wxImage bold = renderCell(renderer, *grid, 0, 1, &after);
    EXPECT_EQ(std::vector<int>{1}, changed->styles);
    EXPECT_EQ(normal, after);

    const wxImage plain = renderCell(renderer, *grid, 1, 1);
    EXPECT_EQ(std::vector<int>{0}, same->styles);
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 1, 1), plain));
    EXPECT_GT(differingPixels(bold, plain), 0);
    // Bold is the only difference from the basic drawing of that cell.
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 0, 1, nullptr, 1), bold));

    // Whatever font the DC had is the one it has afterwards, not just the normal one.
    wxBitmap bitmap(CellWidth, CellHeight);
    wxMemoryDC dc(bitmap);
    wxFont lightFont = grid->viewport()->GetFont();
    lightFont.SetNumericWeight(wxFONTWEIGHT_LIGHT);
    dc.SetFont(lightFont);
    const int light = dc.GetFont().GetNumericWeight();
    GridCellRenderInfo info;
    info.grid = grid;
    info.dc = &dc;
    info.cellRect = info.innerRect = wxRect(0, 0, CellWidth, CellHeight);
    info.row = 0;
    info.column = 1;
    renderer.draw(info);
    EXPECT_EQ(1, changed->styles.back());
    EXPECT_EQ(light, dc.GetFont().GetNumericWeight());
}

TEST_F(PropertyGridCellRendererTest, CellsWithoutAPropertyValueGetTheBasicDrawing)
{
    auto* plainGrid = new PlainGrid(window.frame);
    struct Case
    {
        const char* name;
        orvo::gui::wx::AbstractGrid* grid;
        int row;
        int column;
        bool attached;
        bool inked;
    };
    const Case cases[] = {
        {"name cell of a changed property", grid, 0, 0, true, true},
        {"row without a property", grid, 2, 1, true, false},
        {"grid showing no model", grid, 0, 1, false, false},
        {"grid that is no property grid", plainGrid, 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setModel(c.attached ? model.get() : nullptr);
        const wxImage drawn = renderCell(renderer, *c.grid, c.row, c.column);
        EXPECT_EQ(0, differingPixels(renderCell(basic, *c.grid, c.row, c.column), drawn));
        EXPECT_EQ(c.inked, leftmostInk(drawn) >= 0);
    }
    EXPECT_TRUE(changed->styles.empty());
    EXPECT_TRUE(same->styles.empty());
}

TEST_F(PropertyGridCellRendererTest, WeakProxyDrawsThroughItsLiveTarget)
{
    orvo::RefCountedGuardedPtr<CellProperty> target(new CellProperty(L"Target", L"7", false));
    model->addProperty(new orvo::PropertyWeakProxy(target.get(), L"proxy", L"Proxy"));
    renderCell(renderer, *grid, 2, 1);
    EXPECT_EQ(std::vector<int>{1}, target->styles);

    target = {};
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 2, 1), renderCell(renderer, *grid, 2, 1)));
}

TEST_F(PropertyGridCellRendererTest, TextWidthAndBitmapLeftOfTheText)
{
    ASSERT_EQ(5, BasicGridCellRenderer::indent(grid));
    wxBitmap bitmap(CellWidth, CellHeight);
    wxMemoryDC dc(bitmap);
    dc.SetFont(grid->viewport()->GetFont());
    GridCellRenderInfo info;
    info.grid = grid;
    info.dc = &dc;
    info.text = L"Changed";
    const int textWidth = dc.GetTextExtent(info.text).x;
    EXPECT_EQ(textWidth + 2 * (2 + 5), basic.preferredWidth(info));
    EXPECT_EQ(textWidth + 14, renderer.preferredWidth(info));

    // A red 8x8 bitmap sits at the inner rectangle's left, the text starts an inset after it.
    wxImage red(8, 8);
    red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    info.cellRect = info.innerRect = wxRect(0, 0, CellWidth, CellHeight);
    info.row = 0;
    info.column = 0;
    basic.prepareDC(info);
    basic.renderBitmap(info, wxBitmap(red));
    dc.SelectObject(wxNullBitmap);
    wxImage drawn = bitmap.ConvertToImage();
    const int top = 2 + (CellHeight - 4 - 8) / 2;
    EXPECT_EQ(2, leftmostInk(drawn));
    EXPECT_EQ(wxColour(255, 0, 0), orvo::test::pixel(drawn, 2, top));
    EXPECT_EQ(wxColour(255, 0, 0), orvo::test::pixel(drawn, 9, top + 7));
    drawn.SetRGB(wxRect(2, top, 8, 8), drawn.GetRed(0, 0), drawn.GetGreen(0, 0), drawn.GetBlue(0, 0));
    EXPECT_EQ(2 + 8 + 2, leftmostInk(drawn));
}

} // namespace
