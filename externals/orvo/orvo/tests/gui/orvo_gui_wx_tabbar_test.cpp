#include "orvo/orvo_gui_wx_tabbar.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_menupopup.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_stringarg.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

// A frame with a bar across its top and a few child windows as page contents.
struct BarFixture
{
    explicit BarFixture(int pages, int width = 700)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(40, 40), wxSize(width, 120));
        bar = new TabBar(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        for (int i = 0; i < pages; ++i)
            add(String(L"Page %0").arg(i));
        frame->Show();
        frame->Layout();
        wxTheApp->SetTopWindow(frame);
        settle();
    }
    ~BarFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    wxWindow* add(const String& title)
    {
        auto* w = new wxWindow(frame, wxID_ANY);
        w->Hide();
        windows.push_back(w);
        bar->addPage(w, TabPage(title));
        return w;
    }
    void settle()
    {
        ASSERT_TRUE(pumpUntil([this] { return !bar->animating(); }));
        pumpPending();
    }
    /// The windows of the current group in the order the bar draws them, left to right.
    std::vector<wxWindow*> drawnOrder() const
    {
        std::vector<std::pair<int, wxWindow*>> tabs;
        for (TabBarItem* item : bar->currentGroup()->pages)
            tabs.emplace_back(item->x, item->window);
        std::sort(tabs.begin(), tabs.end());
        std::vector<wxWindow*> order;
        for (auto& t : tabs)
            order.push_back(t.second);
        return order;
    }
    std::vector<wxWindow*> modelOrder() const
    {
        std::vector<wxWindow*> order;
        for (TabBarItem* item : bar->currentGroup()->pages)
            order.push_back(item->window);
        return order;
    }
    wxPoint screenCentre(const wxRect& r) const
    {
        return bar->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }

    wxFrame* frame;
    TabBar* bar;
    std::vector<wxWindow*> windows;
};

TEST(TabBar, RemovalKeepsTheSelectedIndexNotTheTab)
{
    struct Case
    {
        const char* name;
        int pages, selected, removed;
        int expectedSelection; // -1: nothing selected
        int selectionSignals;
    };
    const Case cases[] = {
        {"removing a tab before the selection selects the tab now at its index", 3, 1, 0, 1, 1},
        {"removing the selected last tab selects the new last tab", 3, 2, 2, 1, 1},
        {"removing the only tab leaves nothing selected and says nothing of it", 1, 0, 0, -1, 0},
        {"removing a tab after the selection changes nothing", 3, 0, 2, 0, 0},
    };
    ScopedTestApp app;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarFixture f(c.pages);
        f.bar->setSelection(c.selected);
        int selections = 0, removed = 0;
        f.bar->selectionChanged.connect([&] { ++selections; });
        f.bar->windowRemoved.connect([&](wxWindow* w) {
            EXPECT_EQ(f.windows[size_t(c.removed)], w);
            ++removed;
        });
        const wxWindow* survivor = c.expectedSelection >= 0 ? f.bar->pageAt(c.expectedSelection >= c.removed
                                                                                 ? c.expectedSelection + 1
                                                                                 : c.expectedSelection)
                                                                  .window()
                                                            : nullptr;
        f.bar->removePage(TabContent(f.windows[size_t(c.removed)]));
        EXPECT_EQ(1, removed);
        EXPECT_EQ(c.selectionSignals, selections);
        EXPECT_EQ(c.expectedSelection, f.bar->getSelection());
        EXPECT_EQ(survivor, f.bar->selectedWindow());
        EXPECT_EQ(c.pages - 1, f.bar->pageCount());
    }
}

TEST(TabBar, GroupsHoldEachTabOnceAndFollowTheSelection)
{
    ScopedTestApp app;
    BarFixture f(4);
    const orvo::Uuid a = f.bar->addGroup(L"A");
    const orvo::Uuid b = f.bar->addGroup(L"B");
    EXPECT_EQ(3, f.bar->groupCount());
    EXPECT_FALSE(f.bar->addGroupWithId(L"again", a));

    // Moving the selected tab switches to its new group and keeps it selected.
    f.bar->setSelection(1);
    int moved = 0;
    f.bar->pageMovedToGroup.connect([&] { ++moved; });
    f.bar->movePageToGroup(a, -1, TabContent(f.windows[1]));
    f.bar->movePageToGroup(a, 0, TabContent(f.windows[3]));
    EXPECT_EQ(2, moved);
    EXPECT_EQ(a, f.bar->currentGroupId());
    EXPECT_EQ(f.windows[1], f.bar->selectedWindow());
    EXPECT_EQ((std::vector<wxWindow*>{f.windows[3], f.windows[1]}), f.modelOrder());
    EXPECT_EQ(size_t(2), f.bar->groupAt(0)->pages.size());

    // The order of all tabs: Ungrouped first, then the groups in order.
    std::vector<wxWindow*> all;
    for (int i = 0; i < f.bar->pageCount(); ++i)
        all.push_back(f.bar->pageAt(i).window());
    EXPECT_EQ((std::vector<wxWindow*>{f.windows[0], f.windows[2], f.windows[3], f.windows[1]}), all);

    // The New Group entry only asks; removing the current group makes the next one current
    // and hands its tabs to the end of Ungrouped.
    int asked = 0;
    f.bar->newGroupRequested.connect([&] { ++asked; });
    f.bar->selectGroup(f.bar->newGroupId());
    EXPECT_EQ(1, asked);
    EXPECT_EQ(a, f.bar->currentGroupId());
    f.bar->removeGroup(a);
    EXPECT_EQ(b, f.bar->currentGroupId());
    EXPECT_EQ(2, f.bar->groupCount());
    f.bar->selectGroupAt(0);
    EXPECT_EQ((std::vector<wxWindow*>{f.windows[0], f.windows[2], f.windows[3], f.windows[1]}), f.modelOrder());
    EXPECT_EQ(nullptr, f.bar->groupOfPage(TabContent(f.windows[3])));
    f.bar->removeGroup(b);
    EXPECT_EQ(f.bar->ungroupedId(), f.bar->currentGroupId());

    // The group menu offers what the flags allow and checks the current group.
    const auto entries = f.bar->groupMenuEntries();
    ASSERT_EQ(size_t(4), entries.size());
    EXPECT_TRUE(entries[2].separator);
    EXPECT_TRUE(entries[3].checked);
    entries[0].action();
    EXPECT_EQ(2, asked);
}

// The menus the bar pops up are library menus: items, kinds and check marks follow the entries,
// and a chosen item hands its action back rather than running it while the popup is open.
TEST(TabBar, MenusAreBuiltAsLibraryMenusAndDeferTheChosenAction)
{
    ScopedTestApp app;
    BarFixture f(3);
    const orvo::Uuid a = f.bar->addGroup(L"A");
    f.bar->movePageToGroup(a, -1, TabContent(f.windows[2]));
    f.bar->selectGroupAt(0);
    f.bar->setSelection(0);

    std::function<void()> chosen;
    MenuPopup list;
    FillTabBarMenu(list, f.bar->windowListEntries(), chosen);
    // Two tabs of Ungrouped, a separator, one submenu per group.
    ASSERT_EQ(size_t(5), list.GetMenuItemCount());
    EXPECT_EQ(wxString("Page 1"), list.FindItemByPosition(1)->GetItemLabelText());
    EXPECT_TRUE(list.FindItemByPosition(2)->IsSeparator());
    wxMenu* groupA = list.FindItemByPosition(4)->GetSubMenu();
    ASSERT_NE(nullptr, groupA);
    ASSERT_EQ(size_t(1), groupA->GetMenuItemCount());
    EXPECT_EQ(wxString("Page 2"), groupA->FindItemByPosition(0)->GetItemLabelText());

    // A tab of another group, chosen from its submenu: nothing happens until the action runs.
    groupA->SendEvent(groupA->FindItemByPosition(0)->GetId());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(f.windows[0], f.bar->selectedWindow());
    chosen();
    EXPECT_EQ(a, f.bar->currentGroupId());
    EXPECT_EQ(f.windows[2], f.bar->selectedWindow());

    chosen = nullptr;
    MenuPopup groups;
    FillTabBarMenu(groups, f.bar->groupMenuEntries(), chosen);
    groups.setTitle(L"Groups");
    const auto entries = f.bar->groupMenuEntries();
    ASSERT_EQ(entries.size() + 2, groups.GetMenuItemCount()) << "the title line and its separator come first";
    EXPECT_FALSE(groups.FindItemByPosition(0)->IsEnabled());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const wxMenuItem* item = groups.FindItemByPosition(i + 2);
        EXPECT_EQ(entries[i].separator, item->IsSeparator());
        EXPECT_EQ(entries[i].checkable, item->IsCheckable());
        if (entries[i].checkable)
        {
            EXPECT_EQ(entries[i].checked, item->IsChecked());
        }
    }
    // The last entry is group A, the current one; choosing Ungrouped switches back.
    EXPECT_TRUE(groups.FindItemByPosition(groups.GetMenuItemCount() - 1)->IsChecked());
    groups.SendEvent(groups.FindItemByPosition(groups.GetMenuItemCount() - 2)->GetId());
    ASSERT_TRUE(chosen);
    chosen();
    EXPECT_EQ(f.bar->ungroupedId(), f.bar->currentGroupId());
}

TEST(TabBar, ScrollRangeCountsFromTheEndAndTheArrowsFollowIt)
{
    ScopedTestApp app;
    BarFixture f(12, 500);
    TabBar& bar = *f.bar;
    const int area = bar.tabAreaRight() - bar.tabAreaLeft();
    int sum = 0, expected = 0;
    for (int i = 11; i >= 0; --i)
    {
        sum += bar.naturalWidth(*bar.currentGroup()->pages[size_t(i)]);
        if (sum > area)
        {
            expected = i + 1;
            break;
        }
    }
    ASSERT_GT(expected, 0);
    EXPECT_EQ(expected, bar.maxFirstVisible());
    // Selecting the last tab scrolls it into view; the first tab shown is then the range's end.
    bar.setSelection(11);
    f.settle();
    EXPECT_EQ(bar.maxFirstVisible(), bar.firstVisible());
    EXPECT_LE(bar.tabRect(11).GetRight(), bar.tabAreaRight());
    EXPECT_GE(bar.tabRect(bar.firstVisible()).x, bar.tabAreaLeft());
    bar.setSelection(0);
    f.settle();
    EXPECT_EQ(0, bar.firstVisible());
    EXPECT_EQ(bar.tabAreaLeft(), bar.tabRect(0).x);
}

TEST(TabBar, AnimationSettlesOnTheTargetsAndLeavesTheTimer)
{
    ScopedTestApp app;
    BarFixture f(2);
    f.add(L"A new page with a long title");
    EXPECT_TRUE(f.bar->connectedToTimer());
    const TabBarItem* added = f.bar->currentGroup()->pages.back();
    EXPECT_LT(added->width, added->targetWidth);
    f.settle();
    EXPECT_FALSE(f.bar->connectedToTimer());
    for (const TabBarItem* tab : f.bar->currentGroup()->pages)
    {
        EXPECT_EQ(tab->targetX, tab->x);
        EXPECT_EQ(tab->targetWidth, tab->width);
        EXPECT_EQ(f.bar->naturalWidth(*tab), tab->width);
    }
    // Eased slides pass through the middle and end exactly on the target, 200 ms later.
    TabBarItem* last = f.bar->currentGroup()->pages.back();
    const int before = last->x;
    f.bar->removePage(TabContent(f.windows[0]));
    ASSERT_LT(last->targetX, before);
    f.bar->animate(100);
    EXPECT_LT(last->x, before);
    EXPECT_GT(last->x, last->targetX);
    f.bar->animate(100);
    EXPECT_EQ(last->targetX, last->x);
}

class TabBarMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<BarFixture>(4);
    }
    void TearDown() override
    {
        fixture.reset();
    }
    void click(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT)
    {
        sim.MouseMove(screen);
        pumpPending();
        sim.MouseClick(button);
        pumpPending();
    }
    ScopedTestApp app;
    std::unique_ptr<BarFixture> fixture;
    wxUIActionSimulator sim;
};

TEST_F(TabBarMouse, ClickingSelectsAndTheCloseButtonAsksOnRelease)
{
    BarFixture& f = *fixture;
    std::vector<orvo::gui::wx::TabContent> selected;
    f.bar->selectionChanged.connect([&](TabContent& c) { selected.push_back(c); });
    click(f.screenCentre(f.bar->tabRect(2)));
    ASSERT_TRUE(pumpUntil([&] { return f.bar->getSelection() == 2; }, std::chrono::seconds(5)));
    ASSERT_EQ(size_t(1), selected.size());
    EXPECT_EQ(f.windows[2], selected[0].window());

    // A right press selects too, but presses no button and starts no drag.
    click(f.screenCentre(f.bar->tabRect(0)), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(pumpUntil([&] { return f.bar->getSelection() == 0; }, std::chrono::seconds(5)));
    EXPECT_FALSE(DragEventHandler::instance().handler());

    std::vector<wxWindow*> closing;
    f.bar->closeRequested.connect([&](TabContent& c) { closing.push_back(c.window()); });
    const wxRect close = f.bar->itemRect(f.bar->button(TabBar::PartClose));
    // Pressed on the button but released elsewhere: nothing.
    sim.MouseMove(f.screenCentre(close));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    sim.MouseMove(f.screenCentre(f.bar->tabRect(1)));
    pumpPending();
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([] { return !DragEventHandler::instance().handler(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(closing.empty());
    EXPECT_FALSE(f.bar->button(TabBar::PartClose).pressed);
    click(f.screenCentre(close));
    ASSERT_TRUE(pumpUntil([&] { return !closing.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(std::vector<wxWindow*>{f.windows[0]}, closing);
    EXPECT_EQ(orvo::translate(L"Close Selected Tab"), f.bar->toolTipText());
}

TEST_F(TabBarMouse, TheGroupButtonsMenuSwitchesGroups)
{
    BarFixture& f = *fixture;
    const orvo::Uuid a = f.bar->addGroup(L"A");
    f.bar->addGroup(L"B");
    f.bar->movePageToGroup(a, -1, TabContent(f.windows[3]));
    f.bar->selectGroup(f.bar->ungroupedId());
    f.settle();
    ASSERT_EQ(f.bar->ungroupedId(), f.bar->currentGroupId());

    // The menu runs its own loop: keys chosen while it is open pick "A" (after New Group,
    // Manage... and Ungrouped; the separator is skipped). Escape afterwards closes a menu
    // that did not take the keys, so the test cannot wait for ever.
    wxTimer choose, bail;
    choose.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (int i = 0; i < 4; ++i)
            sim.Char(WXK_DOWN);
        sim.Char(WXK_RETURN);
    });
    bail.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { sim.Char(WXK_ESCAPE); });
    choose.StartOnce(500);
    bail.StartOnce(3000);
    click(f.screenCentre(f.bar->itemRect(f.bar->button(TabBar::PartGroup))));
    ASSERT_TRUE(pumpUntil([&] { return f.bar->currentGroupId() == a; }, std::chrono::seconds(5)));
    EXPECT_EQ(f.windows[3], f.bar->selectedWindow());
    EXPECT_EQ(std::vector<wxWindow*>{f.windows[3]}, f.drawnOrder());
    choose.Stop();
    bail.Stop();
}

TEST_F(TabBarMouse, DraggingATabPastItsNeighbourReordersWhatIsDrawn)
{
    BarFixture& f = *fixture;
    int moves = 0;
    f.bar->pagesMoved.connect([&] { ++moves; });
    const wxRect first = f.bar->tabRect(0);
    const wxRect second = f.bar->tabRect(1);
    sim.MouseMove(f.screenCentre(first));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    ASSERT_EQ(f.windows[0], f.bar->selectedWindow());
    // Onto the neighbour's centre (not into the tab after it), in small steps.
    const wxPoint start = f.screenCentre(first);
    const int distance = second.x + second.width / 2 - (first.x + first.width / 2);
    // Past the threshold: the press becomes a drag once its hold time is over.
    sim.MouseMove(start + wxPoint(8, 0));
    ASSERT_TRUE(pumpUntil([] { return DragEventHandler::instance().dragging(); }, std::chrono::seconds(5)));
    for (int dx = 8; dx <= distance; dx += 6)
    {
        sim.MouseMove(start + wxPoint(dx, 0));
        pumpPending();
    }
    sim.MouseMove(start + wxPoint(distance, 0));
    pumpPending();
    EXPECT_TRUE(f.bar->currentGroup()->pages[1]->dragging);
    sim.MouseUp();
    ASSERT_TRUE(pumpUntil([] { return !DragEventHandler::instance().handler(); }, std::chrono::seconds(5)));
    f.settle();
    const std::vector<wxWindow*> expected{f.windows[1], f.windows[0], f.windows[2], f.windows[3]};
    EXPECT_EQ(expected, f.modelOrder());
    EXPECT_EQ(expected, f.drawnOrder());
    EXPECT_EQ(f.windows[0], f.bar->selectedWindow());
    EXPECT_EQ(0, moves); // reordering by drag says nothing
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_EQ(f.bar->tabRect(i).x + f.bar->currentGroup()->pages[size_t(i)]->width, f.bar->tabRect(i + 1).x);
}

TEST_F(TabBarMouse, ScrollButtonsStepAndHideTheirArrowAtTheEnds)
{
    fixture.reset();
    fixture = std::make_unique<BarFixture>(14, 460);
    BarFixture& f = *fixture;
    ASSERT_GT(f.bar->maxFirstVisible(), 1);
    const wxRect right = f.bar->itemRect(f.bar->button(TabBar::PartScrollRight));
    click(f.screenCentre(right));
    ASSERT_TRUE(pumpUntil([] { return !DragEventHandler::instance().handler(); }, std::chrono::seconds(5)));
    EXPECT_GE(f.bar->firstVisible(), 1);
    f.settle();
    wxBitmap shot(f.bar->GetClientSize().x, f.bar->GetClientSize().y, 24);
    {
        wxMemoryDC dc(shot);
        f.bar->paint(dc);
    }
    EXPECT_TRUE(f.bar->button(TabBar::PartScrollLeft).iconVisible);
    f.bar->setSelection(13);
    f.settle();
    {
        wxMemoryDC dc(shot);
        f.bar->paint(dc);
    }
    EXPECT_EQ(f.bar->maxFirstVisible(), f.bar->firstVisible());
    EXPECT_FALSE(f.bar->button(TabBar::PartScrollRight).iconVisible);
}

void shootBar(bool dark, bool flat)
{
    ScopedTestApp app;
    orvo::test::ScopedTheme theme(dark);
    BarFixture f(0, 640);
    f.bar->setFlatStyle(flat);
    const orvo::Uuid g = f.bar->addGroup(L"Engine");
    for (const wchar_t* title : {L"Fuel map", L"Ignition", L"Boost control", L"Lambda", L"Idle", L"Sensors"})
        f.add(title);
    f.bar->movePageToGroup(g, -1, TabContent(f.windows[5]));
    f.bar->selectGroupAt(0);
    f.bar->setSelection(1);
    f.frame->SetSize(wxSize(640, 80));
    f.settle();
    const wxSize size = f.bar->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC dc(shot);
        f.bar->paint(dc);
    }
    orvo::test::saveScreenshot(shot, flat ? "tabbar-flat" : "tabbar-classic", dark);
}

TEST(TabBar, Screenshots)
{
    for (bool dark : {false, true})
        for (bool flat : {false, true})
        {
            SCOPED_TRACE(std::string(orvo::test::themeName(dark)) + (flat ? " flat" : " classic"));
            shootBar(dark, flat);
        }
}

} // namespace
