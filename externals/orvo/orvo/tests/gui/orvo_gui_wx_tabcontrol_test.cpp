#include "orvo/orvo_gui_wx_tabcontrol.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

struct ControlFixture
{
    explicit ControlFixture(int style = 0)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(20, 20), wxSize(500, 300));
        control = new TabControl(frame, style);
        frame->Show();
        pumpPending();
    }
    ~ControlFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    wxWindow* page(const wchar_t* title)
    {
        auto* w = new wxWindow(frame, wxID_ANY);
        control->addPage(w, TabPage(title));
        return w;
    }
    wxFrame* frame;
    TabControl* control;
};

TEST(TabControl, TheFirstPageIsSelectedAndOnlyTheSelectedPageIsShown)
{
    ScopedTestApp app;
    ControlFixture f;
    wxWindow* a = f.page(L"A");
    wxWindow* b = f.page(L"B");
    auto* sizerPage = new wxBoxSizer(wxVERTICAL);
    wxWindow* inSizer = new wxWindow(f.frame, wxID_ANY);
    sizerPage->Add(inSizer, 1, wxEXPAND);
    f.control->addPage(TabPage(L"C"), TabContent(sizerPage));
    EXPECT_EQ(f.control->pageArea(), a->GetParent());
    EXPECT_EQ(f.control->pageArea(), inSizer->GetParent());
    EXPECT_EQ(a, f.control->selectedWindow());
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_FALSE(inSizer->IsShown());

    std::vector<wxWindow*> changed;
    f.control->selectedWindowChanged.connect([&](wxWindow* w) { changed.push_back(w); });
    EXPECT_TRUE(f.control->selectPage(TabContent(sizerPage)));
    EXPECT_TRUE(inSizer->IsShown());
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(std::vector<wxWindow*>{nullptr}, changed);
    f.control->Layout();
    EXPECT_EQ(f.control->pageArea()->GetClientSize(), inSizer->GetSize());
    EXPECT_FALSE(f.control->selectWindow(f.frame));
    EXPECT_EQ(3, f.control->pageCount());
    EXPECT_EQ(b, f.control->pageWindowAt(1));
    EXPECT_EQ(nullptr, f.control->pageWindowAt(2));
}

TEST(TabControl, TheCloseButtonClosesOnlyClosablePagesWhenNobodyListens)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        int closable;
        bool listener;
        bool windowListener;
        bool closed;
    };
    const Case cases[] = {
        {"closable, nobody listens: closed and destroyed", 1, false, false, true},
        {"not closable: stays", 0, false, false, false},
        {"a listener decides instead", 1, true, false, false},
        {"a window listener decides instead", 1, false, true, false},
        {"the page listener comes first", 1, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlFixture f;
        f.page(L"A");
        wxWindow* b = f.page(L"B");
        TabPage info = f.control->pageInfo(TabContent(b));
        info.closable = c.closable;
        f.control->setPageInfo(TabContent(b), info);
        f.control->selectWindow(b);
        int asked = 0;
        int windowAsked = 0;
        if (c.listener)
            f.control->closeRequested.connect([&] { ++asked; });
        if (c.windowListener)
            f.control->closeWindowRequested.connect([&](wxWindow* w) {
                EXPECT_EQ(b, w);
                ++windowAsked;
            });
        std::vector<wxWindow*> closed;
        wxWeakRef<wxWindow> alive(b);
        f.control->windowClosed.connect([&](wxWindow* w) {
            EXPECT_TRUE(alive.get()); // told before the window goes
            closed.push_back(w);
        });
        f.control->tabBar()->closeSelectedPage();
        pumpPending();
        EXPECT_EQ(c.listener ? 1 : 0, asked);
        EXPECT_EQ(c.windowListener && !c.listener ? 1 : 0, windowAsked);
        EXPECT_EQ(c.closed, !alive.get());
        EXPECT_EQ(c.closed ? 1 : 2, f.control->pageCount());
        EXPECT_EQ(c.closed ? size_t(1) : size_t(0), closed.size());
    }
}

TEST(TabControl, IconAndGroupChangesAreAnnouncedOnce)
{
    ScopedTestApp app;
    ControlFixture f;
    wxWindow* a = f.page(L"A");
    wxWindow* b = f.page(L"B");
    int pagesChanged = 0;
    int groupsChanged = 0;
    f.control->pagesChanged.connect([&] { ++pagesChanged; });
    f.control->groupsChanged.connect([&] { ++groupsChanged; });

    wxBitmap red(8, 8);
    f.control->setPageIcon(TabContent(b), orvo::gui::wx::Icon(red));
    EXPECT_EQ(1, pagesChanged);
    EXPECT_TRUE(f.control->pageInfo(TabContent(b)).icon.source());
    EXPECT_FALSE(f.control->pageInfo(TabContent(a)).icon.source());

    const orvo::Uuid group = f.control->addGroup(L"Work");
    EXPECT_EQ(1, groupsChanged);
    EXPECT_EQ(orvo::String(L"Work"), f.control->groupName(group));
    f.control->renameGroup(group, L"Play");
    EXPECT_EQ(2, groupsChanged);
    EXPECT_EQ(orvo::String(L"Play"), f.control->groupName(group));
    f.control->moveWindowToGroup(b, group);
    ASSERT_TRUE(f.control->groupIdOfPage(TabContent(b)));

    // Removing a group gives its tabs back to "Ungrouped".
    f.control->removeGroup(group);
    EXPECT_EQ(3, groupsChanged);
    EXPECT_TRUE(f.control->groupName(group).empty());
    EXPECT_EQ(-1, f.control->groupIndex(group));
    EXPECT_FALSE(f.control->groupIdOfPage(TabContent(b)));
    f.control->selectGroupAt(0);
    EXPECT_EQ(2, f.control->pageCount());
}

TEST(TabControl, CompactHasNoButtonsAndFlatGetsABorder)
{
    ScopedTestApp app;
    ControlFixture compact(TabControl::Compact);
    TabBar* bar = compact.control->tabBar();
    compact.page(L"A");
    compact.page(L"B");
    EXPECT_EQ(TabBar::PartNone, bar->hitTest(wxPoint(bar->GetClientSize().x - 3, 8)).part);
    EXPECT_EQ(2, bar->tabAreaLeft()); // the classic look's margin
    EXPECT_EQ(bar->GetClientSize().x, bar->tabAreaRight());
    ControlFixture flat(TabControl::Flat);
    EXPECT_TRUE(flat.control->tabBar()->flatStyle());
    wxSizerItem* item = flat.control->pageArea()->GetSizer()->GetItem(flat.control->pageSizer());
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->GetBorder());
    EXPECT_EQ(wxALL, item->GetFlag() & wxALL);
}

TEST(PageContainer, ShowsOnePageSizedToItselfAlsoAfterALateResize)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(20, 20), wxSize(300, 200));
    auto* container = new PageContainer(frame);
    EXPECT_EQ(wxSize(16, 16), container->GetBestSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(container, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    pumpPending();
    auto* a = new wxWindow(frame, wxID_ANY);
    auto* b = new wxWindow(frame, wxID_ANY);
    int bSizes = 0;
    b->Bind(wxEVT_SIZE, [&](wxSizeEvent& e) {
        ++bSizes;
        e.Skip();
    });
    container->addPage(a);
    container->addPage(b);
    EXPECT_EQ(container, b->GetParent());
    EXPECT_EQ(a, container->currentPage());
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(container->GetClientSize(), a->GetSize());

    auto* stranger = new wxWindow(frame, wxID_ANY);
    container->setCurrentPage(stranger);
    EXPECT_EQ(a, container->currentPage());
    EXPECT_EQ(2, container->setCurrentIndex(5));
    EXPECT_EQ(a, container->currentPage());

    container->setCurrentIndex(1);
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(a->IsShown());
    const int before = bSizes;
    frame->SetSize(wxSize(360, 260));
    ASSERT_TRUE(pumpUntil([&] { return b->GetSize() == container->GetClientSize() && bSizes > before; },
                          std::chrono::seconds(5)));
    container->setCurrentIndex(-1);
    EXPECT_EQ(nullptr, container->currentPage());
    container->destroyPages();
    EXPECT_TRUE(container->pages().empty());
    frame->Destroy();
    pumpPending();
}

TEST(TabControl, Screenshots)
{
    for (bool dark : {false, true})
        for (int style : {0, int(TabControl::Flat)})
        {
            const std::string name = style == TabControl::Flat ? "tabcontrol-flat" : "tabcontrol-classic";
            SCOPED_TRACE(name + " " + orvo::test::themeName(dark));
            ScopedTestApp app;
            orvo::test::ScopedTheme theme(dark);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(20, 20), wxSize(460, 240), wxBORDER_NONE);
            auto* control = new TabControl(frame, style);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(control, 1, wxEXPAND);
            frame->SetSizer(sizer);
            for (const wchar_t* title : {L"Ignition", L"Fuel", L"Boost control"})
                control->addPage(orvo::test::sampleContent(frame, {wxString(title) + L" map", L"Axis: engine speed",
                                                                   L"Axis: load", L"Values: 16 x 16"},
                                                           0),
                                 TabPage(title));
            control->setSelection(1);
            frame->Show();
            frame->Layout();
            ASSERT_TRUE(pumpUntil([&] { return control->selectedWindow()->IsShownOnScreen(); }));
            pumpUntil([] { return false; }, std::chrono::milliseconds(200));
            orvo::test::saveScreenshot(orvo::test::grabScreen(frame->GetScreenRect()), name, dark);
            frame->Destroy();
            pumpPending();
        }
}

} // namespace
