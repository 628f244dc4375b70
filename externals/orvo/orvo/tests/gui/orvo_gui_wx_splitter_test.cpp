#include "orvo/orvo_gui_wx_splitter.h"

#include <gtest/gtest.h>

#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <filesystem>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_renderwindow.h"
#include "orvo/orvo_gui_wx_splitterlayout.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"
#include "orvo/orvo_gui_wx_throbber.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_variant.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_screenshot.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

// A frame whose client area is one splitter of two plain panels.
struct SplitterFrame
{
    explicit SplitterFrame(bool sideBySide, wxSize client = wxSize(405, 305))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "splitter");
        splitter = new Splitter(frame);
        a = new wxPanel(frame);
        b = new wxPanel(frame);
        splitter->split(a, b, sideBySide);
        splitter->stateChanged.connect([this] { ++stateChanges; });
        frame->SetClientSize(client);
        frame->Show();
        pumpPending();
    }
    ~SplitterFrame()
    {
        frame->Destroy();
        pumpPending();
    }
    void resize(wxSize client)
    {
        frame->SetClientSize(client);
        pumpUntil([&] { return splitter->GetClientSize() == client; });
        pumpPending();
    }
    wxFrame* frame;
    Splitter* splitter;
    wxPanel* a;
    wxPanel* b;
    int stateChanges = 0;
};

TEST(Splitter, StoredStatesDecideHowAGrowingWindowIsShared)
{
    ScopedTestApp app;
    const int gap = DefaultMargin();
    struct Case
    {
        const char* name;
        const wchar_t* state;
        int width1Small, width1Large; // pane1's width at client widths 405 and 805 (plus the gap)
    };
    const Case cases[] = {
        {"no state: halves", L"", 200, 400},
        {"free pair ignored", L"-1,-1", 200, 400},
        {"first kept", L"300,-1", 300, 300},
        {"second kept", L"-1,200", 200, 600},
        {"ratio 1 : 3", L"100,300", 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitterFrame f(true, wxSize(400 + gap, 300));
        auto setting = f.splitter->stateSetting(L"view/split");
        setting->set(orvo::Variant(String(c.state)));
        EXPECT_EQ(c.width1Small, f.a->GetSize().x);
        EXPECT_EQ(400 + gap, f.b->GetPosition().x + f.b->GetSize().x);
        f.resize(wxSize(800 + gap, 300));
        EXPECT_EQ(c.width1Large, f.a->GetSize().x);
        EXPECT_EQ(c.width1Large + gap, f.b->GetPosition().x);
        EXPECT_EQ(800 - c.width1Large, f.b->GetSize().x);
        EXPECT_EQ(f.a->GetSize().x, f.splitter->sash()->GetPosition().x);
        orvo::Variant stored;
        setting->get(stored);
        EXPECT_EQ(String(*c.state && String(c.state) != L"-1,-1" ? c.state : L"-1,-1"), stored.toString());
    }
}

TEST(Splitter, MaximizingHidingAndSingleOrSmallPanes)
{
    ScopedTestApp app;
    SplitterFrame f(false, wxSize(300, 205));
    EXPECT_TRUE(f.splitter->isSplit());
    EXPECT_TRUE(f.splitter->sash()->IsShown());

    wxPanel stranger(f.frame);
    f.splitter->maximizePane(f.b);
    f.splitter->maximizePane(&stranger); // not a pane: the maximized pane stays
    EXPECT_EQ(f.b, f.splitter->maximized());
    EXPECT_FALSE(f.a->IsShown());
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(wxSize(300, 205), f.b->GetSize());
    f.splitter->restorePanes();
    EXPECT_TRUE(f.a->IsShown());
    EXPECT_TRUE(f.splitter->sash()->IsShown());
    f.splitter->hidePane(f.a);
    EXPECT_EQ(f.b, f.splitter->maximized());
    EXPECT_FALSE(f.splitter->isSplit());
    f.splitter->restorePanes();

    // Too small for both minimums plus the gap: each pane gets its minimum.
    f.a->SetMinSize(wxSize(-1, 150));
    f.b->SetMinSize(wxSize(-1, 120));
    f.splitter->setSashPosition(-1, -1);
    EXPECT_EQ(150, f.a->GetSize().y);
    EXPECT_EQ(120, f.b->GetSize().y);
    EXPECT_EQ(150 + 120 + f.splitter->gap(), f.splitter->GetMinSize().y);

    // Splitting with one pane hides the sash and gives the other everything.
    f.splitter->split(nullptr, f.b, false);
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(wxSize(300, 205), f.b->GetSize());
}

TEST(Splitter, DraggingTheSashWithTheMouse)
{
    ScopedTestApp app;
    SplitterFrame f(true, wxSize(400 + DefaultMargin(), 200));
    f.frame->Raise();
    pumpPending();
    ASSERT_EQ(200, f.a->GetSize().x);
    SplitterSash* sash = f.splitter->sash();
    const wxPoint start = sash->ClientToScreen(wxPoint(sash->GetSize().x / 2, 100));

    wxUIActionSimulator sim;
    bool hintSeen = false;
    sash->positionChanged.connect([&](int&) { hintSeen = hintSeen || sash->hint() != nullptr; });
    const auto drag = [&](wxPoint from, int dx) {
        sim.MouseMove(from);
        pumpPending();
        sim.MouseDown();
        pumpUntil([&] { return sash->dragging(); }, std::chrono::seconds(5));
        sim.MouseMove(from + wxPoint(dx, 0));
        pumpUntil([&] { return sash->position() != f.a->GetSize().x; }, std::chrono::seconds(5));
        hintSeen = hintSeen || sash->hint() != nullptr;
        sim.MouseUp();
        pumpUntil([&] { return !sash->dragging(); }, std::chrono::seconds(5));
        pumpPending();
    };
    drag(start, 60);
    if (!sash->dragging() && f.splitter->sashPosition() == std::pair(-1, -1))
        GTEST_SKIP() << "the display does not deliver synthetic pointer events";
    // Halves become proportional, and the panes move when the drag ends.
    EXPECT_EQ(std::pair(260, 140), f.splitter->sashPosition());
    EXPECT_EQ(260, f.a->GetSize().x);
    EXPECT_TRUE(hintSeen);
    EXPECT_EQ(nullptr, sash->hint());
    EXPECT_GE(f.stateChanges, 1);

    // Far beyond the end: the second pane keeps its minimum.
    drag(sash->ClientToScreen(wxPoint(2, 100)), 400);
    EXPECT_EQ(400 - f.splitter->minimumPaneSize(), f.a->GetSize().x);
}

TEST(SplitterLayout, SplitsTwoItemsInsideItsHolder)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    auto* holder = new wxPanel(frame);
    auto* layout = new SplitterLayout(holder);
    auto* a = new wxPanel(holder);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    auto* b = new wxPanel(holder);
    inner->Add(b, 1, wxEXPAND);
    layout->split(a, inner, false);
    holder->SetSizer(layout);
    const int gap = DefaultMargin();
    frame->SetClientSize(300, 200 + gap);
    frame->Show();
    pumpPending();
    holder->Layout();
    EXPECT_EQ(100, a->GetSize().y);
    EXPECT_EQ(100 + gap, b->GetPosition().y);
    EXPECT_EQ(100, b->GetSize().y);
    layout->applyStateText(L"-1,40");
    EXPECT_EQ(160, a->GetSize().y);
    EXPECT_EQ(40, b->GetSize().y);
    EXPECT_EQ(String(L"-1,40"), layout->stateText());
    int position = 500;
    layout->onSashDragged(position);
    EXPECT_EQ(200 - 24, position);
    EXPECT_EQ(std::pair(-1, 24), layout->sashPosition());
    frame->Destroy();
    pumpPending();
}

// The look of a pane: swatches of a few predefined gradients.
struct Swatches : Panel
{
    explicit Swatches(wxWindow* parent) : Panel(parent, wxBORDER_NONE)
    {
        setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
        setForeground(SmartColour(wxSYS_COLOUR_WINDOWTEXT));
        setPaintHandler(&paint, this);
    }
    static void paint(void* self, wxDC& dc)
    {
        auto* panel = static_cast<Swatches*>(self);
        dc.Clear();
        GradientGroups& groups = GradientGroups::instance();
        GradientGroup* predefined = groups.at(groups.indexOf(L"Predefined"));
        dc.SetTextForeground(panel->foreground().toWxColour());
        int y = 6;
        for (const wchar_t* name : {L"Sunset", L"HueShift", L"Temperature", L"BuRd", L"Iridescent", L"Margin"}) {
            dc.DrawText(name, 6, y);
            predefined->at(predefined->indexOf(name))
                ->gradient()
                .drawSwatch(dc, wxRect(90, y, panel->GetClientSize().x - 96, 16), GetSystemColour(wxSYS_COLOUR_BTNSHADOW));
            y += 24;
        }
    }
};

void shoot(bool dark)
{
    ScopedTestApp app;
    App::setThemeMode(dark ? 1 : 0);
    const std::pair<int, orvo::ColourRgba> darkColours[] = {
        {wxSYS_COLOUR_BTNFACE, {0x2B, 0x2B, 0x2B, 255}},  {wxSYS_COLOUR_WINDOW, {0x1E, 0x1E, 0x1E, 255}},
        {wxSYS_COLOUR_WINDOWTEXT, {0xE8, 0xE8, 0xE8, 255}}, {wxSYS_COLOUR_BTNSHADOW, {0x60, 0x60, 0x60, 255}},
        {wxSYS_COLOUR_HIGHLIGHT, {0x3D, 0x8E, 0xE0, 255}},
    };
    if (dark)
        for (auto [index, colour] : darkColours)
            SetSystemColourOverride(index, colour);
    SystemColourGroup().onSystemColoursChanged();
    RegisterPredefinedGradients();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Splitter");
    auto* root = new Panel(frame, wxBORDER_NONE);
    root->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    auto* splitter = new Splitter(root);
    splitter->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    splitter->showSashLine();
    auto* swatches = new Swatches(splitter);
    auto* right = new Panel(splitter, wxBORDER_NONE);
    right->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    auto* throbbers = new wxBoxSizer(wxHORIZONTAL);
    for (int side : {16, 24, 32, 48}) {
        auto* t = new Throbber(right);
        t->setSize(side);
        t->setRunning(true);
        throbbers->Add(t, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    }
    right->SetSizer(throbbers);
    splitter->split(swatches, right, true);
    splitter->applyStateText(L"300,-1");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 4);
    root->SetSizer(sizer);
    frame->SetClientSize(560, 160);
    frame->Show();
    pumpPending();
    root->Layout();
    right->Layout();
    pumpPending();

    wxBitmap shot;
    RenderWindowToBitmap(root, shot, 24);
    ASSERT_TRUE(shot.IsOk());
    const wxImage image = shot.ConvertToImage();
    EXPECT_TRUE(orvo::test::writeScreenshot(image, dark ? "splitter_dark" : "splitter_light"));
    // The first swatch shows Sunset's first colour at its left end, in both themes.
    const wxPoint swatch = swatches->GetPosition() + splitter->GetPosition() + wxPoint(92, 14);
    EXPECT_EQ(0x36, image.GetRed(swatch.x, swatch.y));
    const wxColour face = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(face.Red(), image.GetRed(1, 1));

    frame->Destroy();
    pumpPending();
    if (dark)
        for (auto [index, colour] : darkColours)
            SetSystemColourOverride(index, orvo::ColourRgba{0, 0, 0, 0});
    SystemColourGroup().onSystemColoursChanged();
    App::setThemeMode(0);
}

TEST(SplitterScreenshot, LightAndDarkWithGradientSwatchesAndThrobbers)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    shoot(false);
    shoot(true);
}

} // namespace
