#include "orvo/orvo_gui_propertygridcellrenderer.h"

#include "orvo/orvo_propertymodel.h"
#include "orvo/orvo_propertyweakproxy.h"

#include <gtest/gtest.h>

#include "orvo_test_wxenvironment.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/init.h>

#include <vector>

namespace {

using orvo::String;
using orvo::gui::wx::BasicGridCellRenderer;
using orvo::gui::wx::GridCellRenderInfo;

// Records the DC's font weight whenever it draws its value, then draws it the default way.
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
        weights.push_back(cell.font().GetNumericWeight());
        Property::drawValue(renderer, cell);
    }

    bool atDefault;
    std::vector<int> weights;

private:
    String m_id;
    String m_text;
};

// Rows and columns of the model's top level, with one spare row below them.
class ModelTable : public wxGridTableBase
{
public:
    explicit ModelTable(orvo::Model& model) : m_model(model) {}
    int GetNumberRows() override
    {
        return m_model.rowCount() + 1;
    }
    int GetNumberCols() override
    {
        return 2;
    }
    wxString GetValue(int row, int col) override
    {
        return m_model.text(m_model.createIndex(row, col));
    }
    void SetValue(int, int, const wxString&) override {}

private:
    orvo::Model& m_model;
};

class PropertyGrid : public wxGrid, public orvo::PropertyGridCellRenderer::Grid
{
public:
    PropertyGrid(wxWindow* parent, orvo::Model& model) : wxGrid(parent, wxID_ANY), shown(&model)
    {
        SetTable(new ModelTable(model), true);
    }
    orvo::Model* model() const override
    {
        return shown;
    }

    orvo::Model* shown;
};

constexpr int CellWidth = 80;
constexpr int CellHeight = 22;

wxImage renderCell(wxGridCellRenderer& renderer, wxGrid& grid, int row, int col, int* weightAfter = nullptr)
{
    wxBitmap bitmap(CellWidth, CellHeight);
    {
        wxMemoryDC dc(bitmap);
        wxGridCellAttrPtr attr = grid.GetOrCreateCellAttrPtr(row, col);
        renderer.Draw(grid, *attr, dc, wxRect(0, 0, CellWidth, CellHeight), row, col, false);
        if (weightAfter)
            *weightAfter = dc.GetFont().GetNumericWeight();
    }
    return bitmap.ConvertToImage();
}

int differingPixels(const wxImage& a, const wxImage& b)
{
    int count = 0;
    for (int y = 0; y < CellHeight; ++y)
        for (int x = 0; x < CellWidth; ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++count;
    return count;
}

/// Leftmost column that differs from the background at (0, 0); -1 when the cell is blank.
int leftmostInk(const wxImage& image)
{
    for (int x = 0; x < CellWidth; ++x)
        for (int y = 0; y < CellHeight; ++y)
            if (image.GetRed(x, y) != image.GetRed(0, 0) || image.GetGreen(x, y) != image.GetGreen(0, 0) ||
                image.GetBlue(x, y) != image.GetBlue(0, 0))
                return x;
    return -1;
}

class PropertyGridCellRendererTest : public ::testing::Test
{
protected:
    PropertyGridCellRendererTest()
    {
        model->addProperty(changed);
        model->addProperty(same);
    }
    ~PropertyGridCellRendererTest() override
    {
        frame->Destroy();
    }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grid");
    orvo::RefCountedGuardedPtr<orvo::PropertyModel> model{new orvo::PropertyModel()};
    CellProperty* changed = new CellProperty(L"Changed", L"12.50", false);
    CellProperty* same = new CellProperty(L"Same", L"12.50", true);
    PropertyGrid* grid = new PropertyGrid(frame, *model);
    orvo::PropertyGridCellRenderer renderer;
    BasicGridCellRenderer basic;
};

TEST_F(PropertyGridCellRendererTest, ValueOfAChangedPropertyIsBoldAndTheWeightComesBack)
{
    const int normal = grid->GetDefaultCellFont().GetNumericWeight();
    ASSERT_NE(wxFONTWEIGHT_BOLD, normal);

    int after = 0;
    const wxImage bold = renderCell(renderer, *grid, 0, 1, &after);
    EXPECT_EQ(std::vector<int>{wxFONTWEIGHT_BOLD}, changed->weights);
    EXPECT_EQ(normal, after);

    const wxImage plain = renderCell(renderer, *grid, 1, 1);
    EXPECT_EQ(std::vector<int>{normal}, same->weights);
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 1, 1), plain));
    EXPECT_GT(differingPixels(bold, plain), 0);

    // Bold is the only difference from the basic drawing of that cell.
    grid->SetCellFont(0, 1, grid->GetDefaultCellFont().Bold());
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 0, 1), bold));

    // Whatever weight the DC had is the one restored, not just the normal one.
    wxBitmap bitmap(CellWidth, CellHeight);
    wxMemoryDC dc(bitmap);
    wxFont lightFont = grid->GetDefaultCellFont();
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
    EXPECT_EQ(wxFONTWEIGHT_BOLD, changed->weights.back());
    EXPECT_EQ(light, dc.GetFont().GetNumericWeight());
}

TEST_F(PropertyGridCellRendererTest, CellsWithoutAPropertyValueGetTheBasicDrawing)
{
    wxGrid* plainGrid = new wxGrid(frame, wxID_ANY);
    plainGrid->CreateGrid(1, 2);
    plainGrid->SetCellValue(0, 1, "12.50");
    struct Case
    {
        const char* name;
        wxGrid* grid;
        int row;
        int column;
        orvo::Model* shown;
        bool inked;
    };
    const Case cases[] = {
        {"name cell of a changed property", grid, 0, 0, model.get(), true},
        {"row without a property", grid, 2, 1, model.get(), false},
        {"grid showing no model", grid, 0, 1, nullptr, true},
        {"grid without a model", plainGrid, 0, 1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->shown = c.shown;
        const wxImage drawn = renderCell(renderer, *c.grid, c.row, c.column);
        EXPECT_EQ(0, differingPixels(renderCell(basic, *c.grid, c.row, c.column), drawn));
        EXPECT_EQ(c.inked, leftmostInk(drawn) >= 0);
    }
    EXPECT_TRUE(changed->weights.empty());
    EXPECT_TRUE(same->weights.empty());
}

TEST_F(PropertyGridCellRendererTest, WeakProxyDrawsThroughItsLiveTarget)
{
    orvo::RefCountedGuardedPtr<CellProperty> target(new CellProperty(L"Target", L"7", false));
    model->addProperty(new orvo::PropertyWeakProxy(target.get(), L"proxy", L"Proxy"));
    renderCell(renderer, *grid, 2, 1);
    EXPECT_EQ(std::vector<int>{wxFONTWEIGHT_BOLD}, target->weights);

    target = {};
    EXPECT_EQ(0, differingPixels(renderCell(basic, *grid, 2, 1), renderCell(renderer, *grid, 2, 1)));
}

TEST_F(PropertyGridCellRendererTest, TextWidthAndBitmapLeftOfTheText)
{
    ASSERT_EQ(5, BasicGridCellRenderer::indent(grid->GetGridWindow()));
    wxBitmap bitmap(CellWidth, CellHeight);
    wxMemoryDC dc(bitmap);
    dc.SetFont(grid->GetDefaultCellFont());
    GridCellRenderInfo info;
    info.grid = grid;
    info.dc = &dc;
    info.text = L"Changed";
    const int textWidth = dc.GetTextExtent(info.text).x;
    EXPECT_EQ(textWidth + 2 * (2 + 5), basic.preferredWidth(info));
    wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(0, 0);
    EXPECT_EQ(textWidth + 14, renderer.GetBestSize(*grid, *attr, dc, 0, 0).x);

    // A red 8x8 bitmap sits at the inner rectangle's left, the text starts an inset after it.
    wxImage red(8, 8);
    red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    info.cellRect = info.innerRect = wxRect(0, 0, CellWidth, CellHeight);
    info.row = 0;
    info.column = 0;
    info.attr = attr.get();
    basic.renderBitmap(info, wxBitmap(red));
    dc.SelectObject(wxNullBitmap);
    wxImage drawn = bitmap.ConvertToImage();
    const int top = 2 + (CellHeight - 4 - 8) / 2;
    EXPECT_EQ(2, leftmostInk(drawn));
    EXPECT_EQ(wxColour(255, 0, 0), wxColour(drawn.GetRed(2, top), drawn.GetGreen(2, top), drawn.GetBlue(2, top)));
    EXPECT_EQ(wxColour(255, 0, 0), wxColour(drawn.GetRed(9, top + 7), drawn.GetGreen(9, top + 7), drawn.GetBlue(9, top + 7)));
    drawn.SetRGB(wxRect(2, top, 8, 8), drawn.GetRed(0, 0), drawn.GetGreen(0, 0), drawn.GetBlue(0, 0));
    EXPECT_EQ(2 + 8 + 2, leftmostInk(drawn));
}

} // namespace
