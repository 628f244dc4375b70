// The gradient picker, its dialog and the gradient editor: the swatch of the invalid gradient,
// announcing only changes, the dialog's pages and buttons, the editor's stop and midpoint
// operations by field and by mouse, the Custom entry's dialog, and light and dark pictures.

#include "orvo/orvo_gui_wx_gradientpicker.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include <cmath>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_colourpicker.h"
#include "orvo/orvo_gui_wx_gradienteditor.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_gradientmodel.h"
#include "orvo/orvo_gui_wx_knobedit.h"
#include "orvo/orvo_gui_wx_spinbox.h"
#include "orvo/orvo_gui_wx_tabcontrol.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ColourRgba;
using orvo::ModelIndex;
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

Gradient threeStops()
{
    Gradient g;
    g.setEvenStops({GradientStop(SmartColour(ColourRgba{255, 0, 0, 255})), GradientStop(SmartColour(ColourRgba{0, 255, 0, 255})),
                    GradientStop(SmartColour(ColourRgba{0, 0, 255, 255}))});
    return g;
}

std::string rgb(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

/// The gradient editor's dialog on screen (over another modal dialog), or null.
GradientEditorDialog* shownEditor()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<GradientEditorDialog*>(w); d && d->IsModal() && d->IsShownOnScreen())
            return d;
    return nullptr;
}

void click(Button* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

TEST(GradientPicker, InvalidIsBlackAndOnlyChangesAreAnnounced)
{
    ScopedTestApp app;
    ClearRecentGradients();
    TestFrame window(wxSize(320, 80), "gradient picker");
    auto* picker = new GradientPicker(window.frame);
    std::vector<SmartGradient> announced;
    picker->gradientChanged.connect([&](SmartGradient g) { announced.push_back(g); });
    window.frame->Show();
    pumpPending();
    IGradientSource* sunset = predefined(L"Sunset");
    ASSERT_NE(nullptr, sunset);

    struct Case
    {
        const char* name;
        SmartGradient gradient;
        bool announced;
        const char* text;
    } cases[] = {
        {"a named gradient", SmartGradient(sunset), true, "Sunset"},
        {"the same again", SmartGradient(sunset), false, "Sunset"},
        // A fixed gradient equal to a named one stays fixed.
        {"a fixed copy of it", SmartGradient(sunset->gradient()), true, nullptr},
        {"the invalid gradient", SmartGradient(), true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = announced.size();
        picker->setGradient(c.gradient);
        EXPECT_EQ(c.announced ? before + 1 : before, announced.size());
        EXPECT_TRUE(picker->gradient() == c.gradient);
        EXPECT_EQ(picker->gradient().name(), String(picker->textField()->GetValue()));
        if (c.text)
        {
            EXPECT_EQ(wxString(c.text), picker->textField()->GetValue());
        }
    }
    ASSERT_EQ(3u, RecentGradients().size());
    EXPECT_EQ(nullptr, RecentGradients()[1].source()) << "the fixed copy is recent, not matched to Sunset";

    const wxSize size(40, 20);
    wxBitmap bitmap = orvo::test::canvas(size, wxColour(1, 2, 3));
    {
        wxMemoryDC dc(bitmap);
        picker->paintSwatch(dc, size);
    }
    const wxImage swatch = bitmap.ConvertToImage();
    EXPECT_EQ("#000000", rgb(swatch, size.x / 2, size.y / 2));
    EXPECT_EQ("#000000", rgb(swatch, 0, 0));

    // A confirmed text is only shown back.
    picker->setGradient(SmartGradient(sunset));
    picker->textField()->ChangeValue("Ocean");
    picker->textField()->setEdited();
    picker->textField()->commit();
    EXPECT_EQ(wxString("Sunset"), picker->textField()->GetValue());
    EXPECT_TRUE(picker->gradient() == SmartGradient(sunset));
    ClearRecentGradients();
}

TEST(GradientPickerDialog, FindsThePageAndEndsThroughItsButtons)
{
    ScopedTestApp app;
    ClearRecentGradients();
    IGradientSource* sunset = predefined(L"Sunset");
    AddRecentGradient(SmartGradient(sunset));
    TestFrame window;
    window.frame->Show();
    {
        GradientPickerDialog dialog(window.frame, L"Pick");
        ASSERT_EQ(1 + GradientGroups::instance().count(), dialog.pageCount());
        dialog.setGradient(SmartGradient(sunset));
        const int page = dialog.pages()->getSelection();
        EXPECT_EQ(1 + GradientGroups::instance().indexOf(L"Predefined"), page) << "not the Recent page";
        EXPECT_EQ(wxString("Sunset"), dialog.pageModel(page)->text(dialog.pageModel(page)->createIndex(dialog.chosenRow(page), 0)));
        // Another row is taken as the dialog's gradient.
        dialog.selectRow(page, 0);
        EXPECT_TRUE(dialog.gradient() ==
                    static_cast<GradientModelGroupModel*>(dialog.pageModel(page))->entryGradient(ModelIndex(0, 0)));
    }

    // Reset to the default; Custom through the editor, cancelled and accepted.
    struct Way
    {
        const char* name;
        bool custom;
        int editorResult; // for Custom
        int result;
    } ways[] = {
        {"Reset to Default", false, 0, wxID_OK},
        {"Custom, editor cancelled, then Cancel", true, wxID_CANCEL, wxID_CANCEL},
        {"Custom, editor accepted", true, wxID_OK, wxID_OK},
    };
    for (const Way& w : ways)
    {
        SCOPED_TRACE(w.name);
        auto* dialog = new GradientPickerDialog(window.frame, L"Pick");
        SmartGradient start(sunset);
        start.makeDefault();
        start.assign(SmartGradient(threeStops()));
        dialog->setGradient(start);
        bool editorSeen = false;
        auto act = orvo::test::whenModal([&](wxDialog& d) {
            if (!w.custom)
            {
                click(dialog->resetButton());
                return;
            }
            click(dialog->customButton());
            if (orvo::test::shownModalDialog() == dialog)
                dialog->cancel();
        });
        std::unique_ptr<orvo::test::WhenShown> inner;
        if (w.custom)
            inner = std::make_unique<orvo::test::WhenShown>(
                [] { return shownEditor() != nullptr; },
                [&] {
                    GradientEditorDialog* editor = shownEditor();
                    editorSeen = true;
                    EXPECT_EQ(3, editor->panel()->gradient().count()) << "the editor starts from the current gradient";
                    editor->panel()->editor()->select(1);
                    editor->panel()->deleteNode();
                    editor->endDialog(w.editorResult);
                },
                [] {});
        EXPECT_EQ(w.result, dialog->ShowModal());
        if (!w.custom)
        {
            EXPECT_TRUE(dialog->gradient() == SmartGradient(sunset));
        }
        else
        {
            EXPECT_TRUE(editorSeen);
            if (w.editorResult == wxID_OK)
            {
                EXPECT_EQ(nullptr, dialog->gradient().source()) << "a fixed gradient";
                EXPECT_EQ(2, dialog->gradient().gradient().count());
            }
        }
        dialog->Destroy();
        pumpPending();
    }
    ClearRecentGradients();
}

struct EditorFixture
{
    EditorFixture() : window(wxSize(360, 300), "gradient editor")
    {
        panel = new GradientEditorPanel(window.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(sizer);
        window.frame->Show();
        window.frame->Layout();
        pumpPending();
    }
    GradientEditor& editor() const
    {
        return *panel->editor();
    }
    TestFrame window;
    GradientEditorPanel* panel;
};

TEST(GradientEditorPanel, FieldsFollowTheSelectedStopAndEditIt)
{
    ScopedTestApp app;
    EditorFixture f;
    Gradient two;
    two.setTwoColours(SmartColour(ColourRgba{0, 0, 0, 255}), 0.5, SmartColour(ColourRgba{255, 255, 255, 255}));
    f.panel->setGradient(two);
    for (int i : {0, 1})
    {
        SCOPED_TRACE(i);
        f.editor().select(i);
        EXPECT_FALSE(f.panel->position()->IsEnabled());
        EXPECT_FALSE(f.panel->deleteButton()->IsEnabled());
        EXPECT_EQ(i, f.panel->nodeIndex()->value());
    }

    // Add with stop 0 selected: halfway between stops 0 and 1, in the colour found there.
    f.editor().select(0);
    f.panel->addNode();
    ASSERT_EQ(3, f.panel->gradient().count());
    EXPECT_EQ(1, f.editor().selection());
    EXPECT_DOUBLE_EQ(0.5, f.panel->gradient().position(1));
    EXPECT_EQ(f.panel->gradient().sample(0.5), f.panel->gradient().stop(1).colour.colour());
    EXPECT_TRUE(f.panel->position()->IsEnabled());
    EXPECT_EQ(1, f.panel->nodeIndex()->value());
    EXPECT_EQ(2, f.panel->nodeIndex()->maximum());

    // Position and Mid Point fields edit the selected stop.
    f.panel->position()->setValue(0.25);
    f.panel->position()->valueChanged.emit(0.25);
    EXPECT_DOUBLE_EQ(0.25, f.panel->gradient().position(1));
    f.panel->midPoint()->valueChanged.emit(0.5);
    EXPECT_DOUBLE_EQ(0.5, f.panel->gradient().stop(1).midpoint) << "0.5 stays linear";
    f.panel->midPoint()->valueChanged.emit(0.2);
    EXPECT_DOUBLE_EQ(0.8, f.panel->gradient().stop(1).midpoint);
    f.panel->nodeColour()->setColour(SmartColour(ColourRgba{255, 0, 0, 255}));
    EXPECT_EQ((ColourRgba{255, 0, 0, 255}), f.panel->gradient().stop(1).colour.colour());

    // Deleting the selected inner stop selects the one that takes its index.
    f.panel->setGradient(threeStops());
    f.editor().select(0);
    f.panel->addNode(); // at 0.25, as stop 1
    ASSERT_EQ(4, f.panel->gradient().count());
    f.editor().select(1);
    f.panel->deleteNode();
    EXPECT_EQ(3, f.panel->gradient().count());
    EXPECT_EQ(1, f.editor().selection());
    EXPECT_DOUBLE_EQ(0.5, f.panel->gradient().position(1));
}

TEST(GradientEditor, MarkersAreHitAndDraggedWithTheMouse)
{
    ScopedTestApp app;
    EditorFixture f;
    f.panel->setGradient(threeStops());
    GradientEditor& e = f.editor();
    e.select(1);
    pumpPending();
    const wxSize size = e.GetClientSize();
    const int barX = e.u(3) + 1, barW = size.x - 2 * (e.u(3) + 1);
    const int boxY = size.y - 5; // inside the boxes, below the midpoint handle
    auto stopX = [&](int i) { return barX + int(barW * e.gradient().position(i)); };
    EXPECT_EQ(0, e.hitTest(wxPoint(stopX(0), boxY)));
    EXPECT_EQ(1, e.hitTest(wxPoint(stopX(1), boxY)));
    EXPECT_EQ(2, e.hitTest(wxPoint(stopX(2), boxY)));
    EXPECT_EQ(-1, e.hitTest(wxPoint(size.x / 2, 2))) << "the preview is not a marker";
    const int handleX = barX + int(barW * 0.75);
    const int handleY = size.y - e.u(16) + 1 + e.u(3);
    EXPECT_EQ(GradientEditor::MidpointHandle, e.hitTest(wxPoint(handleX, handleY)));

    wxUIActionSimulator sim;
    auto drag = [&](wxPoint from, wxPoint to) {
        sim.MouseMove(e.ClientToScreen(from));
        pumpPending();
        sim.MouseDown();
        pumpPending();
        sim.MouseMove(e.ClientToScreen(to));
        pumpPending();
        sim.MouseUp();
        ASSERT_TRUE(pumpUntil([&] { return !e.HasCapture(); }));
        pumpPending();
    };
    // The midpoint handle: fully right gives 0, fully left 1.
    drag(wxPoint(handleX, handleY), wxPoint(size.x - 1, handleY));
    EXPECT_DOUBLE_EQ(0.0, e.gradient().stop(1).midpoint);
    const int rightHandle = barX + int(barW * 1.0);
    drag(wxPoint(rightHandle - 1, handleY), wxPoint(0, handleY));
    EXPECT_DOUBLE_EQ(1.0, e.gradient().stop(1).midpoint);

    // An inner stop moves; the ends never do.
    const int w = size.x - 2 * e.u(3) - 2;
    drag(wxPoint(stopX(1), boxY), wxPoint(w / 4, boxY));
    EXPECT_NEAR(0.25, e.gradient().position(1), 0.01);
    EXPECT_EQ(1, e.selection());
    drag(wxPoint(stopX(0), boxY), wxPoint(w / 2, boxY));
    EXPECT_DOUBLE_EQ(0.0, e.gradient().position(0));
    EXPECT_EQ(0, e.selection()) << "a press selects even an end";
}

TEST(GradientModelGroupPicker, TheEditorDecidesWhetherTheTargetChanges)
{
    ScopedTestApp app;
    TestFrame window;
    window.frame->Show();
    for (const int end : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(end == wxID_OK ? "OK" : "Cancel");
        IGradientSource* sunset = predefined(L"Sunset");
        SmartGradient target(sunset);
        GradientModelGroupPicker custom;
        auto act = orvo::test::whenModal([&](wxDialog& d) {
            auto* editor = dynamic_cast<GradientEditorDialog*>(&d);
            ASSERT_NE(nullptr, editor);
            EXPECT_EQ(wxString("Gradient Editor"), editor->GetTitle());
            EXPECT_TRUE(editor->panel()->gradient() == sunset->gradient());
            editor->endDialog(end);
        });
        EXPECT_EQ(end == wxID_OK, custom.apply(window.frame, 0, target));
        if (end == wxID_OK)
        {
            EXPECT_EQ(nullptr, target.source()) << "fixed even when nothing was edited";
            EXPECT_TRUE(target.gradient() == sunset->gradient());
        }
        else
        {
            EXPECT_EQ(sunset, target.source());
        }
        pumpPending();
    }
}

TEST(GradientPicker, Screenshots)
{
    IGradientSource* sunset = predefined(L"Sunset");
    orvo::test::shootLightAndDark("gradientpicker", wxSize(300, 140), [&](wxWindow* panel, wxSizer* sizer) {
        for (const SmartGradient& g : {SmartGradient(sunset), SmartGradient(threeStops()), SmartGradient()})
        {
            auto* picker = new GradientPicker(panel);
            picker->setGradient(g);
            sizer->Add(picker, 0, wxEXPAND | wxALL, 6);
        }
    });
}

TEST(GradientPickerAndEditorDialogs, Screenshots)
{
    IGradientSource* sunset = predefined(L"Sunset");
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        TestFrame window;
        window.frame->Show();
        const std::string suffix = dark ? "-dark" : "-light";
        {
            auto* dialog = new GradientPickerDialog(window.frame, L"Pick Gradient");
            dialog->setGradient(SmartGradient(sunset));
            auto act = orvo::test::whenModal([&](wxDialog& d) {
                EXPECT_TRUE(orvo::test::photograph(&d, "gradientpickerdialog" + suffix).IsOk());
                static_cast<Dialog&>(d).cancel();
            });
            dialog->ShowModal();
            dialog->Destroy();
        }
        {
            auto* dialog = new GradientEditorDialog(window.frame, L"Gradient Editor");
            dialog->panel()->setGradient(threeStops());
            dialog->panel()->editor()->select(1);
            auto act = orvo::test::whenModal([&](wxDialog& d) {
                EXPECT_TRUE(orvo::test::photograph(&d, "gradienteditor" + suffix).IsOk());
                static_cast<Dialog&>(d).cancel();
            });
            dialog->ShowModal();
            dialog->Destroy();
        }
        pumpPending();
    }
}

} // namespace
