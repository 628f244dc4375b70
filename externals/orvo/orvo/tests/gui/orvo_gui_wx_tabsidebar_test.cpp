#include "orvo/orvo_gui_wx_tabsidebar.h"

#include <gtest/gtest.h>

#include <functional>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kBound = std::chrono::seconds(5);

struct SidebarFixture
{
    explicit SidebarFixture(int pages)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(30, 30), wxSize(640, 400));
        view = new TabSidebarWidget(frame);
        frame->SetSizer(view);
        for (int i = 0; i < pages; ++i)
            add(String(L"Work page %0").arg(i));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        settle();
    }
    ~SidebarFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    wxWindow* add(const String& title)
    {
        auto* page = new wxWindow(frame, wxID_ANY);
        page->SetBackgroundColour(wxColour(40 + 30 * int(windows.size()), 120, 160));
        windows.push_back(page);
        view->insertItem(true, page, TabSidebarItem(title), -1);
        return page;
    }
    void settle()
    {
        pumpUntil([this] { return !sidebar()->layoutPending(); }, kBound);
        frame->Layout();
        pumpPending();
    }
    TabSidebar* sidebar() const
    {
        return view->sidebar();
    }
    wxPoint rowPoint(int row, int dx = 8) const
    {
        const wxRect cell = sidebar()->grid()->cellRect(row);
        return sidebar()->grid()->ClientToScreen(wxPoint(cell.x + dx, cell.y + cell.height / 2));
    }
    /// The model's order, and what the list draws from top to bottom.
    std::vector<wxWindow*> order() const
    {
        std::vector<wxWindow*> pages;
        for (int i = 0; i < view->itemCount(); ++i)
            pages.push_back(view->contentAt(i).window());
        return pages;
    }
    wxFrame* frame;
    TabSidebarWidget* view;
    std::vector<wxWindow*> windows;
};

TEST(TabSidebar, ClickingARowShowsItsPageAndRemovingShowsTheNeighbour)
{
    ScopedTestApp app;
    SidebarFixture f(3);
    // A new sidebar is wide and locked; the first row is current but no page shown yet.
    EXPECT_TRUE(f.sidebar()->isExpanded());
    EXPECT_TRUE(f.sidebar()->isLocked());
    std::vector<wxWindow*> shown;
    f.view->pageShown.connect([&](TabContent& c) { shown.push_back(c.window()); });
    wxUIActionSimulator sim;
    sim.MouseMove(f.rowPoint(2));
    pumpPending();
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return !shown.empty(); }, kBound));
    EXPECT_EQ(std::vector<wxWindow*>{f.windows[2]}, shown);
    EXPECT_EQ(TabContent(f.windows[2]), f.view->currentContent());
    EXPECT_TRUE(f.windows[2]->IsShown());
    EXPECT_FALSE(f.windows[0]->IsShown());
    // The page takes the room beside the sidebar.
    EXPECT_EQ(f.sidebar()->GetRect().GetRight() + 1, f.windows[2]->GetPosition().x);

    f.view->removePage(TabContent(f.windows[2]));
    EXPECT_EQ(TabContent(f.windows[1]), f.view->currentContent());
    EXPECT_TRUE(f.windows[1]->IsShown());
    f.view->removePage(TabContent(f.windows[0]));
    f.view->removePage(TabContent(f.windows[1]));
    EXPECT_EQ(0, f.view->itemCount());
    EXPECT_EQ(f.view->placeholder(), f.view->pages()->current()->GetWindow());
    // Titles and items of contents without a row are left alone.
    f.view->setItemTitle(L"none", TabContent(f.windows[0]));
    EXPECT_TRUE(f.view->itemForPage(TabContent(f.windows[0])).title.empty());
}

TEST(TabSidebar, PagesAreMadeOnFirstShowAndHiddenRowsStayCounted)
{
    ScopedTestApp app;
    SidebarFixture f(1);
    int made = 0;
    wxWindow* lazy = nullptr;
    TabSidebarItem item(L"Made when shown");
    item.handler = [&] {
        ++made;
        lazy = new wxWindow(f.frame, wxID_ANY);
        return TabContent(lazy);
    };
    f.view->itemModel().append(item);
    TabSidebarItem hidden(L"Hidden");
    hidden.shown = false;
    f.view->itemModel().append(hidden);
    f.settle();
    EXPECT_EQ(3, f.view->itemCount());
    EXPECT_EQ(2, f.sidebar()->grid()->rowCount());
    f.view->showItemAt(1);
    f.view->showItemAt(1);
    EXPECT_EQ(1, made);
    ASSERT_TRUE(lazy);
    EXPECT_EQ(TabContent(lazy), f.view->currentContent());
    EXPECT_TRUE(lazy->IsShown());
}

TEST(TabSidebar, ManyRowsScrollByWheelCurrentRowAndDragsNearTheEdges)
{
    ScopedTestApp app;
    SidebarFixture f(40);
    TabSidebarList& list = *f.sidebar()->grid();
    const int visible = list.visibleRowCount();
    ASSERT_LT(visible, 40);
    const int maxTop = 40 - visible;
    EXPECT_EQ(0, list.topRow());

    // Showing the last page brings its row into view at the bottom.
    f.view->showItemAt(39);
    pumpPending();
    EXPECT_EQ(maxTop, list.topRow());
    const wxRect last = list.cellRect(39);
    EXPECT_LE(last.GetBottom(), list.GetClientSize().y - 1);
    EXPECT_EQ(39, list.rowAt(wxPoint(4, last.y + 1)));

    auto wheel = [&](int rotation) {
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelRotation = rotation;
        e.m_wheelDelta = 120;
        e.m_linesPerAction = 3;
        e.SetEventObject(&list);
        list.GetEventHandler()->ProcessEvent(e);
    };
    struct Step
    {
        const char* name;
        std::function<void()> act;
        int top;
    } steps[] = {
        {"a notch up scrolls three rows", [&] { wheel(120); }, maxTop - 3},
        {"half notches add up", [&] { wheel(60), wheel(60); }, maxTop - 6},
        {"a notch down", [&] { wheel(-120); }, maxTop - 3},
        {"near the top edge while dragging", [&] { list.scrollNearEdge(wxPoint(4, 5)); }, maxTop - 4},
        {"near the bottom edge", [&] { list.scrollNearEdge(wxPoint(4, list.GetClientSize().y - 5)); }, maxTop - 3},
        {"in the middle nothing moves", [&] { list.scrollNearEdge(wxPoint(4, list.GetClientSize().y / 2)); }, maxTop - 3},
        {"before the first row", [&] { list.setTopRow(-5); }, 0},
        {"past the end", [&] { list.setTopRow(1000); }, maxTop},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(step.top, list.topRow());
        EXPECT_EQ(list.topRow(), list.rowAt(wxPoint(4, 1)));
    }

    // Fewer rows than fit: everything is drawn from the top.
    for (int i = 0; i < 36; ++i)
        f.view->deletePage(f.view->contentAt(0));
    pumpPending();
    EXPECT_EQ(0, list.topRow());
}

TEST(TabSidebar, NarrowUnlockedSidebarWidensAsAnOverlayWhileThePointerRests)
{
    ScopedTestApp app;
    SidebarFixture f(3);
    TabSidebar& s = *f.sidebar();
    // No items, or items with short titles: the width of "Tab Sidebar Item" and 1.5 rows.
    FontScreenDC dc(s.grid()->GetFont());
    EXPECT_EQ(dc.GetTextExtent(L"Tab Sidebar Item").x + 3 * s.iconSize() / 2, s.expandedWidth());
    EXPECT_EQ(s.expandedWidth() + 1, s.GetSize().x);

    s.setExpanded(false);
    s.setLocked(false);
    f.settle();
    EXPECT_EQ(s.iconSize() + 1, s.GetSize().x);
    const wxPoint pageAt = f.windows[0]->GetPosition();
    wxUIActionSimulator sim;
    sim.MouseMove(f.rowPoint(1, 4));
    pumpPending();
    sim.MouseMove(f.rowPoint(1, 6));
    ASSERT_TRUE(pumpUntil([&] { return s.hoverActive() && !s.animation().isRunning(); }, kBound));
    EXPECT_EQ(s.expandedWidth() + 1, s.overlay()->GetSize().x);
    EXPECT_EQ(s.iconSize() + 1, s.GetSize().x);
    EXPECT_EQ(pageAt, f.windows[0]->GetPosition()); // the pages do not move

    // Seen outside the overlay, the pointer collapses it.
    sim.MouseMove(f.frame->ClientToScreen(wxPoint(500, 300)));
    ASSERT_TRUE(pumpUntil([&] { return !s.hoverActive(); }, kBound));
    EXPECT_EQ(s.GetSize().x, s.overlay()->GetSize().x);

    // Locked, it never widens; the lock button toggles it back.
    s.setLocked(true);
    f.settle();
    sim.MouseMove(f.rowPoint(0, 4));
    pumpPending();
    sim.MouseMove(f.rowPoint(0, 6));
    pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(s.hoverActive());
    EXPECT_FALSE(s.animation().isRunning());
    sim.MouseMove(s.lockButton()->GetScreenRect().GetPosition() + wxPoint(4, 4));
    pumpPending();
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return !s.isLocked(); }, kBound));
    // Deactivating the application ends a hover expansion.
    sim.MouseMove(f.rowPoint(2, 4));
    pumpPending();
    sim.MouseMove(f.rowPoint(2, 6));
    ASSERT_TRUE(pumpUntil([&] { return s.hoverActive(); }, kBound));
    wxActivateEvent deactivate(wxEVT_ACTIVATE_APP, false);
    wxTheApp->ProcessEvent(deactivate);
    EXPECT_FALSE(s.hoverActive());
}

TEST(TabSidebar, RowsAreReorderedByDraggingAndRightClicksAreOffered)
{
    ScopedTestApp app;
    SidebarFixture f(4);
    TabSidebar& s = *f.sidebar();
    wxUIActionSimulator sim;
    auto drag = [&](int from, int toRow, bool upperHalf) {
        sim.MouseMove(f.rowPoint(from));
        pumpPending();
        sim.MouseDown();
        pumpPending();
        const wxRect cell = s.grid()->cellRect(toRow);
        const wxPoint target =
            s.grid()->ClientToScreen(wxPoint(10, cell.y + (upperHalf ? 3 : cell.height - 3)));
        // The list sees a drag begin; the drag service then needs its own distance and hold.
        sim.MouseMove(f.rowPoint(from) + wxPoint(0, 4));
        pumpPending();
        sim.MouseMove(f.rowPoint(from) + wxPoint(0, 12));
        pumpPending();
        ASSERT_TRUE(pumpUntil([] { return DragEventHandler::instance().dragging(); }, kBound));
        sim.MouseMove(target);
        pumpPending();
        sim.MouseMove(target + wxPoint(1, 0));
        // Under load the server may deliver the motion after the first pump.
        EXPECT_TRUE(pumpUntil([&] { return s.grid()->dropRow() == toRow; }, kBound))
            << "drop row " << s.grid()->dropRow() << ", wanted " << toRow;
        sim.MouseUp();
        ASSERT_TRUE(pumpUntil([] { return !DragEventHandler::instance().handler(); }, kBound));
        pumpPending();
    };
    const auto w = f.windows;
    drag(0, 2, false); // below row 2
    EXPECT_EQ((std::vector<wxWindow*>{w[1], w[2], w[0], w[3]}), f.order());
    EXPECT_EQ(TabContent(w[0]), s.currentKey());
    drag(3, 0, true); // above row 0
    EXPECT_EQ((std::vector<wxWindow*>{w[3], w[1], w[2], w[0]}), f.order());
    EXPECT_EQ(-1, s.grid()->dropRow());

    s.setDragEnabled(false);
    sim.MouseMove(f.rowPoint(1));
    pumpPending();
    sim.MouseDown();
    sim.MouseMove(f.rowPoint(1) + wxPoint(0, 30));
    pumpPending();
    sim.MouseUp();
    pumpPending();
    EXPECT_FALSE(DragEventHandler::instance().handler());
    EXPECT_EQ((std::vector<wxWindow*>{w[3], w[1], w[2], w[0]}), f.order());

    int menus = 0;
    s.contextMenuRequested.connect([&] { ++menus; });
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, s.grid()->GetId(), f.rowPoint(2));
    menu.SetEventObject(s.grid());
    s.grid()->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(1, menus);
    EXPECT_EQ(TabContent(w[2]), s.currentKey()); // a right click selects the row
}

TEST(TabSidebar, Screenshots)
{
    for (bool dark : {false, true})
        for (bool expanded : {true, false})
        {
            SCOPED_TRACE(std::string(orvo::test::themeName(dark)) + (expanded ? " expanded" : " collapsed"));
            ScopedTestApp app;
            orvo::test::ScopedTheme theme(dark);
            SidebarFixture f(0);
            for (const wchar_t* title : {L"Fuel", L"Ignition", L"Boost", L"Logging", L"Diagnostics"})
            {
                TabSidebarItem item(title);
                item.icon = IconFromSvgPath("M 3,3 H 13 V 13 H 3 Z M 5,5 V 11 H 11 V 5 Z", wxColour(230, 120, 30));
                item.warning = std::wstring(title) == L"Boost";
                auto* page = new wxWindow(f.frame, wxID_ANY);
                f.view->insertItem(true, page, item, -1);
            }
            f.sidebar()->setExpanded(expanded);
            f.settle();
            f.view->showItemAt(1);
            TabSidebarList* list = f.sidebar()->grid();
            const wxSize size = f.sidebar()->overlay()->GetClientSize();
            wxBitmap shot(size.x, size.y, 24);
            {
                wxMemoryDC dc(shot);
                list->paint(dc);
                for (Button* b : {f.sidebar()->expandButton(), f.sidebar()->lockButton()})
                {
                    wxBitmap part(b->GetSize().x, b->GetSize().y, 24);
                    {
                        wxMemoryDC bdc(part);
                        b->paintTo(bdc);
                    }
                    dc.DrawBitmap(part, b->GetPosition());
                }
            }
            orvo::test::saveScreenshot(shot, expanded ? "tabsidebar-expanded" : "tabsidebar-collapsed", dark);
        }
}

} // namespace
