#include "orvo/orvo_gui_wx_throbber.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <agg_path_storage.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <filesystem>
#include <vector>

#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_bitmapsurfaceagg.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_renderwindow.h"
#include "orvo/orvo_gui_wx_rawsurface.h"
#include "orvo/platform/clock.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_screenshot.h"

namespace {

using orvo::ColourRgba;
using orvo::RefCountedGuardedPtr;
using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

TEST(ThrobberPhase, FractionOfThePeriodThatWrapsWithTheClock)
{
    const Throbber::Phase phase(1000.0);
    struct Case
    {
        const char* name;
        std::uint32_t ms;
        double value;
    };
    const Case cases[] = {
        {"start", 0, 0.0},
        {"quarter", 250, 0.25},
        {"one period later repeats", 1250, 0.25},
        {"above 2^31 stays positive", 0x80000000u, 0.648},
        {"just before the clock wraps", 0xFFFFFFFFu, 0.295},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.value, phase.valueAt(c.ms), 1e-9);
    }
    EXPECT_NEAR(0.5, Throbber::Phase(2200.0).valueAt(1100), 1e-12);
    // Shared by every caller at the same moment: no start time of its own.
    const Throbber::Phase other(1000.0);
    const double a = phase.value();
    const double b = other.value();
    EXPECT_TRUE(a == b || b >= a || b < 0.01) << a << " " << b;
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 1.0);
}

struct Pixels
{
    Pixels(int w, int h) : width(w), height(h), bytes(std::size_t(w * h * 4), 0)
    {
        raw.topRow = bytes.data();
        raw.width = w;
        raw.height = h;
        raw.stride = w * 4;
        raw.format = RawSurface::Format::Rgba32;
        surface.attach(raw, 0, 0, w, h);
    }
    ColourRgba at(int x, int y) const
    {
        std::uint8_t p[4];
        raw.get(x, y, p);
        return ColourRgba{p[0], p[1], p[2], p[3]};
    }
    int width, height;
    std::vector<std::uint8_t> bytes;
    RawSurface raw;
    BitmapSurface surface;
};

TEST(BitmapSurfaceGradient, ConicFillFollowsTheRampAndTheTransform)
{
    // A square over the whole surface, conic about the centre: ramp entry 0 along +x of gradient
    // space, the last entry along -x.
    const ColourRgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    TwoColourRamp ramp(red, blue);
    EXPECT_EQ(255, ramp[0].r);
    EXPECT_EQ(0, ramp[0].b);
    EXPECT_EQ(1, ramp[255].r); // v = 255 steps k = 254 of 255
    EXPECT_EQ(TwoColourRamp::lerp(0, 255, 128), 128);
    EXPECT_EQ(TwoColourRamp::lerp(255, 0, 128), 127);

    struct Case
    {
        const char* name;
        double rotation;
        double d1, d2;
        int rightRed; // red at the right middle
        int leftRed;
    };
    const Case cases[] = {
        {"plain", 0.0, 0.0, 16.0, 255, 2},
        {"turned by half a turn", 0.5, 0.0, 16.0, 2, 255},
        {"d1 = d2 divides by 1 and gives entry 0", 0.0, 16.0, 16.0, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels px(32, 32);
        agg::path_storage square;
        square.move_to(0, 0);
        square.line_to(32, 0);
        square.line_to(32, 32);
        square.line_to(0, 32);
        square.close_polygon();
        agg::trans_affine transform = agg::trans_affine_translation(-16, -16);
        transform *= agg::trans_affine_rotation(2.0 * 3.14159265358979323846 * c.rotation);
        agg::span_interpolator_linear<> interpolator(transform);
        agg::gradient_conic shape;
        px.surface.fillGradient(square, shape, ramp, c.d1, c.d2, interpolator);
        EXPECT_NEAR(c.rightRed, px.at(31, 16).red, 12);
        EXPECT_NEAR(c.leftRed, px.at(0, 16).red, 12);
        // Symmetric above and below the axis.
        EXPECT_EQ(px.at(20, 8).red, px.at(20, 23).red);
    }

    // A path wholly outside the surface changes nothing.
    Pixels px(16, 16);
    agg::path_storage away;
    away.move_to(100, 100);
    away.line_to(140, 100);
    away.line_to(140, 140);
    away.close_polygon();
    agg::trans_affine none;
    agg::span_interpolator_linear<> interpolator(none);
    agg::gradient_conic shape;
    px.surface.fillGradient(away, shape, ramp, 0.0, 8.0, interpolator);
    px.surface.fillPath(away, red);
    EXPECT_EQ(std::vector<std::uint8_t>(16 * 16 * 4, 0), px.bytes);
}

TEST(Throbber, RingIsOpaqueAtItsHeadAndTurnsWithThePhase)
{
    Pixels px(48, 48);
    px.surface.clear(ColourRgba{255, 255, 255, 255});
    Throbber::drawRing(px.surface, 48, 48, ColourRgba{0, 0, 0, 255}, 0.0);
    // Line width 4.8, radius 21.6: the ring passes through (45, 24) and (2, 24).
    EXPECT_LT(px.at(45, 24).red, 40);  // the head, along +x
    EXPECT_GT(px.at(2, 24).red, 215);  // the tail has faded away
    EXPECT_EQ(255, px.at(24, 24).red); // the centre stays clear
    Pixels turned(48, 48);
    turned.surface.clear(ColourRgba{255, 255, 255, 255});
    Throbber::drawRing(turned.surface, 48, 48, ColourRgba{0, 0, 0, 255}, 0.5);
    EXPECT_LT(turned.at(2, 24).red, 40);
    EXPECT_GT(turned.at(45, 24).red, 215);
}

TEST(Throbber, AnimatesOnlyWhileShown)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "throbber");
    auto* throbber = new Throbber(frame);
    throbber->setRunning(true);
    frame->Show();
    pumpPending();
    EXPECT_TRUE(throbber->animating());
    throbber->Hide();
    pumpPending();
    EXPECT_FALSE(throbber->animating());
    throbber->Show();
    pumpPending();
    EXPECT_TRUE(throbber->animating());
    frame->Destroy();
    pumpPending();
}

TEST(Throbber, ArcChasesItsEndsRoundTheCircle)
{
    // At time 0 the arc runs from angle 0 over (1 - cos 0.7 pi) pi, about 286 degrees, with
    // y growing downwards: through the right and the bottom, not the upper right.
    Pixels px(48, 48);
    px.surface.clear(ColourRgba{255, 255, 255, 255});
    Throbber::drawArc(px.surface, 48, 48, ColourRgba{0, 0, 0, 255}, 0);
    EXPECT_LT(px.at(45, 24).red, 60);  // angle 0
    EXPECT_LT(px.at(24, 45).red, 60);  // a quarter turn on
    EXPECT_GT(px.at(40, 10).red, 200); // angle 5.6 rad lies past the end
    EXPECT_EQ(255, px.at(24, 24).red);
    // 500 ms later the eased ends have moved and the whole has turned.
    Pixels later(48, 48);
    later.surface.clear(ColourRgba{255, 255, 255, 255});
    Throbber::drawArc(later.surface, 48, 48, ColourRgba{0, 0, 0, 255}, 500);
    EXPECT_NE(px.bytes, later.bytes);
    // Too small for a radius: nothing.
    Pixels tiny(1, 1);
    tiny.surface.clear(ColourRgba{255, 255, 255, 255});
    Throbber::drawArc(tiny.surface, 1, 1, ColourRgba{0, 0, 0, 255}, 0);
    EXPECT_EQ(255, tiny.at(0, 0).red);
}

TEST(Throbber, RunningConnectsOnceAndRedrawsAtMostEvery250msUntilIdle)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "throbber");
    auto* throbber = new Throbber(frame);
    frame->Show();
    const RefCountedGuardedPtr<AnimTimer> timer = AnimTimer::acquireFast();
    ASSERT_TRUE(timer);
    const std::size_t before = timer->tick.impl()->nodeCount();
    throbber->setRunning(true);
    throbber->setRunning(true);
    EXPECT_TRUE(throbber->running());
    EXPECT_EQ(before + 1, timer->tick.impl()->nodeCount());
    EXPECT_FALSE(throbber->redrawsEveryTick());

    const std::uint32_t base = orvo::platform::tickCountMs() + 1000;
    struct Step
    {
        std::uint32_t now;
        bool redraws;
    };
    const Step steps[] = {
        {base, true},          {base + 100, false}, {base + 249, false},
        {base + 250, true},    {0xFFFFFF00u, true}, // far from the last: redraws
        {0x00000040u, true},   // 320 ms on across the wrap of the clock
        {0x00000050u, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(s.redraws, throbber->tickAt(s.now));
    }
    // Once the application has been idle every tick redraws.
    wxIdleEvent idle;
    throbber->ProcessWindowEvent(idle);
    EXPECT_TRUE(throbber->redrawsEveryTick());
    EXPECT_TRUE(throbber->tickAt(0x00000051u));
    throbber->setRunning(false);
    EXPECT_FALSE(throbber->animating());
    EXPECT_FALSE(throbber->tickAt(0x00001000u));
    frame->Destroy();
    pumpPending();
}

TEST(Throbber, FinishStopsForGoodAndRedrawsOnce)
{
    ScopedTestApp app;
    // Not shown: nothing paints, so the canvas stays dirty until the test renders it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "throbber");
    auto* throbber = new Throbber(frame);
    throbber->setRunning(true);
    frame->Show();
    pumpPending();
    ASSERT_TRUE(throbber->animating());
    frame->Hide();
    pumpPending();
    throbber->canvas().renderBase();
    ASSERT_FALSE(throbber->canvas().isDirty());

    throbber->finish();
    EXPECT_TRUE(throbber->finished());
    EXPECT_FALSE(throbber->running());
    EXPECT_FALSE(throbber->animating());
    EXPECT_TRUE(throbber->canvas().isDirty());
    EXPECT_FALSE(throbber->tickAt(orvo::platform::tickCountMs() + 1000));

    throbber->canvas().renderBase();
    throbber->finish();
    EXPECT_FALSE(throbber->canvas().isDirty());
    // Stopping is not finishing; starting again leaves the finished state.
    throbber->setRunning(true);
    EXPECT_FALSE(throbber->finished());
    throbber->setRunning(false);
    EXPECT_FALSE(throbber->finished());
    frame->Destroy();
    pumpPending();
}

TEST(Throbber, ArcColourContrastsWithTheBackgroundUnlessGiven)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "throbber");
    auto* throbber = new Throbber(frame);
    struct Case
    {
        const char* name;
        ColourRgba background;
        int grey;
    };
    const Case cases[] = {
        {"light background: half-way to black", ColourRgba{255, 255, 255, 255}, 127},
        {"dark background: half-way to white", ColourRgba{0x2B, 0x2B, 0x2B, 255}, 149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        throbber->setBackground(SmartColour(c.background));
        EXPECT_NEAR(c.grey, throbber->arcColour().red, 1);
        EXPECT_EQ(throbber->arcColour().red, throbber->arcColour().blue);
    }
    throbber->SetForegroundColour(wxColour(10, 200, 30));
    EXPECT_EQ((ColourRgba{10, 200, 30, 255}), throbber->arcColour());
    EXPECT_TRUE(throbber->ownsBackground());
    frame->Destroy();
    pumpPending();
}

void throbberShoot(bool dark)
{
    ScopedTestApp app;
    App::setThemeMode(dark ? 1 : 0);
    if (dark) {
        SetSystemColourOverride(wxSYS_COLOUR_BTNFACE, ColourRgba{0x2B, 0x2B, 0x2B, 255});
        SetSystemColourOverride(wxSYS_COLOUR_HIGHLIGHT, ColourRgba{0x3D, 0x8E, 0xE0, 255});
    }
    SystemColourGroup().onSystemColoursChanged();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Throbber");
    auto* root = new Panel(frame, wxBORDER_NONE);
    root->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (int side : {16, 24, 32, 48, 64}) {
        auto* t = new Throbber(root);
        t->setSize(side);
        t->setRunning(true);
        row->Add(t, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
    }
    root->SetSizer(row);
    frame->SetClientSize(row->CalcMin());
    frame->Show();
    pumpPending();
    root->Layout();
    wxBitmap shot;
    RenderWindowToBitmap(root, shot, 24);
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(orvo::test::writeScreenshot(shot.ConvertToImage(), dark ? "throbber_dark" : "throbber_light"));
    frame->Destroy();
    pumpPending();
    for (int index : {int(wxSYS_COLOUR_BTNFACE), int(wxSYS_COLOUR_HIGHLIGHT)})
        SetSystemColourOverride(index, ColourRgba{0, 0, 0, 0});
    SystemColourGroup().onSystemColoursChanged();
    App::setThemeMode(0);
}

TEST(ThrobberScreenshot, LightAndDark)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    throbberShoot(false);
    throbberShoot(true);
}

} // namespace
