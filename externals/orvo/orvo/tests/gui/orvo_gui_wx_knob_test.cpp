#include "orvo/orvo_gui_wx_knob.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

struct KnobTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(200, 200), "knob"};
    Knob* knob = new Knob(window.frame);
    std::vector<double> values;

    KnobTest()
    {
        knob->valueChanged.connect([this](double v) { values.push_back(v); });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(knob, 1, wxEXPAND);
        window.frame->SetSizer(sizer);
    }
    void show()
    {
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }
    /// The renderer's picture at a position, on a bitmap of the given size.
    wxImage render(double position, const wxSize& size)
    {
        ++knob->notificationHold;
        knob->setPosition(position);
        --knob->notificationHold;
        knob->SetSize(size);
        return knob->canvas().renderBase().ConvertToImage();
    }
};

TEST_F(KnobTest, ValuesMapOntoTheRangeAndClamp)
{
    knob->setRange(-50, 50);
    struct Case
    {
        double value, position;
        bool emits;
    } cases[] = {{0, 0.5, true}, {50, 1.0, true}, {80, 1.0, false}, {-70, 0.0, true}, {-25, 0.25, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        values.clear();
        knob->setValue(c.value);
        EXPECT_DOUBLE_EQ(c.position, knob->position());
        EXPECT_EQ(c.emits ? 1u : 0u, values.size());
    }
    knob->setRange(10, 10);
    EXPECT_DOUBLE_EQ(10 + 0.25 * 100, knob->value()) << "an empty range keeps the scale";
    knob->setRange(0, 100);
    knob->setBand(80, 20);
    EXPECT_EQ(std::make_pair(0.0, 0.0), knob->bandPosition());
    knob->setBand(20, 80);
    EXPECT_EQ(std::make_pair(0.2, 0.8), knob->bandPosition());
    values.clear();
    knob->step(64);
    EXPECT_DOUBLE_EQ(0.5, knob->position());
    knob->setBuddyValue(50);
    EXPECT_EQ(2u, values.size()) << "the buddy reports even an unchanged value";
    EXPECT_DOUBLE_EQ(1.0 / 256, knob->buddyRange().step);
}

TEST_F(KnobTest, DraggingTurnsTheKnobAndCtrlIsTenTimesFiner)
{
    show();
    int starts = 0, ends = 0;
    knob->pressStarted.connect([&] { ++starts; });
    knob->pressEnded.connect([&] { ++ends; });
    struct Case
    {
        bool ctrl;
        double expected;
    } cases[] = {{false, 0.5}, {true, 0.95}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ctrl ? "ctrl" : "plain");
        knob->setPosition(1.0);
        const wxRect rect = knob->GetScreenRect();
        const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
        wxUIActionSimulator sim;
        sim.MouseMove(centre);
        pumpPending();
        if (c.ctrl)
            sim.KeyDown(WXK_CONTROL);
        sim.MouseDown();
        pumpPending();
        EXPECT_TRUE(knob->isPressed());
        sim.MouseMove(centre.x, centre.y + 128); // down turns the knob down
        pumpPending();
        sim.MouseUp();
        if (c.ctrl)
            sim.KeyUp(WXK_CONTROL);
        pumpPending();
        EXPECT_NEAR(c.expected, knob->position(), 1e-9);
        EXPECT_FALSE(knob->isPressed());
    }
    EXPECT_EQ(2, starts);
    EXPECT_EQ(2, ends);
}

TEST_F(KnobTest, TheValueArcFollowsThePosition)
{
    show();
    auto reds = [](const wxImage& image) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 120 && image.GetBlue(x, y) < 120;
        return n;
    };
    EXPECT_EQ(0, reds(render(0.0, wxSize(64, 64)))) << "no value arc at 0";
    const int half = reds(render(0.5, wxSize(64, 64)));
    const int full = reds(render(1.0, wxSize(64, 64)));
    EXPECT_GT(half, 0);
    EXPECT_GT(full, half * 3 / 2);
    // Too small to draw: the background alone.
    const wxImage tiny = render(1.0, wxSize(2, 2));
    const wxColour bg = knob->GetBackgroundColour();
    EXPECT_EQ(bg.Red(), tiny.GetRed(1, 1));
    EXPECT_EQ(bg.Blue(), tiny.GetBlue(0, 0));
}

TEST(KnobScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("knob", wxSize(220, 90), [](wxWindow* panel, wxSizer* sizer) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (double p : {0.0, 0.35, 1.0})
        {
            auto* knob = new Knob(panel);
            knob->SetBackgroundColour(panel->GetBackgroundColour());
            knob->SetMinSize(wxSize(56, 56));
            knob->setPosition(p);
            row->Add(knob, 0, wxALL, 6);
        }
        sizer->Add(row);
    });
}

} // namespace
