#include "orvo/orvo_gui_wx_action.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_actionhandler.h"
#include "orvo/orvo_gui_wx_actionicons.h"
#include "orvo/orvo_gui_wx_frame.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_menubar.h"
#include "orvo/orvo_gui_wx_menupopup.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

Icon squareIcon(const wxColour& colour, int size = 16)
{
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    return Icon::fromBitmap(wxBitmap(image, 32));
}

// Lets every queued refresh run, so that a test starts from no pending work.
void settle()
{
    pumpPending();
    ActionHandler::instance().update();
}

TEST(Action, LabelsCarryMnemonicsAndAccelerators)
{
    ScopedTestApp app;
    Action save(nullptr, L"Save &As...\tCtrl-Shift-S", L"Saves under a new name", Icon());
    EXPECT_EQ(wxACCEL_CTRL | wxACCEL_SHIFT, save.accelerator().GetFlags());
    EXPECT_EQ('S', save.accelerator().GetKeyCode());
    EXPECT_EQ(save.id(), save.accelerator().GetCommand());
    EXPECT_EQ(String(L"Save As..."), save.plainLabel());
    EXPECT_EQ(String(L"Save As... (") + save.acceleratorText() + L")", save.toolLabel());
    EXPECT_EQ(String(L"\t") + save.acceleratorText(), save.menuText());
    EXPECT_EQ(save.toolLabel(), save.toolTip());
    EXPECT_EQ(String(L"Save &As...\tCtrl-Shift-S"), save.label()) << "the label is kept as set";

    Action fish(nullptr, L"Fish && &Chips", String(), Icon());
    EXPECT_EQ(String(L"Fish & Chips"), fish.plainLabel());
    EXPECT_EQ(0, fish.accelerator().GetKeyCode());
    EXPECT_EQ(String(), fish.menuText());

    // A tab followed by no accelerator keeps the one the action had.
    Action odd;
    odd.setAccelerator(wxACCEL_CTRL, 'K');
    odd.setup(nullptr, L"Odd\tnot a key", String(), Icon());
    EXPECT_EQ('K', odd.accelerator().GetKeyCode());
    EXPECT_EQ('K', odd.defaultAccelerator().GetKeyCode());
    odd.setAccelerator(0, WXK_F2);
    EXPECT_EQ('K', odd.defaultAccelerator().GetKeyCode()) << "later changes leave the default";
    EXPECT_EQ(String(L"Odd (F2)"), odd.toolLabel());
    settle();
}

// Bursts of changes cost one posted event; the enabled state alone takes the cheap pass.
TEST(Action, ChangesAreCoalescedIntoOneRefresh)
{
    ScopedTestApp app;
    Action action(nullptr, L"Connect", String(), Icon());
    settle();
    ActionHandler& handler = ActionHandler::instance();

    const int posted = handler.postedEvents(), full = handler.fullPasses(), enabled = handler.enabledPasses();
    for (int i = 0; i < 10; ++i)
        action.setEnabled(i % 2 != 0);
    EXPECT_EQ(posted + 1, handler.postedEvents());
    pumpPending();
    EXPECT_EQ(enabled + 1, handler.enabledPasses());
    EXPECT_EQ(full, handler.fullPasses());

    action.setEnabled(action.isEnabled());
    EXPECT_EQ(posted + 1, handler.postedEvents()) << "no change, no event";

    action.setLabel(L"Disconnect");
    action.setEnabled(!action.isEnabled());
    EXPECT_EQ(posted + 2, handler.postedEvents());
    pumpPending();
    EXPECT_EQ(full + 1, handler.fullPasses());
    EXPECT_EQ(enabled + 1, handler.enabledPasses()) << "the full pass carries the enabled state";
}

struct Workbench
{
    Workbench()
    {
        frame = new Frame(nullptr, L"Workbench", wxDEFAULT_FRAME_STYLE, wxID_ANY);
        frame->SetSize(100, 100, 600, 400);
        RegisterActionWindow(frame);
        auto* bar = new MenuBar();
        file = new MenuPopup();
        bar->Append(file, "&File");
        frame->SetMenuBar(bar);
        toolBar = new wxAuiToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(toolBar, 0, wxEXPAND);
        frame->SetSizer(sizer);
    }
    ~Workbench()
    {
        UnregisterActionWindow(frame);
        frame->Destroy();
        pumpPending();
    }
    void show()
    {
        toolBar->Realize();
        frame->Layout();
        frame->Show();
        pumpUntil([&] { return frame->IsShownOnScreen(); });
        pumpPending();
    }
    wxPoint toolCentre(int id) const
    {
        const wxRect rect = toolBar->GetToolRect(id);
        return toolBar->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    }
    Frame* frame = nullptr;
    MenuPopup* file = nullptr;
    wxAuiToolBar* toolBar = nullptr;
};

// One action in a menu bar, a popup menu and a tool bar: every change reaches all three and
// a trigger from each of them runs the command once.
TEST(Action, OneActionDrivesMenuBarPopupAndToolBar)
{
    ScopedTestApp app;
    Workbench w;
    Action action(w.frame, L"&Record\tCtrl-R", L"Records the live values", squareIcon(*wxRED));
    int runs = 0;
    action.triggered.connect([&](bool&, ActionEventArgs& args) {
        ++runs;
        EXPECT_EQ(&action, args.action);
    });
    MenuItem* barItem = action.addToMenu(w.file);
    action.addToToolBar(w.toolBar);
    MenuPopup popup;
    MenuItem* popupItem = action.appendToMenu(&popup);
    w.show();
    settle();

    action.setLabel(L"&Stop recording\tCtrl-T");
    action.setAccelerator(wxACCEL_CTRL, 'T');
    action.setIcon(squareIcon(*wxBLUE));
    action.setEnabled(false);
    pumpPending();
    EXPECT_EQ(wxString("&Stop recording\tCtrl+T"), barItem->GetItemLabel());
    EXPECT_FALSE(barItem->IsEnabled());
    EXPECT_TRUE(barItem->GetBitmap().IsOk());
    wxAuiToolBarItem* tool = w.toolBar->FindTool(action.id());
    ASSERT_NE(nullptr, tool);
    EXPECT_EQ(action.toolLabel(), String(tool->GetLabel()));
    EXPECT_TRUE(tool->GetState() & wxAUI_BUTTON_STATE_DISABLED);
    const auto* table = ActionHandler::instance().acceleratorsOf(w.frame);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1u, table->size());
    EXPECT_EQ('T', table->front().GetKeyCode());
    // A short-lived popup is not tracked: it shows the action as it was when made.
    EXPECT_EQ(wxString("&Record\tCtrl+R"), popupItem->GetItemLabel());

    action.setEnabled(true);
    pumpPending();
    EXPECT_TRUE(barItem->IsEnabled());
    EXPECT_FALSE(tool->GetState() & wxAUI_BUTTON_STATE_DISABLED);

    w.file->SendEvent(action.id());
    EXPECT_EQ(1, runs) << "menu bar";
    popup.SendEvent(action.id());
    EXPECT_EQ(2, runs) << "popup menu";
    EXPECT_EQ(action.id(), popup.lastSelectedId());

    wxUIActionSimulator sim;
    const wxPoint centre = w.toolCentre(action.id());
    sim.MouseMove(centre);
    pumpPending();
    sim.MouseClick();
    EXPECT_TRUE(pumpUntil([&] { return runs == 3; })) << "tool bar";
    pumpPending();
    EXPECT_EQ(3, runs);

    w.frame->SetFocus();
    sim.MouseMove(w.frame->GetScreenRect().GetBottomRight() - wxPoint(20, 20));
    pumpPending();
    sim.Char('T', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([&] { return runs == 4; })) << "accelerator";
    pumpPending();
    EXPECT_EQ(4, runs);
    EXPECT_EQ(action.id(), ActionHandler::instance().lastId);
    EXPECT_TRUE(ActionHandler::instance().lastHandled);
}

TEST(Action, CheckableAndDropDownActions)
{
    ScopedTestApp app;
    Workbench w;
    Action toggle(w.frame, L"&Grid lines", String(), squareIcon(wxColour(0, 160, 0)));
    toggle.setCheckable();
    std::vector<bool> seen;
    toggle.triggered.connect([&](bool& checked, ActionEventArgs&) {
        seen.push_back(checked);
        EXPECT_EQ(checked, toggle.isChecked()) << "the state flips before the signal";
        checked = !checked; // a copy: the action keeps its state
    });
    MenuItem* item = toggle.addToMenu(w.file);
    toggle.addToToolBar(w.toolBar);

    Action dropDown(w.frame, L"&Layouts\tCtrl-L", String(), squareIcon(*wxBLUE));
    dropDown.setDropDown();
    int dropRuns = 0;
    dropDown.triggered.connect([&](bool&, ActionEventArgs& args) {
        ++dropRuns;
        EXPECT_NE(nullptr, args.toolBarEvent);
    });
    dropDown.addToMenu(w.file);
    dropDown.addToToolBar(w.toolBar);
    // Whatever the frame does not consume travels on to the application.
    int reachedApp = 0;
    auto spy = [&](wxCommandEvent& e) {
        if (e.GetId() == dropDown.id())
            ++reachedApp;
        e.Skip();
    };
    wxTheApp->Bind(wxEVT_MENU, spy);
    w.show();
    settle();

    ASSERT_TRUE(item->IsCheckable());
    EXPECT_FALSE(item->checkedIcon().isEmpty()) << "the icon on a highlight square stands in for a checked icon";
    EXPECT_FALSE(SameSource(item->checkedIcon().source(), item->icon().source()));

    wxUIActionSimulator sim;
    sim.MouseMove(w.toolCentre(toggle.id()));
    pumpPending();
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(toggle.isChecked());
    pumpPending();
    EXPECT_TRUE(item->IsChecked());
    EXPECT_TRUE(w.toolBar->FindTool(toggle.id())->GetState() & wxAUI_BUTTON_STATE_CHECKED);
    toggle.setChecked(false);
    EXPECT_EQ((std::vector<bool>{true, false}), seen);
    pumpPending();
    EXPECT_FALSE(item->IsChecked());

    // From the tool bar the drop-down action runs (the arrow is the caller's business) ...
    sim.MouseMove(w.toolCentre(dropDown.id()) - wxPoint(4, 0));
    pumpPending();
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return dropRuns == 1; }));
    // ... from a menu or its accelerator nothing runs and the command stops there.
    w.file->SendEvent(dropDown.id());
    wxCommandEvent accel(wxEVT_MENU, dropDown.id());
    w.frame->GetEventHandler()->ProcessEvent(accel);
    pumpPending();
    EXPECT_EQ(1, dropRuns);
    EXPECT_EQ(0, reachedApp);
    wxTheApp->Unbind(wxEVT_MENU, spy);
}

TEST(Action, RegistrationsNestAndSharedAcceleratorsLetTheFrameWin)
{
    ScopedTestApp app;
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(main);
    auto* floating = new wxFrame(main, wxID_ANY, "floating");
    Action open(main, L"&Open\tCtrl-O", String(), Icon());
    Action copy(main, L"&Copy\tCtrl-C", String(), Icon());
    Action own(floating, L"Copy &cell\tCtrl-C", String(), Icon());
    int ownRuns = 0, openRuns = 0;
    own.triggered.connect([&] { ++ownRuns; });
    open.triggered.connect([&] { ++openRuns; });

    RegisterActionWindow(floating);
    RegisterActionWindow(floating);
    UnregisterActionWindow(floating);
    EXPECT_EQ(1, ActionHandler::instance().registrationCount(floating));
    wxCommandEvent command(wxEVT_MENU, own.id());
    floating->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(1, ownRuns) << "still routed after one of two unregistrations";

    ShareActionAccelerators(floating);
    const auto* table = ActionHandler::instance().acceleratorsOf(floating);
    ASSERT_NE(nullptr, table);
    int ctrlC = 0, ctrlO = 0;
    for (const wxAcceleratorEntry& e : *table)
    {
        if (e.GetKeyCode() == 'C')
        {
            ++ctrlC;
            EXPECT_EQ(own.id(), e.GetCommand()) << "the frame's own action wins in the frame";
        }
        ctrlO += e.GetKeyCode() == 'O';
    }
    EXPECT_EQ(1, ctrlC);
    EXPECT_EQ(1, ctrlO);

    UnregisterActionWindow(floating);
    EXPECT_EQ(0, ActionHandler::instance().registrationCount(floating));
    wxCommandEvent after(wxEVT_MENU, own.id());
    floating->GetEventHandler()->ProcessEvent(after);
    EXPECT_EQ(1, ownRuns) << "no routing after the last unregistration";
    floating->Destroy();
    main->Destroy();
    pumpPending();
}

TEST(ActionIcons, HighlightFrameAndGreyForms)
{
    ScopedTestApp app;
    wxImage dot(16, 16);
    dot.SetRGB(wxRect(0, 0, 16, 16), 200, 100, 50);
    dot.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            dot.SetAlpha(x, y, x > 5 && x < 10 && y > 5 && y < 10 ? 255 : 0);
    const wxImage highlighted = HighlightIcon(Icon::fromBitmap(wxBitmap(dot, 32)), 1).bitmap(100).ConvertToImage();
    const wxColour highlight = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour fill = BlendColours(GetSystemColour(wxSYS_COLOUR_BTNFACE), highlight, 0.5);
    ASSERT_TRUE(highlighted.IsOk());
    EXPECT_EQ(highlight.Blue(), highlighted.GetBlue(0, 8)) << "the border";
    EXPECT_EQ(fill.Blue(), highlighted.GetBlue(3, 8)) << "the fill";
    EXPECT_EQ(50, highlighted.GetBlue(8, 8)) << "the icon on top";

    wxImage clear(8, 8);
    clear.InitAlpha();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            clear.SetAlpha(x, y, 0);
    const wxImage framed = FramedBitmap(wxBitmap(clear, 32)).ConvertToImage();
    EXPECT_EQ(175, framed.GetAlpha(0, 3));
    EXPECT_EQ(31, framed.GetAlpha(3, 3));
    EXPECT_NEAR(115 * 255 / 175, framed.GetBlue(0, 3), 1);

    wxImage colour(2, 1);
    colour.SetRGB(0, 0, 200, 100, 50);
    colour.SetRGB(1, 0, 255, 0, 255);
    colour.SetMaskColour(255, 0, 255);
    const wxImage grey = GreyBitmap(wxBitmap(colour)).ConvertToImage();
    EXPECT_EQ(124, grey.GetRed(0, 0));
    EXPECT_EQ(124, grey.GetBlue(0, 0));
    EXPECT_EQ((255 * 127 + 1) / 256, grey.GetAlpha(0, 0));
    EXPECT_EQ(0, grey.GetAlpha(1, 0)) << "masked pixels vanish";
    EXPECT_FALSE(GreyBitmap(wxBitmap()).IsOk());
}

} // namespace
