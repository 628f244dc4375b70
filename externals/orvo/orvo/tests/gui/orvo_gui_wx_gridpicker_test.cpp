#include "orvo/orvo_gui_wx_gridpicker.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_theme.h"

namespace {

using orvo::ModelIndex;
using orvo::String;
using orvo::gui::wx::AbstractModelGridPicker;
using orvo::gui::wx::GridPicker;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct GridRow
{
    String name;
    int value = 0;
};

struct GridRowTraits : orvo::FieldTraits<GridRow>
{
    GridRowTraits()
    {
        addColumn("Name").text = [](const GridRow& r) { return r.name; };
        addColumn("Value").text = [](const GridRow& r) { return String() << r.value; };
    }
};
using Rows = orvo::VectorModel<GridRow, GridRowTraits>;

/// A toolkit assertion fails the test instead of opening a dialog that nobody closes.
void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
}

struct Picks
{
    void picked(const ModelIndex& index)
    {
        rows.push_back(index.row());
    }
    void chosen(const String& text)
    {
        texts.push_back(text.ToStdString());
    }
    std::vector<int> rows;
    std::vector<std::string> texts;
};

/// A model picker over rows "ABC", "abc", then "row 2".."row 29", in a shown frame.
class GridPickerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousAssertHandler = wxSetAssertHandler(&failOnAssert);
        rows.append(GridRow{L"ABC", 0});
        rows.append(GridRow{L"abc", 1});
        for (int i = 2; i < 30; ++i)
            rows.append(GridRow{String(L"row ") << i, i});
        window = std::make_unique<orvo::test::TestFrame>(wxSize(320, 200), "picker");
        auto* panel = new wxPanel(window->frame);
        picker = new AbstractModelGridPicker(panel, wxBORDER_SIMPLE);
        picker->grid()->setModel(&rows);
        picker->completion()->setModel(&rows);
        picker->picked.connect(&picks, &Picks::picked);
        picker->textChosen.connect(&picks, &Picks::chosen);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(picker, 0, wxEXPAND | wxALL, 10);
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window->frame->SetSizer(outer);
        window->frame->Show();
        window->frame->Layout();
        pumpUntil([&] { return window->frame->IsShownOnScreen(); }, std::chrono::seconds(5));
        pumpPending();
    }
    void TearDown() override
    {
        window.reset();
        wxSetAssertHandler(previousAssertHandler);
    }
    ModelIndex rowIndex(int row)
    {
        return rows.createIndex(row, 0);
    }
    /// A key pressed where the open popup or the picker takes it.
    void key(wxWindow* target, int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
        pumpPending();
    }
    int selectedRow()
    {
        const auto& selection = picker->grid()->rootSelection();
        return selection.empty() ? -1 : selection.first().row();
    }

    wxAssertHandler_t previousAssertHandler = nullptr;
    orvo::test::ScopedTestApp app;
    Rows rows;
    std::unique_ptr<orvo::test::TestFrame> window;
    AbstractModelGridPicker* picker = nullptr;
    Picks picks;
};

TEST_F(GridPickerFixture, PickCloseAcceptAndReport)
{
    picker->setSelection(rowIndex(3));
    EXPECT_TRUE(picks.rows.empty());
    // The current value: the popup closes, nothing is reported.
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupOpen());
    EXPECT_EQ(3, selectedRow());
    EXPECT_TRUE(picker->pick(rowIndex(3)));
    EXPECT_FALSE(picker->isPopupOpen());
    EXPECT_TRUE(picks.rows.empty());

    // A rejected index leaves the popup open and the value as it was.
    picker->setAcceptTest([](GridPicker&, const ModelIndex& index) { return index.row() % 2 == 0; });
    picker->openPopup();
    EXPECT_FALSE(picker->pick(rowIndex(5)));
    EXPECT_TRUE(picker->isPopupOpen());
    EXPECT_EQ(3, picker->value().row());
    EXPECT_TRUE(picks.rows.empty());

    // An accepted one is taken, shown in the text field and reported.
    EXPECT_TRUE(picker->pick(rowIndex(6)));
    EXPECT_FALSE(picker->isPopupOpen());
    EXPECT_EQ(std::vector<int>{6}, picks.rows);
    EXPECT_EQ(std::vector<std::string>{"row 6"}, picks.texts);
    EXPECT_EQ(L"row 6", picker->textField()->GetValue());

    // Committing the popup on the row already chosen still reports it.
    picker->openPopup();
    EXPECT_EQ(6, selectedRow());
    picker->commitPopup();
    EXPECT_EQ((std::vector<int>{6, 6}), picks.rows);
}

TEST_F(GridPickerFixture, PopupKeysMoveTheSelectionOnly)
{
    picker->setSelection(rowIndex(4));
    // Down in the closed picker opens the popup one row on, picking nothing yet.
    key(picker, WXK_DOWN);
    ASSERT_TRUE(picker->isPopupOpen());
    EXPECT_EQ(5, selectedRow());
    EXPECT_EQ(4, picker->value().row());
    struct Step
    {
        const char* name;
        int code;
        int row;
    };
    const Step steps[] = {
        {"End", WXK_END, 29},         {"Home", WXK_HOME, 0},   {"Page Down", WXK_PAGEDOWN, 10},
        {"Up at 10", WXK_UP, 9},      {"End again", WXK_END, 29}, {"Page Up", WXK_PAGEUP, 19},
        {"Page Down near the end stops at the last row", WXK_PAGEDOWN, 29},
        {"Page Down at the last row", WXK_PAGEDOWN, 29},
    };
    wxWindow* keyWindow = picker->grid();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        key(keyWindow, s.code);
        EXPECT_EQ(s.row, selectedRow());
        EXPECT_TRUE(picker->isPopupOpen());
    }
    EXPECT_TRUE(picks.rows.empty());
    key(keyWindow, WXK_RETURN);
    EXPECT_FALSE(picker->isPopupOpen());
    EXPECT_EQ(std::vector<int>{29}, picks.rows);
    // Escape closes without a choice.
    key(picker, WXK_F4);
    ASSERT_TRUE(picker->isPopupOpen());
    key(keyWindow, WXK_UP);
    key(keyWindow, WXK_ESCAPE);
    EXPECT_FALSE(picker->isPopupOpen());
    EXPECT_EQ(29, picker->value().row());
    EXPECT_EQ(std::vector<int>{29}, picks.rows);
}

TEST_F(GridPickerFixture, TextFindsExactThenCaseInsensitiveMatches)
{
    struct Case
    {
        const char* text;
        int row;
        bool reported;
    };
    const Case cases[] = {
        {"abc", 1, true},     {"Abc", 0, true}, {"ABC", 0, false}, // the shown text already
        {"ROW 7", 7, true},   {"nothing like it", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        picks.rows.clear();
        picker->setValueText(String(c.text));
        EXPECT_EQ(c.row, picker->value().row());
        EXPECT_EQ(c.reported ? 1u : 0u, picks.rows.size());
    }
    // The text field's finished text goes the same way.
    picker->textField()->ChangeValue(L"row 12");
    picker->textField()->editingFinished.emit(String(L"row 12"));
    EXPECT_EQ(12, picker->value().row());
}

TEST_F(GridPickerFixture, WheelNotchesStepOncePerDelta)
{
    picker->setSelection(rowIndex(10));
    const int steps[] = {60, 60, 60};
    const int expectedRows[] = {10, 9, 9};
    const int expectedRemainder[] = {60, 0, 60};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = steps[i];
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(picker);
        picker->ProcessWindowEvent(wheel);
        EXPECT_EQ(expectedRows[i], picker->value().row());
        EXPECT_EQ(expectedRemainder[i], picker->wheelRemainder());
    }
    // The half delta kept and two and a half down: two rows on, from 9.
    wxMouseEvent down(wxEVT_MOUSEWHEEL);
    down.m_wheelRotation = -300;
    down.m_wheelDelta = 120;
    picker->ProcessWindowEvent(down);
    EXPECT_EQ(11, picker->value().row());
    EXPECT_EQ(0, picker->wheelRemainder());
}

TEST_F(GridPickerFixture, ExtraButtonAndStepsAtTheEnds)
{
    int extra = 0;
    picker->extraClicked.connect([&] { ++extra; });
    auto* first = new orvo::gui::wx::Button(picker, L"+");
    picker->setExtraButton(first);
    EXPECT_EQ(first, picker->extraButton());
    first->clicked.emit();
    EXPECT_EQ(1, extra);
    picker->setExtraButton(nullptr);
    EXPECT_EQ(nullptr, picker->extraButton());

    picker->setSelection(rowIndex(0));
    picker->step(-1);
    EXPECT_TRUE(picks.rows.empty());
    picker->step(100);
    EXPECT_EQ(std::vector<int>{29}, picks.rows);
}

TEST_F(GridPickerFixture, DestroyedWithItsPopupOpen)
{
    picker->openPopup();
    ASSERT_TRUE(picker->isPopupOpen());
    picker->popup()->CaptureMouse();
    picker->Destroy();
    pumpPending();
    EXPECT_EQ(nullptr, wxWindow::GetCapture());
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_FALSE(dynamic_cast<orvo::gui::wx::TransientWindow*>(top) && top->IsShown());
    EXPECT_TRUE(picks.rows.empty());
}

TEST(GridPickerScreenshot, LightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(orvo::test::themeName(dark));
        orvo::test::ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        Rows rows;
        for (const char* name : {"Engine speed", "Throttle angle", "Coolant temperature", "Lambda", "Ignition advance"})
            rows.append(GridRow{String(name), 0});
        orvo::test::TestFrame window(wxSize(320, 220), "picker");
        auto* panel = new wxPanel(window.frame);
        panel->SetBackgroundColour(orvo::gui::wx::GetSystemColour(wxSYS_COLOUR_BTNFACE));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        AbstractModelGridPicker* shown = nullptr;
        for (int i = 0; i < 2; ++i) {
            auto* picker = new AbstractModelGridPicker(panel, wxBORDER_SIMPLE);
            picker->grid()->setModel(&rows);
            picker->setSelection(rows.createIndex(i * 2, 0));
            picker->textField()->ChangeValue(rows.item(i * 2).name);
            if (i == 1) {
                auto* plus = new orvo::gui::wx::Button(picker, L"+");
                plus->SetMinSize(picker->popupButton()->GetMinSize());
                picker->setExtraButton(plus);
            }
            sizer->Add(picker, 0, wxEXPAND | wxALL, 8);
            shown = picker;
        }
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        pumpUntil([&] { return window.frame->IsShownOnScreen(); }, std::chrono::seconds(5));
        pumpPending();
        shown->openPopup();
        ASSERT_TRUE(pumpUntil([&] { return shown->popup()->IsShownOnScreen(); }, std::chrono::seconds(5)));
        pumpPending();
        // The popup opens over the frame's empty lower part.
        const wxRect area = window.frame->GetScreenRect().Union(shown->popup()->GetScreenRect());
        orvo::test::saveScreenshot(orvo::test::grabScreen(area), "gridpicker", dark);
        shown->closePopup();
    }
}

} // namespace
