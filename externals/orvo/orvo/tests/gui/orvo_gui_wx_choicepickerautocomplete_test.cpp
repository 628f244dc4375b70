// Completion in the colour and gradient pickers: which entries the list leaves out, typing
// opens the list under the picker, Enter takes the selected entry, and pictures of the open
// list.

#include "orvo/orvo_gui_wx_choicepickerautocomplete.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_colourmodel.h"
#include "orvo/orvo_gui_wx_colourpicker.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_gradientmodel.h"
#include "orvo/orvo_gui_wx_gradientpicker.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_model.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::ModelIndex;
using orvo::RefCountedGuardedPtr;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

IGradientSource* predefined(const wchar_t* name)
{
    RegisterPredefinedGradients();
    GradientGroup* group = GradientGroups::instance().at(GradientGroups::instance().indexOf(L"Predefined"));
    return group->at(group->indexOf(name));
}

ChoicePickerAutoComplete& completionOf(ChoicePicker& picker)
{
    auto* completion = dynamic_cast<ChoicePickerAutoComplete*>(picker.completion());
    EXPECT_NE(nullptr, completion);
    return *completion;
}

TEST(ChoicePickerCompletion, LeavesOutTheRecentEntriesOnly)
{
    ClearRecentColours();
    AddRecentColour(SmartColour(NamedSourceForColour(ColourRgba{255, 0, 0, 255})));
    AddRecentColour(SmartColour(ColourRgba{1, 2, 3, 255}));
    RefCountedGuardedPtr<ColourModelAutoComplete> colours(new ColourModelAutoComplete);
    ASSERT_GT(colours->rowCount(), 8);
    for (int row = 0; row < 8; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(row < 2, ChoiceCompletionExcludes(*colours, colours->createIndex(row, 0)));
    }
    EXPECT_FALSE(ChoiceCompletionExcludes(*colours, ModelIndex(colours->rowCount(), 0))) << "past the list";
    ClearRecentColours();
    EXPECT_FALSE(ChoiceCompletionExcludes(*colours, colours->createIndex(0, 0)))
        << "without recent entries the list starts with a group's colours, which are offered";

    ClearRecentGradients();
    AddRecentGradient(SmartGradient(predefined(L"Sunset")));
    RefCountedGuardedPtr<GradientModelAutoComplete> gradients(new GradientModelAutoComplete);
    ASSERT_GT(gradients->rowCount(), 2);
    EXPECT_TRUE(ChoiceCompletionExcludes(*gradients, gradients->createIndex(0, 0)));
    EXPECT_FALSE(ChoiceCompletionExcludes(*gradients, gradients->createIndex(1, 0)));
    ClearRecentGradients();
}

struct CompletionFixture
{
    explicit CompletionFixture(bool dark = false, int height = 80)
        : theme(dark), window(wxSize(320, height), "completion")
    {
        ClearRecentColours();
        window.frame->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
        picker = new ColourPicker(window.frame);
        picker->setColour(SmartColour(ColourRgba{0, 0, 255, 255}));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(picker, 0, wxEXPAND | wxALL, 6);
        window.frame->SetSizer(sizer);
        window.frame->Show();
        window.frame->Layout();
        EXPECT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }
    ~CompletionFixture()
    {
        ClearRecentColours();
    }
    void typeInto(const char* text)
    {
        TextEdit* field = picker->textField();
        window.frame->Raise();
        field->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == field; }));
        field->SelectAll();
        wxUIActionSimulator sim;
        sim.Text(text);
        ASSERT_TRUE(pumpUntil([&] { return field->GetValue() == wxString(text); }));
        pumpPending();
    }

    ScopedTestApp app;
    orvo::test::ScopedTheme theme;
    TestFrame window;
    ColourPicker* picker = nullptr;
};

TEST(ChoicePickerCompletion, TypingListsMatchesUnderThePickerAndEnterTakesOne)
{
    CompletionFixture f;
    // Red is recent as well as named: offered once, from its group.
    f.picker->setColour(SmartColour(ColourRgba{255, 0, 0, 255}));
    f.picker->setColour(SmartColour(ColourRgba{0, 0, 255, 255}));
    std::vector<SmartColour> announced;
    f.picker->colourChanged.connect([&](SmartColour c) { announced.push_back(c); });
    ChoicePickerAutoComplete& completion = completionOf(*f.picker);

    f.typeInto("darkred");
    ASSERT_TRUE(pumpUntil([&] { return completion.isPopupShown(); }));
    AutoCompleteHandler& handler = completion.handler();
    ASSERT_FALSE(handler.matchIndexes().empty());
    for (const ModelIndex& index : handler.matchIndexes())
    {
        EXPECT_FALSE(f.picker->autoCompleteModel()->isRecentEntry(index));
        EXPECT_NE(String::npos, f.picker->autoCompleteModel()->text(index).Lower().find(L"darkred"));
    }
    EXPECT_EQ(f.picker->textField(), wxWindow::FindFocus()) << "the field keeps the focus";
    const wxRect popup = handler.popupWindow()->GetScreenRect();
    const wxRect row = f.picker->GetScreenRect();
    EXPECT_TRUE(popup.y >= row.GetBottom() || popup.GetBottom() <= row.y) << "the list is beside the row, not over it";

    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(pumpUntil([&] { return !completion.isPopupShown(); }));
    pumpPending();
    ASSERT_EQ(1u, announced.size());
    EXPECT_EQ(String(L"DarkRed"), f.picker->colour().name());
    EXPECT_EQ(wxString("DarkRed"), f.picker->textField()->GetValue());
}

TEST(ChoicePickerCompletion, WheelAndArrowsMoveTheListsSelection)
{
    CompletionFixture f;
    ChoicePickerAutoComplete& completion = completionOf(*f.picker);
    f.typeInto("gr");
    ASSERT_TRUE(pumpUntil([&] { return completion.isPopupShown(); }));
    AutoCompleteHandler& handler = completion.handler();
    ASSERT_GT(handler.matchIndexes().size(), 3u);
    completion.moveSelection(-100);
    const ModelIndex top = handler.current();
    completion.moveSelection(2);
    EXPECT_FALSE(top == handler.current());
    completion.moveSelection(-2);
    EXPECT_EQ(top, handler.current());
    wxUIActionSimulator sim;
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !completion.isPopupShown(); }));
    EXPECT_EQ(wxString("Blue"), f.picker->textField()->GetValue()) << "Escape takes nothing";
}

TEST(ChoicePickerCompletion, GradientPickerCompletesGradientNames)
{
    ScopedTestApp app;
    // The named gradients are the application's to register; a test run alone has none yet.
    RegisterPredefinedGradients();
    ClearRecentGradients();
    TestFrame window(wxSize(320, 80), "gradient completion");
    auto* picker = new GradientPicker(window.frame);
    window.frame->Show();
    ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
    // Typing happens in a focused field; a focus still on its way would dismiss the list.
    picker->textField()->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == picker->textField(); }));
    ChoicePickerAutoComplete& completion = completionOf(*picker);
    // A focus or activation change still on its way from the display dismisses a list shown
    // too early; the list must show once things settle.
    ASSERT_TRUE(pumpUntil([&] {
        if (!completion.isPopupShown())
            completion.showPopup(picker, String(L"sunse"));
        return completion.isPopupShown();
    }));
    ModelIndex sunset;
    for (const ModelIndex& index : completion.handler().matchIndexes())
        if (picker->autoCompleteModel()->text(index) == String(L"Sunset"))
            sunset = index;
    ASSERT_TRUE(sunset.row() >= 0);
    completion.handler().completionAccepted.emit(sunset);
    EXPECT_EQ(predefined(L"Sunset"), picker->gradient().source());
    completion.hidePopup();
    ClearRecentGradients();
}

TEST(ChoicePickerCompletionScreenshot, OpenListLightAndDark)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        CompletionFixture f(dark, 300);
        ChoicePickerAutoComplete& completion = completionOf(*f.picker);
        f.typeInto("blue");
        ASSERT_TRUE(pumpUntil([&] { return completion.isPopupShown(); }));
        TransientWindow* popup = completion.handler().popupWindow();
        popup->Refresh();
        popup->Update();
        pumpPending();
        const wxRect area = f.window.frame->GetScreenRect().Union(popup->GetScreenRect());
        orvo::test::saveScreenshot(orvo::test::grabScreen(area), "colourpicker-completion", dark);
        completion.hidePopup();
    }
}

} // namespace
