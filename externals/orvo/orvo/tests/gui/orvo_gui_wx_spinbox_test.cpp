#include "orvo/orvo_gui_wx_spinbox.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

TEST(SpinLogic, RealValuesShowSixSignificantDigits)
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{0.1, "0.1"},       {1234.5, "1234.5"}, {1234567, "1.23457e+06"}, {0.0001, "0.0001"},
                 {0.00001, "1e-05"}, {-2.5, "-2.5"},     {0, "0"},                 {100000, "100000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, SpinDoubleText(c.value).ToStdString());
    }
}

TEST(SpinLogic, LogarithmicStepsByDecades)
{
    struct Case
    {
        double value;
        int direction;
        double expected;
    } cases[] = {{0, 1, 1},      {0, -1, 1},      {250, 1, 1000},  {250, -1, 10},   {1000, 1, 10000},
                 {1000, -1, 100}, {0.5, 1, 10},   {0.5, -1, 0.1},  {-250, 1, -10},  {-250, -1, -1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.direction));
        EXPECT_DOUBLE_EQ(c.expected, SpinLogStep(c.value, c.direction));
    }
}

struct SpinTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(300, 120), "spin"};
    wxPanel* panel = new wxPanel(window.frame);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);

    void show()
    {
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }
    void click(wxWindow* w)
    {
        orvo::test::clickOn(w);
        pumpPending();
    }
    void focus(wxWindow* w)
    {
        w->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == w; }));
    }
    void key(int code)
    {
        wxUIActionSimulator sim;
        sim.Char(code);
        pumpPending();
    }
    void type(const char* text)
    {
        wxUIActionSimulator sim;
        sim.Text(text);
        pumpPending();
    }
};

TEST_F(SpinTest, IntegerBoxStepsByArrowsAndKeysAndClamps)
{
    auto* box = new SpinBox(panel, -2, 3, 1);
    sizer->Add(box, 0, wxALL, 4);
    std::vector<std::string> log;
    box->valueChanged.connect([&](int v) { log.push_back("value " + std::to_string(v)); });
    box->stepped.connect([&](int d) { log.push_back("step " + std::to_string(d)); });
    box->valueEntered.connect([&](int v) { log.push_back("entered " + std::to_string(v)); });
    show();
    EXPECT_FALSE(box->arrows()->upButton()->AcceptsFocus()) << "the arrows leave the focus in the edit";
    click(box->arrows()->upButton());
    click(box->arrows()->upButton());
    click(box->arrows()->upButton());
    EXPECT_EQ(3, box->value());
    EXPECT_EQ((std::vector<std::string>{"value 2", "step 1", "value 3", "step 1", "step 1"}), log)
        << "a step at the maximum reports the step but no change";
    log.clear();
    focus(box->edit());
    key(WXK_DOWN);
    key(WXK_DOWN);
    EXPECT_EQ(1, box->value());
    EXPECT_EQ("1", box->edit()->text().ToStdString());
    log.clear();

    box->edit()->SelectAll();
    type("-9");
    key(WXK_RETURN);
    EXPECT_EQ(-2, box->value()) << "a typed value is clamped";
    EXPECT_EQ("-2", box->edit()->text().ToStdString());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("value -2", log.front());
    EXPECT_EQ("entered -2", log.back());

    log.clear();
    box->setRange(0, 10);
    EXPECT_EQ(0, box->value());
    box->setBuddyValue(0.9);
    EXPECT_EQ((std::vector<std::string>{"value 0", "value 0"}), log) << "setRange reclamps; the buddy always reports";
    EXPECT_EQ(1.0, box->buddyRange().step);
}

TEST_F(SpinTest, RealBoxStepsLinearlyOrByDecades)
{
    auto* box = new SpinBoxDouble(panel, 0.0, 5000.0, 250.0, 0.5);
    sizer->Add(box, 0, wxALL, 4);
    std::vector<double> values;
    box->valueChanged.connect([&](double v) { values.push_back(v); });
    show();
    EXPECT_EQ("250", box->edit()->text().ToStdString());
    click(box->arrows()->upButton());
    EXPECT_EQ(250.5, box->value());
    box->logarithmic = true;
    click(box->arrows()->upButton());
    EXPECT_EQ(1000.0, box->value());
    click(box->arrows()->upButton());
    EXPECT_EQ(5000.0, box->value()) << "the decade step is clamped to the maximum";
    click(box->arrows()->downButton());
    EXPECT_EQ(100.0, box->value());
    EXPECT_EQ((std::vector<double>{250.5, 1000.0, 5000.0, 100.0}), values);
    EXPECT_EQ(0.1, box->buddyRange().step);

    // Text that does not parse leaves the value and shows it again.
    box->edit()->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == box->edit(); }));
    box->edit()->SelectAll();
    type("1e9");
    key(WXK_RETURN);
    EXPECT_EQ(5000.0, box->value());
    EXPECT_EQ("5000", box->edit()->text().ToStdString());
}

TEST(SpinScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("spinbox", wxSize(260, 110), [](wxWindow* panel, wxSizer* sizer) {
        sizer->Add(new SpinBox(panel, 0, 100, 42, wxBORDER_THEME), 0, wxALL, 6);
        sizer->Add(new SpinBoxDouble(panel, 0.0, 1000.0, 12.5, 0.5), 0, wxALL, 6);
    });
}

} // namespace
