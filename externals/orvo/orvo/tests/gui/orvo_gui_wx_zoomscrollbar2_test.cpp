#include "orvo/orvo_gui_wx_zoomscrollbar2.h"

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdint>
#include <tuple>
#include <vector>

#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

using View = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

struct Seen
{
    void view(std::int64_t p, std::int64_t l, std::int64_t t)
    {
        views.emplace_back(p, l, t);
    }
    void part(std::int64_t p, std::int64_t l, std::int64_t t)
    {
        parts.emplace_back(p, l, t);
    }
    std::vector<View> views, parts;
};

/// A horizontal bar 217 x 16 in a shown frame: 200 pixels of travel for the thumb.
struct Bar2Fixture
{
    Bar2Fixture() : window(wxSize(300, 120), "zoom2")
    {
        auto* panel = new wxPanel(window.frame);
        bar = new ZoomScrollBar2(panel);
        bar->SetSize(20, 20, 217, 16);
        bar->viewChanged.connect(&seen, &Seen::view);
        window.frame->Show();
        pumpUntil([&] { return window.frame->IsShownOnScreen(); }, std::chrono::seconds(5));
        pumpPending();
    }
    wxPoint screenAt(int along) const
    {
        return bar->ClientToScreen(wxPoint(along, 8));
    }
    /// Presses at a point along the bar, moves by d and lets go.
    void drag(int along, int d)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screenAt(along));
        pumpPending();
        sim.MouseDown();
        pumpPending();
        sim.MouseMove(screenAt(along + d / 2));
        pumpPending();
        sim.MouseMove(screenAt(along + d));
        pumpPending();
        sim.MouseUp();
        pumpPending();
        // Far away, so the next press is no double click.
        sim.MouseMove(bar->ClientToScreen(wxPoint(along, 80)));
        pumpPending();
    }
    ScopedTestApp app;
    TestFrame window;
    ZoomScrollBar2* bar = nullptr;
    Seen seen;
};

TEST(ZoomScrollBar2, ViewsLimitsAndFractions)
{
    Bar2Fixture f;
    ZoomScrollBar2& bar = *f.bar;
    EXPECT_EQ(4, bar.orientation());
    EXPECT_EQ(217, bar.trackLength());
    // One item at first, all of it in view.
    EXPECT_EQ(View(0, 1, 1), View(bar.position(), bar.length(), bar.total()));
    EXPECT_EQ(217, bar.thumb().length);
    // Total 0: the thumb fills the track and everything is visible.
    EXPECT_TRUE(bar.setView(0, 0, 0));
    EXPECT_DOUBLE_EQ(1.0, bar.visibleFraction());
    EXPECT_EQ(217, bar.thumb().length);
    EXPECT_EQ(0, bar.thumb().start);

    struct Case
    {
        const char* name;
        std::int64_t position, length, total;
        bool changed;
        View stored;
    };
    const Case cases[] = {
        {"a new view", 100, 250, 1000, true, {100, 250, 1000}},
        {"the stored view again", 100, 250, 1000, false, {100, 250, 1000}},
        {"the same view with another total", 100, 250, 2000, true, {100, 250, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.seen.views.clear();
        EXPECT_EQ(c.changed, bar.setView(c.position, c.length, c.total));
        EXPECT_EQ(c.stored, View(bar.position(), bar.length(), bar.total()));
        EXPECT_EQ(c.changed ? 1u : 0u, f.seen.views.size());
    }
    bar.setView(375, 250, 1000);
    EXPECT_DOUBLE_EQ(0.25, bar.visibleFraction());
    EXPECT_DOUBLE_EQ(0.5, bar.positionFraction());
    EXPECT_EQ(375 * 200 / 1000, bar.thumb().start);
    EXPECT_EQ(17 + 250 * 200 / 1000, bar.thumb().length);
    EXPECT_TRUE(bar.setPosition(0));
    EXPECT_FALSE(bar.setPosition(0));

    // Length limits apply to every view; the maximum wins over the minimum.
    bar.setMinimumLength(10);
    bar.setMaximumLength(100);
    bar.setView(0, 3, 1000);
    EXPECT_EQ(10, bar.length());
    bar.setView(0, 500, 1000);
    EXPECT_EQ(100, bar.length());

    // Pixels scroll by whole items over the client width, clamped to the free range.
    bar.setMinimumLength(-1);
    bar.setMaximumLength(-1);
    bar.setView(0, 100, 1000);
    bar.scrollByPixels(31);
    EXPECT_EQ(31 * 900 / 217, bar.position());
    bar.scrollByPixels(10000);
    EXPECT_EQ(900, bar.position());
    bar.scrollByPixels(-10000);
    EXPECT_EQ(0, bar.position());
}

TEST(ZoomScrollBar2, GripDragsKeepLimitsAndSignalTheirPart)
{
    Bar2Fixture f;
    ZoomScrollBar2& bar = *f.bar;
    bar.moved.connect(&f.seen, &Seen::part);
    bar.startResized.connect(&f.seen, &Seen::part);
    bar.endResized.connect(&f.seen, &Seen::part);

    // The end grip dragged far right stops at the maximum length.
    bar.setMaximumLength(1000);
    bar.setView(0, 500, 10000);
    ZoomThumb t = bar.thumb();
    f.seen.parts.clear();
    f.drag(t.start + t.length - 2, 150);
    EXPECT_EQ(1000, bar.length());
    EXPECT_EQ(0, bar.position());
    ASSERT_FALSE(f.seen.parts.empty());
    EXPECT_EQ(View(0, 1000, 10000), f.seen.parts.back());
    EXPECT_EQ(f.seen.parts.back(), f.seen.views.back());

    // The start grip dragged to the right end leaves one item visible.
    bar.setMaximumLength(-1);
    bar.setView(5000, 500, 10000);
    t = bar.thumb();
    f.drag(t.start + 2, 216 - t.start);
    EXPECT_EQ(1, bar.length());
    EXPECT_EQ(5499, bar.position());

    // The middle pans by whole items and keeps the length.
    bar.setView(3000, 2000, 10000);
    t = bar.thumb();
    f.drag(t.start + t.length / 2, 20);
    EXPECT_EQ(2000, bar.length());
    EXPECT_NEAR(3000 + 20 * 10000 / 200, bar.position(), 10000 / 200);
}

TEST(ZoomScrollBar2, TrackPressesRepeatUntilRelease)
{
    Bar2Fixture f;
    ZoomScrollBar2& bar = *f.bar;
    wxUIActionSimulator sim;
    // Everything visible: a click beside the thumb cannot move it (the thumb is the track).
    bar.setView(0, 1000, 1000);
    f.seen.views.clear();
    bar.scrollByPixels(5);
    EXPECT_EQ(0, bar.position());
    EXPECT_TRUE(f.seen.views.empty());

    bar.setView(0, 100, 100000);
    const ZoomThumb t = bar.thumb();
    sim.MouseMove(f.screenAt(t.start + t.length + 50));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    EXPECT_TRUE(bar.repeating());
    const std::int64_t pressed = bar.position();
    EXPECT_EQ(5 * (100000 - 100) / 217, pressed);
    // The repeat moves on by itself within a bounded wait.
    EXPECT_TRUE(pumpUntil([&] { return bar.position() > pressed; }, std::chrono::seconds(10)));
    sim.MouseUp();
    pumpPending();
    EXPECT_FALSE(bar.repeating());
}

TEST(ZoomScrollBar2Screenshot, LightAndDark)
{
    orvo::test::shootLightAndDark("zoomscrollbar2", wxSize(360, 200), [](wxWindow* panel, wxSizer* sizer) {
        const View views[] = {{0, 0, 0}, {0, 500, 1000}, {400, 100, 1000}, {999000, 1000, 1000000}};
        for (const auto& [position, length, total] : views) {
            auto* bar = new ZoomScrollBar2(panel);
            bar->SetMinSize(wxSize(320, 18));
            bar->setView(position, length, total);
            sizer->Add(bar, 0, wxEXPAND | wxALL, 8);
        }
        auto* plain = new ZoomScrollBar2(panel);
        plain->setGripsEnabled(false);
        plain->setCrossMargin(1);
        plain->setView(200, 300, 1000);
        sizer->Add(plain, 0, wxEXPAND | wxALL, 8);
    });
}

} // namespace
