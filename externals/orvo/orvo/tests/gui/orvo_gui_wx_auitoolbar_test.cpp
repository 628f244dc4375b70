#include "orvo/orvo_gui_wx_auitoolbar.h"

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>

#include "orvo/orvo_gui_wx_action.h"
#include "orvo/orvo_gui_wx_actionhandler.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

wxBitmap solid(const wxColour& colour, int side = 16)
{
    return orvo::test::canvas(wxSize(side, side), colour);
}

// Colours as text, so that a failure names them.
std::string hex(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

std::string pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return hex(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
}

// A frame holding one tool bar made the way the program's windows make theirs.
struct BarFixture
{
    BarFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tools", wxPoint(40, 40), wxSize(360, 80));
        bar = new AuiToolBar(frame, wxAUI_TB_PLAIN_BACKGROUND | wxAUI_TB_NO_AUTORESIZE);
        art = new AuiToolbarArt;
        bar->SetArtProvider(art);
        bar->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
        bar->SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
    }
    ~BarFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    void show()
    {
        bar->Realize();
        frame->Show();
        frame->Layout();
        pumpPending();
    }
    wxBitmap paint() const
    {
        wxBitmap bitmap = orvo::test::canvas(bar->GetClientSize(), *wxBLACK);
        wxMemoryDC dc(bitmap);
        bar->paintTo(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    wxFrame* frame;
    AuiToolBar* bar;
    AuiToolbarArt* art; // owned by the bar
};

TEST(AuiToolbarArt, FillFollowsHoverPressedDisabledAndChecked)
{
    ScopedTestApp app;
    AuiToolbarArt art;
    const wxColour face = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    const wxColour highlight = BlendColours(face, GetSystemColour(wxSYS_COLOUR_BTNTEXT), 0.2);
    const wxColour checked = BlendColours(face, GetSystemColour(wxSYS_COLOUR_HIGHLIGHT), 0.6);
    const wxColour hotChecked = BlendColours(BlendColours(highlight, checked, 0.7), face, 0.2);
    EXPECT_EQ(highlight, art.highlightColour());
    EXPECT_EQ(checked, art.checkedColour());

    struct Case
    {
        const char* name;
        int state;
        bool sticky;
        wxColour expected;
    } cases[] = {
        {"plain", 0, false, highlight},
        {"hovered", wxAUI_BUTTON_STATE_HOVER, false, highlight},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, false, checked},
        {"checked under the mouse", wxAUI_BUTTON_STATE_CHECKED | wxAUI_BUTTON_STATE_HOVER, false, hotChecked},
        {"checked and sticky", wxAUI_BUTTON_STATE_CHECKED, true, hotChecked},
        {"checked and pressed", wxAUI_BUTTON_STATE_CHECKED | wxAUI_BUTTON_STATE_PRESSED, false, highlight},
        {"checked and disabled", wxAUI_BUTTON_STATE_CHECKED | wxAUI_BUTTON_STATE_DISABLED, false, highlight},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxAuiToolBarItem item;
        item.SetState(c.state);
        item.SetSticky(c.sticky);
        EXPECT_EQ(c.expected, art.itemBackground(item));
    }

    // A clone draws with the same colours; drawing leaves the art's own highlight as it was.
    std::unique_ptr<wxAuiToolBarArt> clone(art.Clone());
    auto* copy = dynamic_cast<AuiToolbarArt*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(checked, copy->checkedColour());
    EXPECT_EQ(highlight, copy->highlightColour());
}

TEST(AuiToolbarArt, ButtonsPaintTheirStateBitmapAndArrow)
{
    ScopedTestApp app;
    BarFixture f;
    const wxColour red(220, 0, 0), blue(0, 0, 220), back(1, 2, 3);
    f.show();
    const wxRect rect(0, 0, 40, 30);
    struct Case
    {
        const char* name;
        int state;
        bool dropDown;
        bool withBitmap;
        wxColour corner; // the fill at the button's corner
        wxColour centre;
    } cases[] = {
        {"pressed", wxAUI_BUTTON_STATE_PRESSED, false, true, f.art->highlightColour(), red},
        {"checked", wxAUI_BUTTON_STATE_CHECKED, false, true, f.art->checkedColour(), red},
        {"idle", 0, false, true, back, red},
        {"disabled and checked: no fill, the disabled bitmap", wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED,
         false, true, back, blue},
        {"drop-down without a bitmap: only its fill", wxAUI_BUTTON_STATE_HOVER, true, false,
         f.art->highlightColour(), f.art->highlightColour()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxAuiToolBarItem item;
        item.SetKind(wxITEM_NORMAL);
        item.SetState(c.state);
        item.SetSticky(false); // a fresh item is sticky
        item.SetHasDropDown(c.dropDown);
        if (c.withBitmap)
        {
            item.SetBitmap(solid(red));
            item.SetDisabledBitmap(solid(blue));
        }
        wxBitmap target = orvo::test::canvas(rect.GetSize(), back);
        {
            wxMemoryDC dc(target);
            if (c.dropDown)
                f.art->DrawDropDownButton(dc, f.bar, item, rect);
            else
                f.art->DrawButton(dc, f.bar, item, rect);
        }
        EXPECT_EQ(hex(c.corner), pixel(target, 2, 2));
        EXPECT_EQ(hex(c.centre), pixel(target, rect.width / 2, rect.height / 2));
        if (!c.withBitmap)
        {
            // Not even the arrow: every pixel lies between the fill and the outline's face colour
            // (the outline is smoothed), none has the arrow's ink.
            const wxColour face = GetSystemColour(wxSYS_COLOUR_BTNFACE);
            const int lo = std::min(c.corner.GetLuminance(), face.GetLuminance()) * 255 - 3;
            const int hi = std::max(c.corner.GetLuminance(), face.GetLuminance()) * 255 + 3;
            const wxImage image = target.ConvertToImage();
            for (int y = 0; y < rect.height; ++y)
                for (int x = 0; x < rect.width; ++x)
                {
                    const wxColour at(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                    const int l = int(at.GetLuminance() * 255);
                    ASSERT_TRUE(l >= lo && l <= hi) << x << "," << y << " " << hex(at);
                }
        }
    }
    EXPECT_EQ(DpiScalePercent(f.bar), f.art->arrowDpiPercent());
}

// Actions put on the themed bar: their state reaches the tools and the art paints it, a click
// runs the action, and an action whose bar goes away changes without touching it.
TEST(AuiToolBar, ActionsDriveTheirToolsAndOutliveTheBar)
{
    ScopedTestApp app;
    const wxColour ink = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
    BarFixture f;
    RegisterActionWindow(f.frame);
    {
        Action run(f.frame, L"&Run", L"Runs it", IconFromSvgPath("M 8,2 14,14 H 2 Z", ink));
        Action grid(f.frame, L"&Grid", String(), IconFromSvgPath("M 2,3 H 14 V 13 H 2 Z", ink));
        grid.setCheckable();
        int runs = 0;
        run.triggered.connect([&](bool&, ActionEventArgs&) { ++runs; });
        run.addToToolBar(f.bar);
        grid.addToToolBar(f.bar);
        f.show();
        pumpPending();

        wxAuiToolBarItem* runTool = f.bar->FindTool(run.id());
        wxAuiToolBarItem* gridTool = f.bar->FindTool(grid.id());
        ASSERT_TRUE(runTool && gridTool);
        EXPECT_EQ(run.toolLabel(), String(runTool->GetLabel()));
        EXPECT_EQ(run.toolTip(), String(runTool->GetShortHelp()));
        EXPECT_EQ(wxITEM_CHECK, gridTool->GetKind());

        grid.setChecked(true);
        run.setEnabled(false);
        pumpPending();
        EXPECT_TRUE(gridTool->GetState() & wxAUI_BUTTON_STATE_CHECKED);
        EXPECT_TRUE(runTool->GetState() & wxAUI_BUTTON_STATE_DISABLED);
        const wxBitmap shot = f.paint();
        const wxRect gridRect = gridTool->GetSizerItem()->GetRect();
        EXPECT_EQ(hex(f.art->checkedColour()), pixel(shot, gridRect.x + 2, gridRect.y + 2));
        const wxRect runRect = runTool->GetSizerItem()->GetRect();
        EXPECT_EQ(hex(GetSystemColour(wxSYS_COLOUR_BTNFACE)), pixel(shot, runRect.x + 2, runRect.y + 2));

        run.setEnabled(true);
        pumpPending();
        wxUIActionSimulator sim;
        sim.MouseMove(f.bar->ClientToScreen(runRect.GetPosition() + wxPoint(runRect.width / 2, runRect.height / 2)));
        pumpPending();
        sim.MouseClick();
        EXPECT_TRUE(pumpUntil([&] { return runs == 1; }));
        pumpPending();

        f.bar->Destroy();
        pumpPending();
        run.setLabel(L"&Stop");
        grid.setChecked(false);
        pumpPending();
        EXPECT_EQ(String(L"&Stop"), run.label());
    }
    UnregisterActionWindow(f.frame);
}

void toolbarScreenshot(bool dark)
{
    ScopedTestApp app;
    orvo::test::ScopedTheme theme(dark);
    BarFixture f;
    const wxColour ink = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
    const char* paths[] = {"M 2,3 H 14 V 13 H 2 Z", "M 8,2 14,14 H 2 Z", "M 3,3 H 13 V 5 H 3 Z M 3,7 H 13 V 9 H 3 Z",
                           "M 2,8 8,2 14,8 8,14 Z", "M 4,2 H 12 V 14 H 4 Z"};
    auto icon = [&](int i) { return wxBitmapBundle(IconFromSvgPath(paths[i], ink).bitmap(100)); };
    f.bar->AddTool(1, L"Open", icon(0), L"Open");
    f.bar->AddTool(2, L"Run", icon(1), L"Run", wxITEM_CHECK);
    f.bar->AddSeparator();
    f.bar->AddTool(3, L"List", icon(2), L"List");
    f.bar->SetToolDropDown(3, true);
    f.bar->AddTool(4, L"Mark", icon(3), L"Mark", wxITEM_CHECK);
    f.bar->AddTool(5, L"Off", icon(4), wxBitmapBundle(IconFromSvgPath(paths[4], GetSystemColour(wxSYS_COLOUR_GRAYTEXT)).bitmap(100)),
                   wxITEM_NORMAL, L"Off", L"", nullptr);
    f.show();
    f.bar->ToggleTool(2, true);
    f.bar->ToggleTool(4, true);
    f.bar->EnableTool(5, false);
    f.bar->FindTool(4)->SetState(f.bar->FindTool(4)->GetState() | wxAUI_BUTTON_STATE_HOVER);
    f.bar->FindTool(1)->SetState(wxAUI_BUTTON_STATE_HOVER);

    const wxBitmap shot = f.paint();
    // The checked tool away from the mouse shows the checked colour around its icon.
    const wxRect checkedRect = f.bar->FindTool(2)->GetSizerItem()->GetRect();
    EXPECT_EQ(hex(f.art->checkedColour()), pixel(shot, checkedRect.x + 2, checkedRect.y + 2));
    const wxRect plainRect = f.bar->FindTool(5)->GetSizerItem()->GetRect();
    EXPECT_EQ(hex(GetSystemColour(wxSYS_COLOUR_BTNFACE)), pixel(shot, plainRect.x + 2, plainRect.y + 2));
    orvo::test::saveScreenshot(shot, "toolbar", dark);
}

TEST(AuiToolBar, Screenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        toolbarScreenshot(dark);
    }
}

} // namespace
