#include "orvo/orvo_gui_wx_dragvaluecontroller.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

TEST(DragValueControllerTest, DragsTheTargetByItsStepWithModifiers)
{
    orvo::test::ScopedTestApp app;
    TestFrame window(wxSize(240, 240), "drag");
    auto* panel = new wxPanel(window.frame);
    auto* handle = new wxPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(60, 60));
    auto* target = new SpinBoxDouble(panel, 0, 100, 50, 1);
    target->rangeFunction = [] { return BuddyRange{0, 100, 1}; };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(handle, 0, wxALL, 60);
    sizer->Add(target);
    panel->SetSizer(sizer);
    DragValueController controller(handle, target);
    EXPECT_FALSE(controller.setTarget(panel)) << "not Buddyable";
    EXPECT_TRUE(controller.setTarget(target));
    // The signals are process-wide: the counter's slots go with it.
    struct Counter : orvo::GuardedObject
    {
        void start()
        {
            ++started;
        }
        void finish()
        {
            ++finished;
        }
        int started = 0, finished = 0;
    } counter;
    DragValueController::dragStarted().connect(&counter, &Counter::start);
    DragValueController::dragFinished().connect(&counter, &Counter::finish);
    const int& started = counter.started;
    const int& finished = counter.finished;
    window.frame->Show();
    window.frame->Layout();
    ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
    pumpPending();

    const wxRect rect = handle->GetScreenRect();
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    struct Case
    {
        const char* what;
        int modifier;
        double expected;
    } cases[] = {{"plain", 0, 55}, {"shift", WXK_SHIFT, 100}, {"ctrl", WXK_CONTROL, 50.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        target->setValue(50);
        wxUIActionSimulator sim;
        sim.MouseMove(centre);
        pumpPending();
        if (c.modifier)
            sim.KeyDown(c.modifier);
        sim.MouseDown();
        pumpPending();
        EXPECT_TRUE(controller.isPressed());
        sim.MouseMove(centre.x, centre.y - 5);
        pumpPending();
        EXPECT_NEAR(c.expected, target->value(), 1e-9);
        EXPECT_EQ(centre, wxGetMousePosition()) << "the pointer stays at the press point";
        sim.MouseUp();
        if (c.modifier)
            sim.KeyUp(c.modifier);
        pumpPending();
        EXPECT_FALSE(controller.isPressed());
    }
    EXPECT_EQ(3, started);
    EXPECT_EQ(3, finished);

    // A disabled target cancels the press at once.
    target->Disable();
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    sim.MouseDown();
    pumpPending();
    EXPECT_FALSE(controller.isPressed());
    sim.MouseUp();
    pumpPending();
    EXPECT_EQ(4, started);
    EXPECT_EQ(3, finished);
}

TEST(DragValueControllerTest, DeltaFactors)
{
    struct Case
    {
        int d;
        bool shift, ctrl;
        double expected;
    } cases[] = {{-5, false, false, -5}, {-5, true, false, -50}, {-5, false, true, -0.5}, {2, true, true, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_DOUBLE_EQ(c.expected, DragValueController::DragDelta(c.d, 1.0, c.shift, c.ctrl));
    }
}

} // namespace
