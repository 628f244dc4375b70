// Numeric edits typed into through the X server: keystrokes the validator calls invalid are
// refused at once, texts on their way are repaired or replaced at commit, and a real-number
// edit clamps and rounds what it is given.

#include "orvo/orvo_gui_wx_numericedits.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_validators.h"
#include "orvo_test_gridhelpers.h"

namespace {

using orvo::String;
using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

class NumericEditInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<orvo::test::TestFrame>(wxSize(300, 160), "numeric edits");
        sizer = new wxBoxSizer(wxVERTICAL);
        window->frame->SetSizer(sizer);
    }
    void add(wxWindow* w)
    {
        sizer->Add(w, 0, wxEXPAND | wxALL, 4);
        window->frame->Show();
        window->frame->Layout();
        pumpPending();
    }
    /// Types into the edit from an emptied text, then presses Enter.
    void typeAndEnter(TextEdit* edit, const char* text)
    {
        edit->SetFocus();
        pumpUntil([&] { return wxWindow::FindFocus() == edit; }, std::chrono::seconds(5));
        edit->SelectAll();
        sim.Char(WXK_DELETE);
        pumpPending();
        sim.Text(text);
        pumpPending();
        sim.Char(WXK_RETURN);
        pumpPending();
    }
    orvo::test::ScopedTestApp app;
    std::unique_ptr<orvo::test::TestFrame> window;
    wxBoxSizer* sizer = nullptr;
    wxUIActionSimulator sim;
};

TEST_F(NumericEditInput, HexEditRefusesInvalidKeysAndCommitsValues)
{
    auto* edit = new UIntEdit(window->frame, 0, 16, 0);
    edit->setValidator(orvo::RCPtr<Validator>(new UIntValidator(0xFFFF, 16)));
    add(edit);
    std::vector<std::uint64_t> values;
    edit->valueChanged.connect([&](std::uint64_t v) { values.push_back(v); });

    struct Case
    {
        const char* typed;
        const char* shown;
        std::vector<std::uint64_t> values;
    };
    const Case cases[] = {
        {"0x1F", "0x1F", {31}},
        {"1f", "1f", {31}},
        // The space is refused at once, so F follows 1.
        {"1 F", "1F", {31}},
        // Past the maximum: the digit that makes it so is refused.
        {"FFFF1", "FFFF", {65535}},
        // On its way but never acceptable: the committed text, and its value, come back.
        {"1G", "FFFF", {65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        values.clear();
        typeAndEnter(edit, c.typed);
        EXPECT_EQ(edit->GetValue(), c.shown);
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(NumericEditInput, RealEditClampsAndRounds)
{
    auto* edit = new DoubleEdit(window->frame, 0, 1.0);
    edit->setMinimum(0.0);
    edit->setMaximum(10.0);
    edit->setRoundingDecimals(2);
    add(edit);
    std::vector<double> values;
    edit->valueChanged.connect([&](double v) { values.push_back(v); });
    struct Case
    {
        const char* typed;
        double value;
        bool emitted;
    };
    const Case cases[] = {
        {"2.125", 2.13, true},
        {"25", 10.0, true},
        // Refused or never a number: the stored value stays and shows again.
        {"-", 10.0, false},
        {"abc", 10.0, false},
        {"0.5e1", 5.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        values.clear();
        typeAndEnter(edit, c.typed);
        EXPECT_DOUBLE_EQ(edit->value(), c.value);
        if (c.emitted)
            EXPECT_EQ(values, std::vector<double>{c.value});
        for (double v : values)
            EXPECT_DOUBLE_EQ(v, c.value);
        // The text always shows the stored value again.
        EXPECT_EQ(edit->GetValue(), edit->format(edit->value()));
    }
}

TEST_F(NumericEditInput, HexOptionSwitchesTheShownBase)
{
    auto* edit = new UIntEditWithHexOption(window->frame, 255);
    add(edit);
    EXPECT_EQ(edit->edit()->GetValue(), "255");
    edit->setHexMode(true);
    EXPECT_EQ(edit->base(), 16);
    EXPECT_EQ(edit->edit()->GetValue(), "FF");
    EXPECT_EQ(edit->value(), 255u);
    edit->setHexMode(false);
    EXPECT_EQ(edit->edit()->GetValue(), "255");
}

} // namespace
