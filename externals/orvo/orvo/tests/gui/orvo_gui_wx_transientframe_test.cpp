#include "orvo/orvo_gui_wx_transientframe.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>

#include "orvo/orvo_gui_wx_dropshadow.h"
#include "orvo/orvo_gui_wx_shadowdecoratorframe.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kFrameBound = std::chrono::seconds(5);

TEST(DropShadow, NinePartsLieAroundTheRectangleAndAZeroSizeDrawsNothing)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        int size;
    };
    for (const Case c : {Case{"16 pixels", 16}, Case{"4 pixels", 4}, Case{"none", 0}})
    {
        SCOPED_TRACE(c.name);
        DropShadow shadow(c.size, 1.0);
        const wxRect r(60, 50, 100, 80);
        wxBitmap target = orvo::test::canvas(wxSize(240, 200), *wxWHITE);
        {
            wxMemoryDC dc(target);
            shadow.draw(dc, r);
        }
        const wxImage image = target.ConvertToImage();
        auto shade = [&](int x, int y) { return 255 - image.GetRed(x, y); };
        if (c.size == 0)
        {
            EXPECT_FALSE(shadow.bitmap().IsOk());
            EXPECT_EQ(0, shade(r.x - 1, r.y + 40));
            continue;
        }
        EXPECT_EQ(wxSize(4 * c.size, 4 * c.size), shadow.bitmap().GetSize());
        const int s = c.size;
        // Nothing left of x - s or right of x + w + s - 2; darker towards the rectangle.
        EXPECT_EQ(0, shade(r.x - s - 1, r.y + r.height / 2));
        EXPECT_EQ(0, shade(r.x + r.width + s - 1, r.y + r.height / 2));
        EXPECT_EQ(0, shade(r.x + r.width / 2, r.y - s - 1));
        EXPECT_GT(shade(r.x - 1, r.y + r.height / 2), shade(r.x - s + 1, r.y + r.height / 2));
        EXPECT_GT(shade(r.x + r.width / 2, r.y + r.height), 0);
        // Built once: the same picture serves every later draw.
        const wxBitmap first = shadow.bitmap();
        EXPECT_TRUE(first.IsSameAs(shadow.bitmap()));
        shadow.invalidate();
        EXPECT_FALSE(first.IsSameAs(shadow.bitmap()));
    }
}

TEST(ShadowDecoratorFrame, FollowsItsOwnersRectangleAndVisibility)
{
    ScopedTestApp app;
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(300, 200), wxBORDER_NONE);
    owner->Show();
    pumpPending();
    ASSERT_EQ(wxRect(100, 100, 300, 200), owner->GetScreenRect());
    auto* shadow = new ShadowDecoratorFrame(owner, ShadowPainter(16, 1.0));
    EXPECT_EQ(wxRect(84, 84, 332, 232), shadow->GetRect());
    EXPECT_EQ(wxRect(16, 16, 300, 200), shadow->hole());
    EXPECT_EQ(0.5, shadow->opacity());
    pumpPending();
    EXPECT_TRUE(shadow->shownState());
    // The picture is transparent in the hole and shaded around it.
    const wxImage picture = shadow->picture().ConvertToImage();
    ASSERT_TRUE(picture.HasAlpha());
    EXPECT_EQ(0, picture.GetAlpha(2, 2));
    EXPECT_GT(picture.GetAlpha(14, 100), 0);

    owner->Move(200, 150);
    pumpUntil([&] { return shadow->ownerRect().x == 200; }, kFrameBound);
    EXPECT_EQ(wxPoint(184, 134), shadow->GetPosition());
    owner->Hide();
    pumpUntil([&] { return !shadow->shownState(); }, kFrameBound);
    EXPECT_FALSE(shadow->shownState());
    owner->Show();
    pumpUntil([&] { return shadow->shownState(); }, kFrameBound);
    EXPECT_TRUE(shadow->shownState());
    if (!shadow->canAppear())
    {
        EXPECT_FALSE(shadow->IsShown()); // no compositor: the shadow never appears
    }
    owner->Destroy();
    pumpPending();
}

// A main frame with a focused text field and a floating window over it.
struct FloatingFixture
{
    FloatingFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(500, 400));
        text = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 30));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        pumpPending();
        sim.MouseMove(frame->ClientToScreen(wxPoint(300, 300)));
        pumpPending();
        text->SetFocus();
        pumpUntil([&] { return wxWindow::FindFocus() == text; }, kFrameBound);
        text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            ++textKeys;
            e.Skip();
        });
        // The frame's only child fills it: clicks below the popup land on the field.
        text->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            ++frameClicks;
            e.Skip();
        });
        App::instance()->focusChanged.connect([this](wxWindow*, wxWindow* got) { focusedSince.push_back(got); });
    }
    ~FloatingFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    void press(int key)
    {
        sim.Char(key);
        pumpPending();
    }
    wxFrame* frame;
    wxTextCtrl* text;
    wxUIActionSimulator sim;
    int textKeys = 0;
    int frameClicks = 0;
    std::vector<wxWindow*> focusedSince;
};

TEST(TransientFrame, ClosesOnOutsideClickEscapeAndDeactivationWithoutTakingTheFocus)
{
    ScopedTestApp app;
    FloatingFixture f;
    auto* popup = new TransientFrame(f.frame, wxBORDER_SIMPLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
    popup->SetSize(f.frame->ClientToScreen(wxPoint(250, 20)).x, f.frame->ClientToScreen(wxPoint(250, 20)).y, 150, 100);
    int closings = 0;
    popup->closing.connect([&](TransientFrame* t) {
        EXPECT_EQ(popup, t);
        ++closings;
    });

    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool keyReachesText;
        bool clickReachesFrame;
    };
    const Step steps[] = {
        {"a click outside closes and still reaches the window below", [&] {
             f.sim.MouseMove(f.frame->ClientToScreen(wxPoint(100, 300)));
             pumpPending();
             f.sim.MouseClick();
             pumpPending();
         }, false, true},
        {"Escape closes and is consumed", [&] { f.press(WXK_ESCAPE); }, false, false},
        {"deactivating the application closes", [&] {
             wxActivateEvent deactivate(wxEVT_ACTIVATE_APP, false);
             wxTheApp->ProcessEvent(deactivate);
         }, false, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        popup->Show(true);
        pumpPending();
        ASSERT_TRUE(popup->hooked());
        // Shown without taking the focus from the main frame's field.
        EXPECT_EQ(f.text, wxWindow::FindFocus());
        EXPECT_EQ(f.text, App::instance()->focusWindow());
        f.focusedSince.clear();
        const int keys = f.textKeys, clicks = f.frameClicks, before = closings;
        step.act();
        ASSERT_TRUE(pumpUntil([&] { return !popup->IsShown(); }, kFrameBound));
        EXPECT_EQ(before + 1, closings);
        EXPECT_FALSE(popup->hooked());
        EXPECT_EQ(step.keyReachesText, f.textKeys > keys);
        EXPECT_EQ(step.clickReachesFrame, f.frameClicks > clicks);
        for (wxWindow* got : f.focusedSince)
            EXPECT_FALSE(orvo::gui::wx::IsDescendantOf(got, popup));
    }
    // Other keys pass on to the focused field; a destroy-on-close frame goes away.
    popup->Show(true);
    pumpPending();
    const int keys = f.textKeys;
    f.press('a');
    EXPECT_GT(f.textKeys, keys);
    EXPECT_TRUE(popup->IsShown());
    popup->setDestroyOnClose();
    orvo::GuardedPtr<TransientFrame> guard(popup);
    popup->close();
    ASSERT_TRUE(pumpUntil([&] { return !guard.get(); }, kFrameBound));
}

TEST(TransientWindow, DismissesOnOutsideClickFocusAndEscapeUnlessItsTargetTakesIt)
{
    ScopedTestApp app;
    FloatingFixture f;
    struct Case
    {
        const char* name;
        bool withTarget;
        bool targetTakesEscape;
        bool dismissedByEscape;
    };
    for (const Case c : {Case{"no key target", false, false, true}, Case{"a target that takes Escape", true, true, false},
                         Case{"a target that lets Escape pass", true, false, true}})
    {
        SCOPED_TRACE(c.name);
        wxWindow* target = new wxWindow(f.frame, wxID_ANY);
        target->Bind(wxEVT_KEY_DOWN, [&c](wxKeyEvent& e) {
            if (!(c.targetTakesEscape && e.GetKeyCode() == WXK_ESCAPE))
                e.Skip();
        });
        auto* popup = c.withTarget ? new TransientWindow(target, f.frame) : new TransientWindow(f.frame);
        popup->SetSize(f.frame->ClientToScreen(wxPoint(260, 20)).x, f.frame->ClientToScreen(wxPoint(260, 20)).y, 120, 80);
        int dismissed = 0;
        popup->onDismiss = [&] { ++dismissed; };
        popup->popup();
        pumpPending();
        wxKeyEvent escape(wxEVT_KEY_DOWN);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(popup);
        popup->GetEventHandler()->ProcessEvent(escape);
        EXPECT_EQ(c.dismissedByEscape ? 1 : 0, dismissed);
        if (!dismissed)
        {
            f.sim.MouseMove(f.frame->ClientToScreen(wxPoint(100, 300)));
            pumpPending();
            f.sim.MouseClick();
            ASSERT_TRUE(pumpUntil([&] { return dismissed == 1; }, kFrameBound));
        }
        EXPECT_FALSE(popup->IsShown());
        // Popped up again, a focus change to a window outside it dismisses it.
        popup->popup();
        pumpPending();
        App::instance()->focusChanged.emit(nullptr, f.text);
        EXPECT_EQ(2, dismissed);
        popup->Destroy();
        target->Destroy();
        pumpPending();
    }
}

TEST(FitRectToDisplay, PlacesBelowOrAboveInsideTheWorkArea)
{
    ScopedTestApp app;
    const wxRect d = wxDisplay(0u).GetClientArea();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    frame->SetMinSize(wxSize(120, -1));
    struct Case
    {
        const char* name;
        wxRect anchor;
        int maxHeight;
        wxRect expected;
    };
    const Case cases[] = {
        {"below a narrow anchor, 200 wide, overlapping its last row", {100, 100, 50, 20}, 300,
         {100, 119, 200, 300}},
        {"above an anchor near the bottom", {100, d.height - 40, 260, 20}, 300, {100, d.height - 340, 260, 300}},
        {"pushed left of the right edge", {d.width - 50, 100, 30, 20}, 100, {d.width - 201, 119, 200, 100}},
        {"never left of the work area", {-30, 100, 30, 20}, 100, {0, 119, 200, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FitRectToDisplay(frame, c.maxHeight, c.anchor);
        EXPECT_EQ(c.expected, frame->GetRect());
    }
    frame->Destroy();
}

TEST(ShadowDecoratorFrame, Screenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 100), wxSize(300, 110), wxBORDER_NONE);
        wxWindow* content = orvo::test::sampleContent(
            owner, {L"Download finished", L"The calibration was written to the unit.", L"Show the log"});
        content->SetSize(owner->GetClientSize());
        owner->Show();
        auto* shadow = new ShadowDecoratorFrame(owner, ShadowPainter(16, 1.0));
        ASSERT_TRUE(pumpUntil([&] { return owner->IsShownOnScreen() && shadow->shownState(); }, kFrameBound));
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        // Xvfb has no compositor, so the frame's picture is blended here over the desktop, as a
        // compositor would at the frame's opacity, and the owner goes into the hole.
        const wxImage picture = shadow->picture().ConvertToImage();
        ASSERT_TRUE(picture.HasAlpha());
        const wxColour desk = GetSystemColour(wxSYS_COLOUR_APPWORKSPACE);
        wxImage shot(picture.GetWidth(), picture.GetHeight());
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
            {
                const double a = picture.GetAlpha(x, y) / 255.0 * shadow->opacity();
                auto mix = [a](int over, int under) { return static_cast<unsigned char>(over * a + under * (1 - a) + 0.5); };
                shot.SetRGB(x, y, mix(picture.GetRed(x, y), desk.Red()), mix(picture.GetGreen(x, y), desk.Green()),
                            mix(picture.GetBlue(x, y), desk.Blue()));
            }
        shot.Paste(orvo::test::grabScreen(owner->GetScreenRect()).ConvertToImage(), shadow->hole().x,
                   shadow->hole().y);
        orvo::test::saveScreenshot(wxBitmap(shot), "shadowframe", dark);
        owner->Destroy();
        pumpPending();
    }
}

TEST(TransientFrame, Screenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(420, 240), wxBORDER_NONE);
        wxWindow* content = orvo::test::sampleContent(frame, {L"Channels", L"Engine speed", L"Throttle", L"Lambda"},
                                                      -1, wxSYS_COLOUR_BTNFACE);
        content->SetSize(frame->GetClientSize());
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        pumpPending();
        auto* popup = new TransientFrame(frame, wxBORDER_SIMPLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
        orvo::test::sampleContent(popup, {L"Add to graph", L"Add to table", L"Copy the name", L"Properties"}, 1);
        const wxPoint at = frame->ClientToScreen(wxPoint(150, 30));
        popup->SetSize(at.x, at.y, 180, 110);
        popup->Show();
        ASSERT_TRUE(pumpUntil([&] { return popup->IsShownOnScreen(); }, kFrameBound));
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_TRUE(popup->hooked());
        orvo::test::saveScreenshot(orvo::test::grabScreen(frame->GetScreenRect()), "transientframe", dark);
        frame->Destroy();
        pumpPending();
    }
}

} // namespace
