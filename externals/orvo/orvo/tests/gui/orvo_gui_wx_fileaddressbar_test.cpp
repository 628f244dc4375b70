#include "orvo/orvo_gui_wx_fileaddressbar.h"

#include "orvo/orvo_gui_wx_fileaddressbaritem.h"
#include "orvo/orvo_gui_wx_fileaddressbarthread.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_transientframe.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/rawbmp.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace shell = orvo::platform::shell;
using namespace orvo::gui::wx;
using orvo::ShellPath;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

// A home folder of its own with Documents in it, so the namespace is the same on every machine.
class ScratchHome
{
public:
    ScratchHome()
    {
        char pattern[] = "/tmp/orvo_addressbar_XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        dir = pattern;
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* old = std::getenv(v))
                saved.emplace_back(v, old);
        home = dir / "home";
        for (const char* sub : {"Documents/Projects/Engine/Maps", "Documents/Projects/Gearbox", "Documents/Notes",
                                "Downloads", "b", "A", "c"})
            fs::create_directories(home / sub);
        std::ofstream(home / "Documents" / "readme.txt") << "x";
        fs::create_directories(dir / "config");
        std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~ScratchHome()
    {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    String at(const char* relative) const
    {
        return String((home / relative).wstring());
    }

    fs::path dir, home;
    std::vector<std::pair<std::string, std::string>> saved;
};

std::vector<String> labels(const std::vector<FileAddressBarItem>& items)
{
    std::vector<String> out;
    for (const FileAddressBarItem& i : items)
        out.push_back(i.label());
    return out;
}

std::vector<FileAddressBarCrumb> crumbsNamed(std::initializer_list<const wchar_t*> names)
{
    std::vector<FileAddressBarCrumb> crumbs;
    for (const wchar_t* n : names) {
        FileAddressBarCrumb c;
        c.name = n;
        crumbs.push_back(c);
    }
    return crumbs;
}

// Ten pixels per character keeps the arithmetic readable.
int tenPerChar(const String& s)
{
    return int(s.length()) * 10;
}

TEST(FileAddressBarLayout, CrumbsNearestTheRootHideFirst)
{
    struct Case
    {
        const char* name;
        int width;
        std::vector<bool> visible;
        std::vector<int> x;
    } cases[] = {
        // Available: width - 31 - 15; each crumb takes 10 per char + 20.
        {"all fit", 46 + 40 + 50 + 60, {true, true, true}, {31, 71, 121}},
        {"root hidden", 46 + 50 + 60, {false, true, true}, {-1, 31, 81}},
        {"only the location", 46 + 60, {false, false, true}, {-1, -1, 31}},
        {"the location even when too wide", 50, {false, false, true}, {-1, -1, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto crumbs = crumbsNamed({L"ab", L"abc", L"abcd"});
        LayoutAddressBarCrumbs(crumbs, c.width, tenPerChar);
        for (std::size_t i = 0; i < crumbs.size(); ++i) {
            EXPECT_EQ(crumbs[i].visible, c.visible[i]) << i;
            EXPECT_EQ(crumbs[i].x, c.x[i]) << i;
            EXPECT_EQ(crumbs[i].totalWidth, crumbs[i].textWidth + 20);
        }
    }
}

TEST(FileAddressBarLayout, HitTestFindsEachPart)
{
    auto crumbs = crumbsNamed({L"ab", L"abc"});
    LayoutAddressBarCrumbs(crumbs, 300, tenPerChar); // x 31 (text 20) and 71 (text 30)
    const struct
    {
        int x;
        AddressBarHit hit;
    } cases[] = {
        {0, {AddressBarIcon, -1}},          {17, {AddressBarIcon, -1}},         {18, {AddressBarNone, -1}},
        {19, {AddressBarLeftArrow, -1}},    {30, {AddressBarLeftArrow, -1}},    {31, {AddressBarCrumbText, 0}},
        {58, {AddressBarCrumbText, 0}},     {59, {AddressBarCrumbArrow, 0}},    {70, {AddressBarCrumbArrow, 0}},
        {71, {AddressBarCrumbText, 1}},     {109, {AddressBarCrumbArrow, 1}},   {121, {AddressBarNone, -1}},
        {284, {AddressBarNone, -1}},        {285, {AddressBarDropButton, -1}},  {299, {AddressBarDropButton, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const AddressBarHit hit = HitTestAddressBar(crumbs, c.x, 300);
        EXPECT_EQ(hit.part, c.hit.part);
        EXPECT_EQ(hit.index, c.hit.index);
    }
}

TEST(FileAddressBarLayout, GlyphsAreCentredTriangles)
{
    ScopedTestApp app;
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "right");
        wxBitmap glyph = AddressBarGlyph(down, false);
        ASSERT_EQ(glyph.GetWidth(), down ? 7 : 4);
        const wxImage image = glyph.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        for (int line = 0; line < 4; ++line) {
            int on = 0;
            for (int i = 0; i < 7; ++i)
                on += (down ? image.GetAlpha(i, line) : image.GetAlpha(line, i)) == 255;
            EXPECT_EQ(on, 7 - 2 * line) << line;
        }
    }
    const wxImage dark = AddressBarGlyph(false, true).ConvertToImage();
    EXPECT_EQ(dark.GetRed(0, 3), 0xF1);
}

TEST(FileAddressBarItems, ANodeMadeOnAWorkerIsMadeAgainOnTheGuiThread)
{
    ScratchHome home;
    const ShellPath docs(home.at("Documents"));
    std::optional<FileAddressBarItem> item;
    std::thread worker([&] {
        item.emplace(docs.idList());
        EXPECT_TRUE(item->node().isValid());
    });
    worker.join();
    const std::thread::id workerId = item->threadId();
    const ShellPath& first = item->node();
    EXPECT_NE(workerId, item->threadId());
    EXPECT_EQ(item->threadId(), std::this_thread::get_id());
    const orvo::ItemIdList* firstList = first.idList();
    EXPECT_EQ(item->node().idList(), firstList);
    EXPECT_TRUE(item->node().equals(docs));
    EXPECT_EQ(item->pathText(), home.at("Documents"));
    EXPECT_EQ(item->label(), String(L"Documents"));

    const FileAddressBarItem computer(ShellPath::fromSpecialFolder(shell::CSIDL_DRIVES).idList());
    EXPECT_EQ(computer.pathText(), String(L"Computer"));
    EXPECT_EQ(computer.depth(), 1);
}

TEST(FileAddressBarItems, ListsSortWithoutRegardToCaseAndTakeNoInserts)
{
    ScratchHome home;
    FileAddressBarTreeModel model;
    for (const char* name : {"b", "A", "c"})
        model.append(FileAddressBarItem(ShellPath(home.at(name)).idList()));
    model.sort(0, 1);
    std::vector<String> names;
    for (int r = 0; r < model.count(); ++r)
        names.push_back(model.item(r).label());
    EXPECT_EQ(names, (std::vector<String>{L"A", L"b", L"c"}));
    model.sort(0, 2);
    EXPECT_EQ(model.item(0).label(), String(L"c"));
    EXPECT_EQ(model.text(model.createIndex(0, 0), 5), home.at("c"));
    EXPECT_FALSE(model.insertRow(0));
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.find(home.at("A").Upper(), 5, false).row(), model.find(home.at("A"), 5, true).row());
    EXPECT_LT(model.find(home.at("A").Upper(), 5, true).row(), 0);
}

TEST(FileAddressBarItems, TheDropDownIndentsTwelvePixelsPerLevel)
{
    ScopedTestApp app;
    ScratchHome home;
    orvo::test::TestFrame window(wxSize(300, 200));
    FileAddressBarTreeModel model;
    for (int depth : {0, 3}) {
        FileAddressBarItem item(ShellPath(home.at("A")).idList());
        item.setDepth(depth);
        model.append(item);
    }
    auto* grid = new ModelGrid(window.frame);
    grid->setModel(&model);
    window.frame->Show();
    pumpPending();
    auto draw = [&](int row) {
        const auto withText = [&](GridCellRenderInfo& info) { info.text = grid->cellText(row, 0); };
        return orvo::test::renderCell(*model.cellRenderer(), *grid, row, 0, 200, 22, nullptr, withText);
    };
    const wxImage top = draw(0);
    const wxImage deep = draw(1);
    // The deep row is the top row moved 36 pixels to the right.
    int differing = 0;
    for (int x = 0; x + 36 < 200; ++x)
        for (int y = 0; y < 22; ++y)
            differing += top.GetRed(x, y) != deep.GetRed(x + 36, y) || top.GetGreen(x, y) != deep.GetGreen(x + 36, y);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(orvo::test::differingPixels(top, deep), 0);
}

TEST(FileAddressBarLists, CompletionsAndMenusListWhatLeadsToFolders)
{
    ScratchHome home;
    auto build = [](FileAddressBarRequest request) {
        std::vector<FileAddressBarItem> items;
        EXPECT_TRUE(BuildAddressBarList(request, items, [] { return false; }));
        return items;
    };
    FileAddressBarRequest empty;
    empty.completion = true;
    EXPECT_EQ(labels(build(std::move(empty))), (std::vector<String>{L"Home", L"Computer", L"Network", L"File System"}));

    FileAddressBarRequest typed;
    typed.completion = true;
    typed.text = home.at("Documents/Pro"); // no such folder: its parent's subfolders
    EXPECT_EQ(labels(build(std::move(typed))), (std::vector<String>{L"Notes", L"Projects"}));

    FileAddressBarRequest server;
    server.completion = true;
    server.text = L"\\\\buildserver";
    EXPECT_TRUE(build(std::move(server)).empty());

    FileAddressBarRequest desktopMenu;
    const auto menu = build(std::move(desktopMenu));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back().label(), String(L"Documents"));
    EXPECT_EQ(menu.back().depth(), 0);

    std::vector<FileAddressBarItem> cancelled;
    FileAddressBarRequest again;
    again.completion = true;
    EXPECT_FALSE(BuildAddressBarList(again, cancelled, [] { return true; }));
}

TEST(FileAddressBarLists, TheTreeShowsTopPlacesAncestorsSiblingsAndChildren)
{
    ScratchHome home;
    FileAddressBarRequest request;
    request.locationTree = true;
    request.pidl.reset(ShellPath::fromPathViaDocuments(home.at("Documents/Projects")).getIdList());
    std::vector<FileAddressBarItem> items;
    ASSERT_TRUE(BuildAddressBarList(request, items, {}));
    EXPECT_EQ(labels(items), (std::vector<String>{L"Computer", L"Documents", L"Network", L"Desktop", L"Home",
                                                  L"Documents", L"Notes", L"Projects", L"Engine", L"Gearbox"}));
    EXPECT_EQ(items[0].depth(), 0);
    EXPECT_EQ(items[8].depth(), 4);
}

TEST(FileAddressBarLists, TheWorkerHandsOverOnlyTheLatestRequest)
{
    ScopedTestApp app;
    ScratchHome home;
    FileAddressBarThread thread;
    std::vector<int> finished;
    thread.finished.connect([&](int n) { finished.push_back(n); });
    thread.start();
    const int first = thread.requestCompletions(home.at("Documents/"));
    ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
    std::vector<FileAddressBarItem> items;
    EXPECT_FALSE(thread.takeResults(first + 1, items));
    ASSERT_TRUE(thread.takeResults(finished.back(), items));
    EXPECT_EQ(labels(items), (std::vector<String>{L"Notes", L"Projects"}));
    EXPECT_FALSE(thread.takeResults(finished.back(), items));
    const int second = thread.requestFolderTree(ShellPath(home.at("Documents")).idList());
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(pumpUntil([&] { return finished.back() == second; }));
    thread.stop();
}

struct BarFixture
{
    BarFixture() : window(wxSize(520, 80), "address bar")
    {
        bar = new FileAddressBar(window.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
        window.frame->SetSizer(sizer);
        window.frame->Show();
        window.frame->Layout();
        pumpUntil([&] { return window.frame->IsShownOnScreen(); });
        bar->navigated.connect([this](const ShellPath& p) { seen.push_back(p); });
    }
    void mouse(wxEventType type, int x)
    {
        wxMouseEvent e(type);
        e.SetEventObject(bar);
        e.m_x = x;
        e.m_y = bar->GetClientSize().y / 2;
        bar->GetEventHandler()->ProcessEvent(e);
        pumpPending();
    }
    int textX(int crumb)
    {
        wxBitmap shot(bar->GetClientSize().x, bar->GetClientSize().y, 24);
        wxMemoryDC dc(shot);
        bar->paint(dc);
        return bar->crumbs()[std::size_t(crumb)].x + 2;
    }
    int arrowX(int crumb)
    {
        textX(crumb);
        const FileAddressBarCrumb& c = bar->crumbs()[std::size_t(crumb)];
        return c.x + c.textWidth + 10;
    }

    ScratchHome home;
    ScopedTestApp app;
    orvo::test::TestFrame window;
    FileAddressBar* bar;
    std::vector<ShellPath> seen;
};

std::vector<String> crumbNames(const FileAddressBar& bar)
{
    std::vector<String> out;
    for (const FileAddressBarCrumb& c : bar.crumbs())
        out.push_back(c.name);
    return out;
}

TEST(FileAddressBar, SetPathShowsTheRouteAndOnlyNavigateAnnounces)
{
    BarFixture f;
    const ShellPath projects = ShellPath::fromPathViaDocuments(f.home.at("Documents/Projects"));
    f.bar->setPath(projects);
    EXPECT_EQ(crumbNames(*f.bar), (std::vector<String>{L"Home", L"Documents", L"Projects"}));
    EXPECT_TRUE(f.seen.empty());
    f.bar->navigate(projects.getParent());
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_TRUE(f.seen[0].equals(projects.getParent()));
    EXPECT_EQ(f.bar->GetBestSize().x, 150 * WindowScalePercent(f.bar) / 100);
}

TEST(FileAddressBar, ClicksOnCrumbsNavigateAndArrowsOpenMenus)
{
    BarFixture f;
    f.bar->setPath(ShellPath::fromPathViaDocuments(f.home.at("Documents/Projects")));
    f.mouse(wxEVT_LEFT_DOWN, f.arrowX(1));
    ASSERT_NE(f.bar->openMenu(), nullptr);
    EXPECT_EQ(f.bar->activePart().index, 1);
    wxWindow* first = f.bar->openMenu();
    f.mouse(wxEVT_MOTION, f.arrowX(0));
    EXPECT_EQ(f.bar->activePart().index, 0);
    EXPECT_NE(f.bar->openMenu(), first);
    static_cast<TransientFrame*>(f.bar->openMenu())->close();
    pumpPending();
    EXPECT_EQ(f.bar->activePart().part, AddressBarNone);

    f.mouse(wxEVT_LEFT_DOWN, f.textX(1));
    f.mouse(wxEVT_LEFT_UP, f.textX(1));
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(f.seen[0].getPath(), f.home.at("Documents"));
    EXPECT_EQ(crumbNames(*f.bar), (std::vector<String>{L"Home", L"Documents"}));
}

TEST(FileAddressBar, TypedPathsKeepTheCurrentRoute)
{
    BarFixture f;
    const ShellPath engine = ShellPath::fromPathViaDocuments(f.home.at("Documents/Projects/Engine"));
    f.bar->setPath(engine);
    f.bar->SetFocus();
    ASSERT_TRUE(f.bar->isEditing());
    EXPECT_EQ(f.bar->edit()->text(), f.home.at("Documents/Projects/Engine"));

    f.bar->navigateToTyped(ShellPath(f.home.at("Documents/Projects/Engine/")));
    EXPECT_TRUE(f.seen.empty());
    EXPECT_FALSE(f.bar->isEditing());

    f.bar->navigateToTyped(ShellPath(f.home.at("Documents")));
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_EQ(crumbNames(*f.bar), (std::vector<String>{L"Home", L"Documents"}));

    f.bar->SetFocus();
    f.bar->edit()->ChangeValue(f.home.at("Documents/Projects/Gearbox"));
    f.bar->edit()->enterPressed.emit(f.bar->edit()->text());
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_EQ(crumbNames(*f.bar), (std::vector<String>{L"Home", L"Documents", L"Projects", L"Gearbox"}));

    f.bar->navigateToTyped(ShellPath(f.home.at("no/such/folder")));
    EXPECT_EQ(f.seen.size(), 2u);
}

TEST(FileAddressBar, TypedTextIsCompletedFromItsParentFolder)
{
    BarFixture f;
    f.bar->setPath(ShellPath(f.home.at("Documents")));
    f.bar->SetFocus();
    const String typed = f.home.at("Documents/Pro");
    f.bar->edit()->ChangeValue(typed);
    f.bar->edit()->textEdited.emit(typed);
    ASSERT_TRUE(pumpUntil([&] { return f.bar->completionModel()->rowCount() == 2; }));
    orvo::Model* m = f.bar->completionModel();
    EXPECT_EQ(m->text(m->createIndex(1, 0), 5), f.home.at("Documents/Projects"));
    f.bar->endEdit();
    EXPECT_FALSE(f.bar->isEditing());
}

TEST(FileAddressBar, TheDropDownFillsFromTheWorker)
{
    BarFixture f;
    f.bar->setPath(ShellPath(f.home.at("Documents")));
    f.mouse(wxEVT_LEFT_DOWN, f.bar->GetClientSize().x - 5);
    f.mouse(wxEVT_LEFT_UP, f.bar->GetClientSize().x - 5);
    ASSERT_NE(f.bar->dropWindow(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return f.bar->treeModel()->rowCount() > 0; }));
    EXPECT_EQ(f.bar->treeModel()->text(f.bar->treeModel()->createIndex(1, 0), 5), f.home.at("Documents"));
    static_cast<TransientFrame*>(f.bar->dropWindow())->close();
    pumpPending();
}

void shootBar(bool dark)
{
    BarFixture f;
    orvo::test::ScopedTheme theme(dark);
    f.bar->setPath(ShellPath::fromPathViaDocuments(f.home.at("Documents/Projects/Engine/Maps")));
    f.mouse(wxEVT_MOTION, f.textX(2));
    const wxSize size = f.bar->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC dc(shot);
        f.bar->paint(dc);
    }
    orvo::test::saveScreenshot(shot, "fileaddressbar", dark);
}

// The drop-down and a crumb's menu as the screen shows them.
void shootPopups(bool dark)
{
    BarFixture f;
    orvo::test::ScopedTheme theme(dark);
    f.bar->setPath(ShellPath::fromPathViaDocuments(f.home.at("Documents/Projects")));
    f.bar->showTreeDropDown();
    ASSERT_TRUE(pumpUntil([&] { return f.bar->treeModel()->rowCount() > 8; }));
    pumpPending();
    // The X server shows the grown window a moment after the toolkit resized it.
    const auto shown = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pumpUntil([&] { return std::chrono::steady_clock::now() > shown; });
    orvo::test::saveScreenshot(orvo::test::grabScreen(f.bar->dropWindow()->GetScreenRect()), "fileaddressbar-dropdown",
                               dark);
    static_cast<TransientFrame*>(f.bar->dropWindow())->close();
    pumpPending();
    ASSERT_TRUE(f.bar->showCrumbMenu(1));
    pumpPending();
    orvo::test::saveScreenshot(orvo::test::grabScreen(f.bar->openMenu()->GetScreenRect()), "fileaddressbar-menu", dark);
    static_cast<TransientFrame*>(f.bar->openMenu())->close();
    pumpPending();
}

TEST(FileAddressBar, Screenshots)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(orvo::test::themeName(dark));
        shootBar(dark);
        shootPopups(dark);
    }
}

} // namespace
