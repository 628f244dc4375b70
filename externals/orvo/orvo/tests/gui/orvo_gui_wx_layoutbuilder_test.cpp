#include "orvo/orvo_gui_wx_layoutbuilder.h"

#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::BoxSizer;
using orvo::gui::wx::LayoutBuilder;

TEST(LayoutBuilder, LabelsKeepVerticalCentringOnlyInRows)
{
    wxFrame frame(nullptr, wxID_ANY, "f");
    wxSizerItem* inColumn = nullptr;
    wxSizerItem* inRow = nullptr;
    auto column = LayoutBuilder::vertical(3);
    column.label(&frame, L"Name").out(&inColumn).add();
    auto row = LayoutBuilder::horizontal();
    row.label(&frame, L"Name").out(&inRow).add().item(new wxPanel(&frame)).add();
    ASSERT_NE(nullptr, inColumn);
    ASSERT_NE(nullptr, inRow);
    EXPECT_EQ(0, inColumn->GetFlag() & wxALIGN_CENTER_VERTICAL);
    EXPECT_EQ(wxALIGN_CENTER_VERTICAL, inRow->GetFlag() & wxALIGN_CENTER_VERTICAL);
    EXPECT_EQ(0, inRow->GetProportion());
    EXPECT_EQ(3, static_cast<BoxSizer*>(column.sizer())->gap());
    EXPECT_EQ(orvo::gui::wx::DefaultMargin(), static_cast<BoxSizer*>(row.sizer())->gap());
    delete column.sizer();
    delete row.sizer();

    auto grid = LayoutBuilder::flexGrid(2, 2, -1, -1, 1, -1);
    grid.item(new wxPanel(&frame)).add().setGrowable();
    auto* flex = static_cast<wxFlexGridSizer*>(grid.sizer());
    EXPECT_TRUE(flex->IsColGrowable(1));
    EXPECT_FALSE(flex->IsColGrowable(0));
    EXPECT_FALSE(flex->IsRowGrowable(0));
    delete flex;
}

TEST(LayoutBuilder, NestedStepsFillTheParentsOwnSizer)
{
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto bar = LayoutBuilder::horizontal();
    wxSizerItem* none = reinterpret_cast<wxSizerItem*>(&frame);
    wxSizerItem* own = LayoutBuilder::NestedStep(bar, nullptr, 0, 0, 0, nullptr, &none).add(4, 0, 0x20F0, 0, 0);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(nullptr, none) << "nothing to add is reported as null";
    ASSERT_NE(nullptr, bar.sizer());
    EXPECT_EQ(0u, bar.sizer()->GetItemCount());
    EXPECT_EQ(4, static_cast<BoxSizer*>(bar.sizer())->gap()) << "the first step's gap, as the builder had none";

    wxWindow* windows[] = {new wxPanel(&frame), new wxPanel(&frame)};
    wxSizerItem* made[2] = {};
    EXPECT_EQ(own, LayoutBuilder::NestedStep(bar, windows[0], 2, wxEXPAND, 3, nullptr, &made[0]).add(9, 0, 0x20F0, 0, 0));
    EXPECT_EQ(own, LayoutBuilder::NestedStep(bar, windows[1], 0, 0, 0, nullptr, &made[1]).add(9, 0, wxTOP, 8, 0));
    EXPECT_EQ(4, static_cast<BoxSizer*>(bar.sizer())->gap());
    EXPECT_EQ(1, own->GetProportion());
    EXPECT_EQ(0x20F0, own->GetFlag()) << "later steps leave the parent's item alone";
    EXPECT_EQ(0, own->GetBorder());
    ASSERT_EQ(windows[0], made[0]->GetWindow());
    EXPECT_EQ(2, made[0]->GetProportion());
    EXPECT_EQ(3, made[0]->GetBorder());
    EXPECT_EQ(windows[1], made[1]->GetWindow());
    // The gap box keeps gaps between its windows; ours come in call order.
    std::vector<wxWindow*> order;
    for (wxSizerItem* item : bar.sizer()->GetChildren())
        if (item->GetWindow())
            order.push_back(item->GetWindow());
    EXPECT_EQ((std::vector<wxWindow*>{windows[0], windows[1]}), order);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(own);
    frame.SetSizer(outer);
}

TEST(BoxSizer, GapsSitBetweenVisibleItemsAndAreReusedWhenItemsAreAdded)
{
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* sizer = new BoxSizer(wxVERTICAL, 7);
    wxPanel* panels[4];
    for (auto*& p : panels)
    {
        p = new wxPanel(&frame);
        p->SetMinSize(wxSize(10, 10));
    }
    for (int i = 0; i < 3; ++i)
        sizer->Add(panels[i]);
    frame.SetSizer(sizer);
    panels[1]->Hide();
    sizer->Layout();
    ASSERT_EQ(5u, sizer->GetItemCount());
    EXPECT_TRUE(sizer->isGap(sizer->GetItem(size_t(1))));
    EXPECT_TRUE(sizer->GetItem(size_t(1))->IsShown());
    EXPECT_FALSE(sizer->GetItem(size_t(3))->IsShown()); // after the hidden item
    EXPECT_EQ(10 + 7 + 10, sizer->CalcMin().GetHeight());

    wxSizerItem* oldGaps[] = {sizer->GetItem(size_t(1)), sizer->GetItem(size_t(3))};
    sizer->Add(panels[3]);
    sizer->Layout();
    ASSERT_EQ(7u, sizer->GetItemCount());
    int reused = 0;
    for (size_t i : {1u, 3u, 5u})
    {
        EXPECT_TRUE(sizer->isGap(sizer->GetItem(i)));
        reused += sizer->GetItem(i) == oldGaps[0] || sizer->GetItem(i) == oldGaps[1];
    }
    EXPECT_EQ(2, reused);
}

TEST(WindowHelpers, RelationsGuardsAndArithmetic)
{
    using namespace orvo::gui::wx;
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* a = new wxPanel(&frame);
    auto* b = new wxPanel(a);
    EXPECT_TRUE(IsDescendantOf(b, b));
    EXPECT_TRUE(IsDescendantOf(b, &frame));
    EXPECT_FALSE(IsDescendantOf(a, b));
    EXPECT_FALSE(IsDescendantOf(nullptr, b));

    {
        LockWindowUpdateGuard outer(a);
        {
            LockWindowUpdateGuard inner(b);
            EXPECT_EQ(2, LockWindowUpdateGuard::nesting());
            EXPECT_EQ(a, LockWindowUpdateGuard::lockedWindow());
        }
        EXPECT_TRUE(a->IsFrozen());
        LockWindowUpdateGuard none(nullptr);
        EXPECT_EQ(1, LockWindowUpdateGuard::nesting());
    }
    EXPECT_EQ(0, LockWindowUpdateGuard::nesting());
    EXPECT_FALSE(a->IsFrozen());
    {
        FreezeGuard first(a);
        FreezeGuard second(a); // already frozen: does nothing
        EXPECT_TRUE(a->IsFrozen());
    }
    EXPECT_FALSE(a->IsFrozen());

    const wxColour mid = BlendColours(*wxBLACK, *wxWHITE, 0.5);
    EXPECT_EQ(wxColour(127, 127, 127, 255), mid);
    EXPECT_EQ(150, ScaleByPercent(150, 100));
    EXPECT_EQ(100, ScaleByPercent(0, 100));
    EXPECT_DOUBLE_EQ(50.0, UnscaleByPercent(0, 50.0));
    EXPECT_EQ(wxSize(-1, 30), ScaleSizeByPercent(200, -1, 15));
    EXPECT_EQ(100, DpiScalePercent(&frame));
    EXPECT_EQ(5, DefaultMargin());
    EXPECT_EQ(4, SmallMargin(&frame));
    EXPECT_EQ(nullptr, GetSystemMenuHandle(&frame));
    EXPECT_FALSE(AddSystemMenuItem(5015, L"&Help", &frame));
}

// Also meant for a scaled display (GDK_SCALE=2): GTK's window coordinates already carry the
// content scale, so a window size scales by the DPI once in device pixels, not twice.
TEST(WindowHelpers, WindowSizesScaleByTheDpiOnceInDevicePixels)
{
    using namespace orvo::gui::wx;
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* panel = new wxPanel(&frame);
    const double content = panel->GetContentScaleFactor();
    const int percent = DpiScalePercent(panel);
    EXPECT_NEAR(percent, WindowScalePercent(panel) * content, 1);
    EXPECT_NEAR(percent, ScaleSize(panel, 100, 100).x * content, 1);
    EXPECT_NEAR(percent, ScaleByDpi(panel, 100) * content, 1);
    EXPECT_NEAR(100.0, UnscaleByDpi(panel, ScaleByDpi(panel, 100)), 1);
    EXPECT_EQ(SmallMargin(panel), WindowScalePercent(panel) * 4 / 100);
}

} // namespace
