#include "orvo/orvo_gui_wx_knobedit.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_knob.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

/// Powers of two from 1 to 1024: the knob covers the exponent.
struct PowerOfTwo : EditValue
{
    int exponent = 3;
    void setText(const String& text) override
    {
        long v = 0;
        if (wxString(text).ToLong(&v))
            for (int e = 0; e <= 10; ++e)
                if ((1L << e) == v)
                    exponent = e;
    }
    void setKnobPosition(double p) override
    {
        exponent = int(std::lround(p * 10));
    }
    void setValue(double v) override
    {
        setText(String(wxString::Format("%ld", long(v))));
    }
    String text() const override
    {
        return String(wxString::Format("%ld", 1L << exponent));
    }
    double knobPosition() const override
    {
        return exponent / 10.0;
    }
    double value() const override
    {
        return double(1L << exponent);
    }
    void step(int delta) override
    {
        exponent = std::clamp(exponent + delta, 0, 10);
    }
};

struct KnobEditTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(260, 120), "knob edit"};
    wxPanel* panel = new wxPanel(window.frame);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    std::vector<double> values;

    template <class T>
    T* add(T* edit)
    {
        sizer->Add(edit, 0, wxALL, 4);
        edit->valueChanged.connect([this](double v) { values.push_back(v); });
        return edit;
    }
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
    void typeInto(TextEdit* edit, const char* text)
    {
        edit->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == edit; }));
        edit->SelectAll();
        wxUIActionSimulator sim;
        sim.Text(text);
        sim.Char(WXK_RETURN);
        pumpPending();
    }
};

TEST_F(KnobEditTest, TypedValuesMoveTheKnobAndReportOnce)
{
    auto* edit = add(new KnobEdit(panel));
    edit->setScale(100);
    edit->setScale(0);
    EXPECT_EQ(100, edit->knob()->scale()) << "a scale of 0 is ignored";
    show();
    typeInto(edit->edit(), "25");
    EXPECT_DOUBLE_EQ(0.25, edit->knob()->position());
    EXPECT_EQ(std::vector<double>{25}, values);
    typeInto(edit->edit(), "25");
    EXPECT_EQ(std::vector<double>{25}, values) << "the same value again reports nothing";
    typeInto(edit->edit(), "x");
    EXPECT_EQ(25, edit->value());

    values.clear();
    edit->setValue(40);
    EXPECT_TRUE(values.empty()) << "setValue itself is silent";
    EXPECT_EQ("40", edit->edit()->text().ToStdString());
    edit->setBuddyValue(40);
    EXPECT_EQ(std::vector<double>{40}, values) << "a buddy always hears the value";

    // Turning the knob writes the edit.
    values.clear();
    edit->knob()->setPosition(0.5);
    EXPECT_EQ("50", edit->edit()->text().ToStdString());
    EXPECT_EQ(std::vector<double>{50}, values);
}

TEST_F(KnobEditTest, TheKnobIsASquareOfTheEditsHeight)
{
    auto* edit = add(new KnobEdit(panel));
    show();
    edit->SetSize(wxSize(120, 23));
    pumpPending();
    EXPECT_EQ(wxSize(23, 23), edit->knob()->GetSize());
}

TEST_F(KnobEditTest, SpinArrowsStepTheAdapter)
{
    auto* edit = add(new SpinKnobEdit(panel));
    orvo::RCPtr<PowerOfTwo> adapter(new PowerOfTwo);
    edit->setAdapter(orvo::RCPtr<EditValue>(adapter.get()));
    EXPECT_EQ("8", edit->edit()->text().ToStdString());
    EXPECT_DOUBLE_EQ(0.3, edit->knob()->position());
    show();
    orvo::test::clickOn(edit->spin()->upButton());
    pumpPending();
    EXPECT_EQ("16", edit->edit()->text().ToStdString());
    EXPECT_DOUBLE_EQ(0.4, edit->knob()->position());
    EXPECT_EQ(std::vector<double>{16}, values);
    // A text the adapter rejects is replaced by its own text.
    typeInto(edit->edit(), "17");
    EXPECT_EQ("16", edit->edit()->text().ToStdString());
    typeInto(edit->edit(), "256");
    EXPECT_EQ((std::vector<double>{16, 256}), values);
    EXPECT_DOUBLE_EQ(0.8, edit->knob()->position());
}

TEST(KnobEditScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("knobedit", wxSize(240, 100), [](wxWindow* panel, wxSizer* sizer) {
        auto* plain = new KnobEdit(panel);
        plain->setScale(100);
        plain->setValue(35);
        sizer->Add(plain, 0, wxALL, 6);
        auto* spin = new SpinKnobEdit(panel);
        spin->setScale(10);
        spin->setValue(7.5);
        sizer->Add(spin, 0, wxALL, 6);
    });
}

} // namespace
