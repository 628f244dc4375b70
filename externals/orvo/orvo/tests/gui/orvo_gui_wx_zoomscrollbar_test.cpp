#include "orvo/orvo_gui_wx_zoomscrollbar.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <utility>
#include <vector>

#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo/orvo_gui_wx_slider.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

struct Views
{
    void record(double zoom, double scroll)
    {
        seen.emplace_back(zoom, scroll);
    }
    std::vector<std::pair<double, double>> seen;
};

/// A vertical bar 20 x 200 in a shown frame.
struct BarFixture
{
    BarFixture() : window(wxSize(200, 300), "zoom")
    {
        auto* panel = new wxPanel(window.frame);
        bar = new ZoomScrollBar(panel);
        bar->SetSize(20, 20, 20, 200);
        bar->viewChanged.connect(&views, &Views::record);
        window.frame->Show();
        pumpUntil([&] { return window.frame->IsShownOnScreen(); }, std::chrono::seconds(5));
        pumpPending();
    }
    /// A screen point of the bar at a client position along it.
    wxPoint screenAt(int along) const
    {
        return bar->ClientToScreen(wxPoint(10, along));
    }
    ScopedTestApp app;
    TestFrame window;
    ZoomScrollBar* bar = nullptr;
    Views views;
};

TEST(ZoomScrollBar, ViewSettersClampAndEmitOnlyOnChange)
{
    BarFixture f;
    ZoomScrollBar& bar = *f.bar;
    EXPECT_EQ(8, bar.orientation());
    EXPECT_EQ(200, bar.trackLength());
    EXPECT_EQ(200, bar.thumb().length);
    struct Case
    {
        const char* name;
        double zoom, scroll;
        double expectedZoom, expectedScroll;
        bool emits;
    };
    const Case cases[] = {
        {"zoom 0 becomes the minimum", 0.0, 0.0, 0.0001, 0.0, true},
        {"zoom 2 becomes 1", 2.0, 0.0, 1.0, 0.0, true},
        {"the same view again", 1.0, 0.0, 1.0, 0.0, false},
        {"scroll below 0 and above 1", 0.5, -3.0, 0.5, 0.0, true},
        {"scroll above 1", 0.5, 7.0, 0.5, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.views.seen.clear();
        bar.setView(c.zoom, c.scroll);
        EXPECT_DOUBLE_EQ(c.expectedZoom, bar.zoom());
        EXPECT_DOUBLE_EQ(c.expectedScroll, bar.scroll());
        EXPECT_EQ(c.emits ? 1u : 0u, f.views.seen.size());
    }
    bar.setZoom(2.0);
    EXPECT_EQ(200, bar.thumb().length);
    bar.setZoom(0.0);
    EXPECT_EQ(bar.minimumThumbLength(), bar.thumb().length);
    // Half the view: thumb (200 - 17) * 0.5 + 17 long, offset rounded to the nearest pixel.
    bar.setView(0.5, 0.5);
    const ZoomThumb t = bar.thumb();
    EXPECT_EQ(int((200 - 17) * (0.5 - 0.0001) / (1 - 0.0001) + 17), t.length);
    EXPECT_EQ(int((200 - t.length) * 0.5 + 0.5), t.start);
}

TEST(ZoomScrollBar, TrackPressRepeatsUntilReleaseAndAFullThumbStays)
{
    BarFixture f;
    ZoomScrollBar& bar = *f.bar;
    wxUIActionSimulator sim;
    // Zoom 1: no free length, a track click changes nothing.
    sim.MouseMove(f.screenAt(100));
    pumpPending();
    bar.scrollByPixels(50);
    EXPECT_DOUBLE_EQ(0.0, bar.scroll());
    EXPECT_TRUE(f.views.seen.empty());

    bar.setView(0.25, 0.0);
    f.views.seen.clear();
    const ZoomThumb t = bar.thumb();
    sim.MouseMove(f.screenAt(t.start + t.length + 20));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    EXPECT_EQ(5, bar.step());
    ASSERT_FALSE(f.views.seen.empty());
    const double afterPress = bar.scroll();
    EXPECT_NEAR(5.0 / (200 - t.length), afterPress, 1e-12);
    ZoomScrollBarTimer* timer = ZoomScrollBarTimer::current();
    ASSERT_NE(nullptr, timer);
    EXPECT_TRUE(timer->running());
    EXPECT_EQ(1u, timer->barCount());
    // A tick scrolls once more by the bar's own step.
    timer->tick();
    EXPECT_NEAR(10.0 / (200 - t.length), bar.scroll(), 1e-12);
    sim.MouseUp();
    pumpPending();
    EXPECT_EQ(0u, timer->barCount());
    EXPECT_FALSE(timer->running());
    const double released = bar.scroll();
    timer->tick();
    EXPECT_DOUBLE_EQ(released, bar.scroll());

    // Before the thumb the step is negative.
    const ZoomThumb moved = bar.thumb();
    ASSERT_GT(moved.start, 0);
    sim.MouseMove(f.screenAt(0));
    pumpPending();
    sim.MouseDown();
    pumpPending();
    EXPECT_EQ(-5, bar.step());
    sim.MouseUp();
    pumpPending();
}

TEST(ZoomScrollBar, DestroyedBarsLeaveTheRepeatList)
{
    ScopedTestApp app;
    TestFrame window(wxSize(200, 300), "zoom");
    auto* bar = new ZoomScrollBar(window.frame);
    bar->SetSize(0, 0, 20, 200);
    bar->setView(0.5, 0.5);
    ZoomScrollBarTimer* timer = ZoomScrollBarTimer::acquire();
    timer->add(bar);
    timer->add(bar); // listed once
    EXPECT_EQ(1u, timer->barCount());
    EXPECT_TRUE(timer->running());
    delete bar;
    timer->tick();
    EXPECT_EQ(0u, timer->barCount());
    EXPECT_FALSE(timer->running());
    // After the application's exit the timer does nothing; the next press gets a new one.
    orvo::gui::wx::App::instance()->exiting.emit();
    EXPECT_FALSE(timer->running());
    ZoomScrollBarTimer* next = ZoomScrollBarTimer::acquire();
    auto* other = new ZoomScrollBar(window.frame);
    next->add(other);
    EXPECT_TRUE(next->running());
    next->remove(other);
    EXPECT_FALSE(next->running());
}

TEST(ZoomScrollBar, GripsStretchTheThumbAndTheMiddlePans)
{
    BarFixture f;
    ZoomScrollBar& bar = *f.bar;
    struct Case
    {
        const char* name;
        double scroll;
        int grab; // offset from the thumb's start, or from its end when negative
        int drag;
        bool startFixed, endFixed, lengthFixed;
        bool shortest;
    };
    const int grip = bar.gripLength();
    const Case cases[] = {
        // Presses far enough apart not to make double clicks.
        {"the middle pans", 0.25, 40, 30, false, false, true, false},
        {"the end grip stretches", 0.25, -grip / 2 - 1, 25, true, false, false, false},
        {"the start grip shrinks", 0.25, grip / 2, 20, false, true, false, false},
        {"the start grip past the end grip stops at the shortest thumb", 0.05, grip / 2, 150, false, true, false, true},
    };
    wxUIActionSimulator sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.setView(0.5, c.scroll);
        const ZoomThumb before = bar.thumb();
        const int at = c.grab < 0 ? before.start + before.length + c.grab : before.start + c.grab;
        f.views.seen.clear();
        sim.MouseMove(f.screenAt(at));
        pumpPending();
        sim.MouseDown();
        pumpPending();
        sim.MouseMove(f.screenAt(at + c.drag / 2));
        pumpPending();
        sim.MouseMove(f.screenAt(at + c.drag));
        pumpPending();
        sim.MouseUp();
        pumpPending();
        const ZoomThumb after = bar.thumb();
        EXPECT_FALSE(f.views.seen.empty());
        if (c.startFixed)
            EXPECT_NEAR(before.start, after.start, 1);
        if (c.endFixed)
            EXPECT_NEAR(before.start + before.length, after.start + after.length, 1);
        if (c.lengthFixed) {
            EXPECT_EQ(before.length, after.length);
            EXPECT_NEAR(before.start + c.drag, after.start, 1);
        }
        if (c.shortest)
            EXPECT_EQ(bar.minimumThumbLength(), after.length);
    }
}

TEST(Slider, EmitsValueAndFractionOnChange)
{
    ScopedTestApp app;
    TestFrame window(wxSize(300, 100), "slider");
    struct Seen
    {
        void value(int v)
        {
            values.push_back(v);
        }
        void fraction(double f)
        {
            fractions.push_back(f);
        }
        std::vector<int> values;
        std::vector<double> fractions;
    } seen;
    auto* slider = new Slider(window.frame, 10, 0, 40);
    slider->valueChanged.connect(&seen, &Seen::value);
    slider->setValue(10);
    EXPECT_TRUE(seen.values.empty());
    slider->setValue(20);
    EXPECT_EQ(std::vector<int>{20}, seen.values);
    slider->fractionChanged.connect(&seen, &Seen::fraction);
    slider->setValue(30);
    EXPECT_EQ(std::vector<double>{0.75}, seen.fractions);

    // A flat range reports 0, whatever room the native slider gives it.
    auto* flat = new Slider(window.frame, 5, 5, 5);
    flat->fractionChanged.connect(&seen, &Seen::fraction);
    seen.fractions.clear();
    flat->setValue(9);
    EXPECT_EQ(std::vector<double>{0.0}, seen.fractions);
}

TEST(SliderWithValueAndUnits, EditAndSliderKeepInStep)
{
    ScopedTestApp app;
    TestFrame window(wxSize(400, 100), "slider row");
    SliderWithValueAndUnits row;
    wxBoxSizer* sizer = row.create(window.frame, 20, 0, 100, L"%", 60);
    window.frame->SetSizer(sizer);
    window.frame->Show();
    window.frame->Layout();
    pumpUntil([&] { return window.frame->IsShownOnScreen(); }, std::chrono::seconds(5));
    EXPECT_EQ(20, row.edit()->value());
    EXPECT_EQ(60, row.unitsLabel()->GetMinSize().x);
    row.slider()->setValue(42);
    EXPECT_EQ(42, row.edit()->value());
    row.setValue(7);
    EXPECT_EQ(7, row.slider()->GetValue());
    EXPECT_EQ(7, row.edit()->value());

    // 500 typed with a range of 0..100: the slider goes to 100 and the edit follows it.
    wxUIActionSimulator sim;
    row.edit()->SetFocus();
    pumpUntil([&] { return wxWindow::FindFocus() == row.edit(); }, std::chrono::seconds(5));
    row.edit()->SelectAll();
    sim.Char(WXK_DELETE);
    sim.Text("500");
    sim.Char(WXK_RETURN);
    pumpPending();
    EXPECT_EQ(100, row.slider()->GetValue());
    EXPECT_EQ(100, row.edit()->value());

    // The edit goes first: the slider's later changes find no edit to write to.
    row.edit()->Destroy();
    pumpPending();
    row.slider()->setValue(3);
    EXPECT_EQ(3, row.slider()->GetValue());
}

TEST(ZoomScrollBarScreenshot, LightAndDark)
{
    orvo::test::shootLightAndDark("zoomscrollbar", wxSize(360, 240), [](wxWindow* panel, wxSizer* sizer) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const std::pair<double, double> views[] = {{1.0, 0.0}, {0.5, 0.0}, {0.3, 0.5}, {0.1, 1.0}, {0.0, 0.3}};
        for (const auto& [zoom, scroll] : views) {
            auto* bar = new ZoomScrollBar(panel);
            bar->SetMinSize(wxSize(18, 160));
            bar->setView(zoom, scroll);
            row->Add(bar, 0, wxALL, 8);
        }
        sizer->Add(row);
        SliderWithValueAndUnits slider;
        sizer->Add(slider.create(panel, 40, 0, 100, L"%", -1), 0, wxEXPAND | wxALL, 8);
    });
}

} // namespace
