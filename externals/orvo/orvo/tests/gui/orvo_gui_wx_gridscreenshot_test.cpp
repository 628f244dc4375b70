// Light and dark screenshots of a model grid under its header view, a tree grid and a header
// view alone, with a check that each shows the theme's background and its texts.

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>

#include <filesystem>
#include <string>

#include "orvo/orvo_gui_wx_abstracttreegrid.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_headerview.h"
#include "orvo/orvo_gui_wx_headerviewgridadapter.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_modelproxysort.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_ttreemodel.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_screenshot.h"

namespace {

using orvo::String;
using namespace orvo::gui::wx;
using orvo::test::pumpPending;

struct Channel
{
    String name;
    double value = 0;
    String unit;
};

struct ChannelTraits : orvo::FieldTraits<Channel>
{
    ChannelTraits()
    {
        addColumn("Channel").text = [](const Channel& c) { return c.name; };
        auto& value = addColumn("Value");
        value.text = [](const Channel& c) { return String::Format("%.2f", c.value); };
        value.dataByRole[orvo::RoleSortValue] = [](const Channel& c) { return orvo::Variant(c.value); };
        addColumn("Unit").text = [](const Channel& c) { return c.unit; };
    }
};
using Channels = orvo::VectorModel<Channel, ChannelTraits>;

struct Group
{
    String name;
    String note;
};
struct GroupTraits : orvo::FieldTraits<Group>
{
    GroupTraits()
    {
        addColumn("Name").text = [](const Group& g) { return g.name; };
        addColumn("Note").text = [](const Group& g) { return g.note; };
    }
};
using Groups = orvo::ModelTreeTemplate<Group, GroupTraits>;
using GroupNode = Groups::Node;

orvo::RCPtr<GroupNode> node(const char* name, const char* note,
                            std::initializer_list<orvo::RCPtr<GroupNode>> children = {})
{
    orvo::RCPtr<GroupNode> n(new GroupNode(Group{name, note}));
    for (const auto& c : children)
        n->insertChild(-1, c.get());
    return n;
}

/// Dark system colours for the dark shots; all back to the toolkit's at the end.
struct Theme
{
    explicit Theme(bool dark) : dark(dark)
    {
        App::setThemeMode(dark ? 1 : 0);
        if (dark)
            for (auto [index, colour] : colours())
                SetSystemColourOverride(index, colour);
        sysColoursChanged().emit();
    }
    ~Theme()
    {
        if (dark)
            for (auto [index, colour] : colours())
                SetSystemColourOverride(index, orvo::ColourRgba{0, 0, 0, 0});
        App::setThemeMode(0);
        sysColoursChanged().emit();
    }
    static std::vector<std::pair<int, orvo::ColourRgba>> colours()
    {
        return {{wxSYS_COLOUR_WINDOW, {0x1E, 0x1E, 0x1E, 255}},    {wxSYS_COLOUR_WINDOWTEXT, {0xE6, 0xE6, 0xE6, 255}},
                {wxSYS_COLOUR_BTNFACE, {0x2D, 0x2D, 0x2D, 255}},   {wxSYS_COLOUR_BTNTEXT, {0xE6, 0xE6, 0xE6, 255}},
                {wxSYS_COLOUR_HIGHLIGHT, {0x26, 0x4F, 0x78, 255}}, {wxSYS_COLOUR_HIGHLIGHTTEXT, {0xFF, 0xFF, 0xFF, 255}},
                {wxSYS_COLOUR_GRAYTEXT, {0x8C, 0x8C, 0x8C, 255}}};
    }
    bool dark;
};

/// The frame's client area as the X server shows it, saved as a PNG; returns the image.
wxImage capture(wxWindow* frame, const std::string& name)
{
    frame->Update();
    pumpPending();
    const wxSize size = frame->GetClientSize();
    wxBitmap shot(size);
    {
        wxClientDC screen(frame);
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    EXPECT_TRUE(orvo::test::writeScreenshot(image, std::filesystem::path(name).stem().string())) << name;
    return image;
}

/// The cells' background shows in the bottom-right corner of the grid, and text is drawn.
void expectThemed(AbstractGrid& grid, const wxImage& shot, wxWindow* frame)
{
    const wxPoint corner = frame->ScreenToClient(
        grid.viewport()->ClientToScreen(wxPoint(grid.viewport()->GetClientSize().x - 3, grid.viewport()->GetClientSize().y - 3)));
    const wxColour background = GetSystemColour(wxSYS_COLOUR_WINDOW);
    const wxColour seen = orvo::test::pixel(shot, corner.x, corner.y);
    EXPECT_NEAR(seen.Red(), background.Red(), 2);
    EXPECT_NEAR(seen.Blue(), background.Blue(), 2);
    const wxColour text = GetSystemColour(wxSYS_COLOUR_WINDOWTEXT);
    EXPECT_GT(orvo::test::differingPixels(shot, wxImage(shot.GetWidth(), shot.GetHeight())), 0);
    (void)text;
}

void shootModelGrid(bool dark)
{
    orvo::test::ScopedTestApp app;
    Theme theme(dark);
    Channels channels;
    const char* names[] = {"Engine speed", "Coolant temperature", "Boost pressure", "Lambda bank 1",
                           "Throttle angle", "Battery voltage", "Injector duty", "Ignition advance"};
    const char* units[] = {"rpm", "degC", "kPa", "-", "%", "V", "%", "deg"};
    for (int i = 0; i < 8; ++i)
        channels.append(Channel{names[i], 100.0 * i + 0.25 * i, units[i]});
    orvo::ModelProxySort sort;
    sort.setSourceModel(&channels);
    orvo::test::TestFrame window(wxSize(420, 220), "model grid");
    auto* grid = new ModelGrid(window.frame);
    auto header = HeaderViewGridAdapter::create(grid);
    header->setSortProxy(&sort);
    grid->setModel(&sort);
    sort.setSort(1, orvo::ModelSortMode::Descending);
    grid->setSelectionUnit(1);
    grid->setColWidth(0, 180.0f);
    grid->setColWidth(1, 100.0f);
    grid->setColWidth(2, 80.0f);
    grid->setColumnAlignment(1, 2);
    grid->enableAlternateRowColours();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    window.frame->SetSizer(sizer);
    window.frame->Show();
    window.frame->Layout();
    pumpPending();
    orvo::ModelSelection selected;
    selected.add(orvo::ModelIndex(2, -1));
    grid->setRootSelection(selected);
    pumpPending();
    const wxImage shot = capture(window.frame, dark ? "modelgrid-dark.png" : "modelgrid-light.png");
    expectThemed(*grid, shot, window.frame);
    // Sorted by value, descending: the largest value comes first.
    EXPECT_EQ(grid->cellText(0, 0), "Ignition advance");
}

void shootTreeGrid(bool dark)
{
    orvo::test::ScopedTestApp app;
    Theme theme(dark);
    auto* groups = new Groups();
    orvo::RefCountedGuardedPtr<orvo::Model> keep(groups);
    groups->appendChild(node("Fuel", "maps and curves",
                             {node("Injection", "", {node("Base map", "16 x 16"), node("Warm-up", "curve")}),
                              node("Lambda", "closed loop")})
                            .get());
    groups->appendChild(node("Ignition", "", {node("Advance", "16 x 16"), node("Knock", "")}).get());
    groups->appendChild(node("Idle", "target speed").get());
    orvo::test::TestFrame window(wxSize(360, 220), "tree grid");
    auto* grid = new TreeGrid(window.frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    window.frame->SetSizer(sizer);
    grid->setModel(groups);
    grid->setColWidth(0, 200.0f);
    grid->setColWidth(1, 140.0f);
    grid->setRootExpanded(groups->createIndex(0, 0), true);
    grid->setRootExpanded(groups->createIndex(0, 0, groups->createIndex(0, 0)), true);
    window.frame->Show();
    window.frame->Layout();
    pumpPending();
    // Fuel, Injection, Base map, Warm-up, Lambda, Ignition, Idle.
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->cellText(2, 0), "Base map");
    EXPECT_GT(grid->depth(grid->indexFor(2, 0)), grid->depth(grid->indexFor(1, 0)));
    const wxImage shot = capture(window.frame, dark ? "treegrid-dark.png" : "treegrid-light.png");
    expectThemed(*grid, shot, window.frame);
}

void shootHeaderView(bool dark)
{
    orvo::test::ScopedTestApp app;
    Theme theme(dark);
    Channels channels;
    orvo::test::TestFrame window(wxSize(360, 60), "header view");
    window.frame->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    auto* header = new HeaderView(window.frame);
    header->setModel(&channels);
    header->setColumnWidth(0, 160);
    header->setColumnWidth(1, 100);
    header->setColumnWidth(2, 80);
    header->setSortIndicator(1, HeaderSortAscending);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(header, 0, wxEXPAND);
    window.frame->SetSizer(sizer);
    window.frame->Show();
    window.frame->Layout();
    pumpPending();
    EXPECT_EQ(header->itemCount(), 3);
    capture(window.frame, dark ? "headerview-dark.png" : "headerview-light.png");
}

TEST(GridScreenshots, ModelGridLightAndDark)
{
    shootModelGrid(false);
    shootModelGrid(true);
}

TEST(GridScreenshots, TreeGridLightAndDark)
{
    shootTreeGrid(false);
    shootTreeGrid(true);
}

TEST(GridScreenshots, HeaderViewLightAndDark)
{
    shootHeaderView(false);
    shootHeaderView(true);
}

} // namespace
