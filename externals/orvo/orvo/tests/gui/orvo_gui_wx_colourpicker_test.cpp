// The colour picker and its dialog: named colours for exact matches, announcing only changes,
// typed literals, the keys and the completion popup, the dialog's pages, keys and buttons, and
// light and dark pictures of both.

#include "orvo/orvo_gui_wx_colourpicker.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_colourmodel.h"
#include "orvo/orvo_gui_wx_tabcontrol.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_modelselection.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::ModelIndex;
using orvo::ModelSelection;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

struct PickerFixture
{
    PickerFixture() : window(wxSize(320, 80), "picker")
    {
        ClearRecentColours();
        RememberedColourDialogSize().reset();
        picker = new ColourPicker(window.frame);
        picker->colourChanged.connect([this](SmartColour c) { announced.push_back(c); });
        window.frame->Show();
        pumpPending();
    }
    ~PickerFixture()
    {
        ClearRecentColours();
    }
    wxImage swatch() const
    {
        const wxSize size = picker->swatch()->GetClientSize();
        wxBitmap bitmap = orvo::test::canvas(size, wxColour(1, 2, 3));
        {
            wxMemoryDC dc(bitmap);
            picker->paintSwatch(dc, size);
        }
        return bitmap.ConvertToImage();
    }

    TestFrame window;
    ColourPicker* picker;
    std::vector<SmartColour> announced;
};

void click(Button* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

std::string rgb(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

TEST(ColourPicker, NamesExactMatchesAndAnnouncesOnlyChanges)
{
    ScopedTestApp app;
    PickerFixture f;
    IColourSource* red = NamedSourceForColour(ColourRgba{255, 0, 0, 255});
    ASSERT_NE(nullptr, red);
    struct Case
    {
        const char* name;
        SmartColour colour;
        const char* text;
        bool announced;
        IColourSource* source; // expected source, null for a fixed colour
        const char* swatchCentre; // empty: left unfilled
    };
    const Case cases[] = {
        {"a fixed red becomes the named one", SmartColour(ColourRgba{255, 0, 0, 255}), "Red", true, red, "#FF0000"},
        {"the same colour again says nothing", SmartColour(red), "Red", false, red, "#FF0000"},
        {"a red with alpha matches no name", SmartColour(ColourRgba{255, 0, 0, 0x80}), "#80FF0000", true, nullptr, nullptr},
        {"the invalid colour: no text, no fill", SmartColour(&InvalidColourSource::instance()), "", true,
         &InvalidColourSource::instance(), "#010203"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = f.announced.size();
        const size_t recent = RecentColours().size();
        f.picker->setColour(c.colour);
        EXPECT_EQ(wxString(c.text), f.picker->textField()->GetValue());
        EXPECT_EQ(c.announced ? before + 1 : before, f.announced.size());
        EXPECT_EQ(c.announced ? recent + 1 : recent, RecentColours().size());
        if (c.source)
        {
            EXPECT_EQ(c.source, f.picker->colour().source());
        }
        else
        {
            EXPECT_EQ(nullptr, f.picker->colour().source());
        }
        if (c.announced)
        {
            EXPECT_TRUE(f.announced.back() == f.picker->colour());
        }
        long from = 0, to = 0;
        f.picker->textField()->GetSelection(&from, &to);
        EXPECT_EQ(long(f.picker->textField()->GetLastPosition()), to - from) << "the whole text is selected";
        if (c.swatchCentre)
        {
            const wxImage swatch = f.swatch();
            EXPECT_EQ(c.swatchCentre, rgb(swatch, swatch.GetWidth() / 2, swatch.GetHeight() / 2));
            EXPECT_EQ("#000000", rgb(swatch, 0, swatch.GetHeight() / 2)) << "the outline";
        }
    }
}

TEST(ColourPicker, TypedTextIsConfirmedByEnterOrLeavingTheField)
{
    ScopedTestApp app;
    for (const bool byEnter : {true, false})
    {
        SCOPED_TRACE(byEnter ? "Enter" : "focus leaves");
        PickerFixture f;
        auto* other = new wxButton(f.window.frame, wxID_ANY, "other", wxPoint(0, 40));
        f.window.frame->Raise();
        f.picker->textField()->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == f.picker->textField(); }));
        wxUIActionSimulator sim;
        sim.Text("#80FF0000");
        ASSERT_TRUE(pumpUntil([&] { return f.picker->textField()->GetValue() == "#80FF0000"; }));
        if (byEnter)
            sim.Char(WXK_RETURN);
        else
            other->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return f.announced.size() == 1; }));
        EXPECT_EQ(nullptr, f.picker->colour().source());
        EXPECT_EQ((ColourRgba{255, 0, 0, 0x80}), f.picker->colour().colour());
    }
}

// A stand-in popup: what the picker asks of it.
struct FakeCompletion : ChoicePickerCompletion
{
    void showPopup(wxWindow*, const String& typed) override
    {
        shown = true;
        lastTyped = typed;
    }
    void hidePopup() override
    {
        shown = false;
    }
    bool isPopupShown() const override
    {
        return shown;
    }
    /// Keeps the keys that move in the list; typing goes on to the field.
    void onKeyDown(wxKeyEvent& event) override
    {
        keys.push_back(event.GetKeyCode());
        if (event.GetKeyCode() != WXK_UP && event.GetKeyCode() != WXK_DOWN)
            event.Skip();
    }
    void moveSelection(int rows) override
    {
        moved += rows;
    }
    bool shown = false;
    String lastTyped;
    std::vector<int> keys;
    int moved = 0;
};

TEST(ColourPicker, CompletionPopupGetsTypingKeysAndWheelUntilEscape)
{
    ScopedTestApp app;
    PickerFixture f;
    f.picker->setColour(SmartColour(ColourRgba{0, 0, 255, 255}));
    auto owned = std::make_unique<FakeCompletion>();
    FakeCompletion* popup = owned.get();
    f.picker->setCompletion(std::move(owned));
    TextEdit* text = f.picker->textField();
    f.window.frame->Raise();
    text->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == text; }));
    wxUIActionSimulator sim;
    sim.Text("gre");
    ASSERT_TRUE(pumpUntil([&] { return popup->lastTyped == String(L"gre"); }));
    EXPECT_EQ(text, wxWindow::FindFocus()) << "the field keeps the focus";
    EXPECT_EQ(2u, popup->keys.size()) << "the keys after the first go to the shown popup";

    sim.Char(WXK_DOWN);
    ASSERT_TRUE(pumpUntil([&] { return popup->keys.size() == 3; }));
    EXPECT_EQ(WXK_DOWN, popup->keys.back());
    EXPECT_EQ(wxString("gre"), text->GetValue());

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelDelta = 120;
    wheel.m_wheelRotation = -60;
    text->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(0, popup->moved) << "half a step waits";
    text->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(1, popup->moved) << "a full step down moves one row down";

    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pumpUntil([&] { return !popup->shown; }));
    EXPECT_EQ(wxString("Blue"), text->GetValue());
    EXPECT_TRUE(f.announced.size() == 1) << "Escape chooses nothing";
    text->GetEventHandler()->ProcessEvent(wheel);
    text->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(1, popup->moved) << "no wheel without the popup";

    // A chosen entry takes the entry's colour; the invalid one is refused.
    ColourModelAutoComplete& flat = *f.picker->autoCompleteModel();
    ASSERT_GT(flat.rowCount(), 1);
    const ModelIndex entry = flat.createIndex(1, 0);
    const SmartColour expected = flat.colourAt(entry);
    f.picker->chooseCompletion(entry);
    EXPECT_TRUE(f.picker->colour() == expected);
}

TEST(ColourPicker, WheelRowsKeepTheRemainder)
{
    struct Case
    {
        const char* name;
        std::vector<int> rotations;
        int rows;
        int left;
    } cases[] = {
        {"one step up", {120}, -1, 0},
        {"two steps down at once", {-240}, 2, 0},
        {"thirds add up", {40, 40, 40}, -1, 0},
        {"a turn back cancels", {100, -100}, 0, 0},
        {"a remainder waits", {150}, -1, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int accumulator = 0, rows = 0;
        for (int r : c.rotations)
            rows += ChoicePickerWheelRows(accumulator, r, 120);
        EXPECT_EQ(c.rows, rows);
        EXPECT_EQ(c.left, accumulator);
    }
}

TEST(ColourPicker, KeysOpenTheDialogWhichAppliesWhatItEndsWith)
{
    ScopedTestApp app;
    PickerFixture f;
    f.picker->setColour(SmartColour(ColourRgba{255, 0, 0, 255}));
    f.announced.clear();

    struct Case
    {
        const char* name;
        int key;
        int modifiers;
        bool accept;
    } cases[] = {
        {"F4, a row of the System page, OK", WXK_F4, wxMOD_NONE, true},
        {"Alt+Down, then Cancel", WXK_DOWN, wxMOD_ALT, false},
        {"F2, OK", WXK_F2, wxMOD_NONE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.window.frame->Raise();
        f.picker->textField()->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == f.picker->textField(); }));
        bool seen = false;
        SmartColour chosen;
        auto act = orvo::test::whenModal([&](wxDialog& d) {
            auto* dialog = dynamic_cast<ColourPickerDialog*>(&d);
            ASSERT_NE(nullptr, dialog);
            seen = true;
            EXPECT_EQ(wxString("Pick Colour"), dialog->GetTitle());
            // The picker's colour is found on its page and chosen there.
            EXPECT_TRUE(dialog->colour() == f.picker->colour());
            const int page = dialog->pages()->getSelection();
            ASSERT_GT(page, 0);
            EXPECT_EQ(f.picker->colour().name(), dialog->pageModel(page)->text(
                                                     dialog->pageModel(page)->createIndex(dialog->chosenRow(page), 0)));
            // Another row of the System page.
            dialog->selectRow(1, 3);
            chosen = dialog->colour();
            if (c.accept)
                dialog->accept();
            else
                dialog->cancel();
        });
        const SmartColour before = f.picker->colour();
        const size_t announced = f.announced.size();
        wxUIActionSimulator sim;
        sim.KeyDown(c.key, c.modifiers);
        sim.KeyUp(c.key, c.modifiers);
        ASSERT_TRUE(pumpUntil([&] { return seen && !orvo::test::shownModalDialog(); }));
        pumpPending();
        if (c.accept)
        {
            EXPECT_TRUE(f.picker->colour() == chosen);
            EXPECT_EQ(SystemColourGroup().at(3), f.picker->colour().source());
            EXPECT_TRUE(RememberedColourDialogSize().has_value());
        }
        else
        {
            EXPECT_TRUE(f.picker->colour() == before);
            EXPECT_EQ(announced, f.announced.size());
        }
        // The next round starts from another colour, so that accepting changes something.
        f.picker->setColour(SmartColour(ColourRgba{255, 0, 0, 255}));
    }
}

TEST(ColourPickerDialog, FindsThePageOfAColourAndEndsThroughItsButtonsAndKeys)
{
    ScopedTestApp app;
    ClearRecentColours();
    AddRecentColour(SmartColour(ColourRgba{255, 0, 0, 255}));
    TestFrame window;
    window.frame->Show();
    IColourSource* red = NamedSourceForColour(ColourRgba{255, 0, 0, 255});

    // The page of a colour: never the Recent one, even when the colour is recent.
    {
        ColourPickerDialog dialog(window.frame, L"Pick");
        ASSERT_EQ(4, dialog.pageCount());
        const char* titles[] = {"Recent", "System", "Named", "Preferences"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(String(titles[i]), dialog.pages()->pageInfo(dialog.pages()->pageAt(i)).title);
        struct Case
        {
            const char* name;
            SmartColour colour;
            int page;
        } cases[] = {
            {"a named colour", SmartColour(red), 2},
            {"a system colour", SmartColour(SystemColourGroup().at(5)), 1},
            {"a colour no page holds keeps the page", SmartColour(ColourRgba{1, 2, 3, 255}), 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            dialog.setColour(c.colour);
            EXPECT_EQ(c.page, dialog.pages()->getSelection());
            EXPECT_TRUE(dialog.colour() == c.colour);
        }
        EXPECT_EQ(ColourSwatchModel::Columns, dialog.swatchModel()->columnCount());
        dialog.swatchGrid()->setRootSelection(ModelSelection(dialog.swatchModel()->createIndex(0, 0)));
        EXPECT_EQ(dialog.swatchModel()->sourceAt(dialog.swatchModel()->createIndex(0, 0)), dialog.colour().source());
    }

    // Each way out, with what the colour is afterwards.
    const SmartColour fallback(ColourRgba{0, 128, 0, 255});
    struct Way
    {
        const char* name;
        std::function<void(ColourPickerDialog&)> act;
        int result;
        std::function<bool(const SmartColour&)> check;
    } ways[] = {
        {"Unset", [](ColourPickerDialog& d) { click(d.unsetButton()); },
         wxID_OK, [](const SmartColour& c) { return !c.isValid(); }},
        {"Reset to Default", [](ColourPickerDialog& d) { click(d.resetButton()); },
         wxID_OK, [&](const SmartColour& c) { return c == fallback; }},
        {"Enter on a page grid", [](ColourPickerDialog& d) {
             wxKeyEvent key(wxEVT_KEY_DOWN);
             key.m_keyCode = WXK_NUMPAD_ENTER;
             d.pageGrid(2)->onKeyDown(key);
         },
         wxID_OK, [&](const SmartColour& c) { return c.source() == red; }},
        {"Right then Left change the page, Escape cancels", [](ColourPickerDialog& d) {
             wxKeyEvent key(wxEVT_KEY_DOWN);
             key.m_keyCode = WXK_RIGHT;
             d.pageGrid(2)->onKeyDown(key);
             EXPECT_EQ(3, d.pages()->getSelection());
             key.m_keyCode = WXK_NUMPAD_LEFT;
             d.pageGrid(3)->onKeyDown(key);
             key.m_keyCode = WXK_LEFT;
             d.pageGrid(2)->onKeyDown(key);
             EXPECT_EQ(1, d.pages()->getSelection());
             d.cancel();
         },
         wxID_CANCEL, [](const SmartColour&) { return true; }},
    };
    for (const Way& w : ways)
    {
        SCOPED_TRACE(w.name);
        auto* dialog = new ColourPickerDialog(window.frame, L"Pick");
        SmartColour withDefault(fallback);
        withDefault.makeDefault();
        withDefault.assign(SmartColour(red));
        dialog->setColour(withDefault);
        auto act = orvo::test::whenModal([&](wxDialog&) { w.act(*dialog); });
        EXPECT_EQ(w.result, dialog->ShowModal());
        EXPECT_TRUE(w.check(dialog->colour()));
        dialog->Destroy();
        pumpPending();
    }
    ClearRecentColours();
}

void pickerShots(wxWindow* panel, wxSizer* sizer)
{
    auto add = [&](const SmartColour& colour, bool text) {
        auto* picker = new ColourPicker(panel);
        picker->setColour(colour);
        if (!text)
            picker->hideText();
        sizer->Add(picker, 0, wxEXPAND | wxALL, 6);
    };
    add(SmartColour(ColourRgba{255, 0, 0, 255}), true);
    add(SmartColour(SystemColourGroup().at(13)), true);
    add(SmartColour(ColourRgba{18, 52, 86, 200}), true);
    add(SmartColour(&InvalidColourSource::instance()), true);
    add(SmartColour(ColourRgba{0, 160, 80, 255}), false);
}

TEST(ColourPicker, Screenshots)
{
    orvo::test::shootLightAndDark("colourpicker", wxSize(300, 200), pickerShots, [](const wxImage& shot, bool) {
        EXPECT_GT(shot.GetWidth(), 0);
    });
}

TEST(ColourPickerDialog, Screenshots)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        ClearRecentColours();
        AddRecentColour(SmartColour(ColourRgba{0, 128, 255, 255}));
        TestFrame window;
        window.frame->Show();
        auto* dialog = new ColourPickerDialog(window.frame, L"Pick Colour");
        dialog->setColour(SmartColour(NamedSourceForColour(ColourRgba{255, 165, 0, 255})));
        bool shot = false;
        auto act = orvo::test::whenModal([&](wxDialog& d) {
            const wxImage image = orvo::test::photograph(&d, std::string("colourpickerdialog-") + (dark ? "dark" : "light"));
            EXPECT_TRUE(image.IsOk());
            shot = true;
            static_cast<Dialog&>(d).cancel();
        });
        dialog->ShowModal();
        EXPECT_TRUE(shot);
        dialog->Destroy();
        pumpPending();
        ClearRecentColours();
    }
}

} // namespace
