#include "orvo/orvo_gui_wx_taskdialog.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_customdialog.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_taskbutton.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

TaskButton* linkWithId(wxWindow* dialog, int id)
{
    return dynamic_cast<TaskButton*>(wxWindow::FindWindowById(id, dialog));
}

TEST(TaskButton, SizeFollowsLabelAndNoteButNotTheExtraText)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    auto* plain = new TaskButton(frame, wxID_ANY, TaskButtonContent{Icon(), String(), L"Replace", String(), String()});
    auto* noted = new TaskButton(frame, wxID_ANY, TaskButtonContent{Icon(), String(), L"Replace", L"one\ntwo", String()});
    auto* extra =
        new TaskButton(frame, wxID_ANY, TaskButtonContent{Icon(), String(), L"Replace", L"one\ntwo", L"A long third text"});
    ASSERT_EQ(2u, noted->noteLines().size());
    EXPECT_EQ(plain->GetMinSize().y + 5 + 2 * noted->noteLineHeight(), noted->GetMinSize().y);
    EXPECT_EQ(noted->GetMinSize(), extra->GetMinSize());
    frame->Destroy();
    pumpPending();
}

// The frame appears with the mouse and deepens with the focus; without either only the label
// stands on white.
TEST(TaskButton, LightFrameFollowsHoverAndFocus)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(20, 20), wxSize(400, 200));
    auto* other = new wxWindow(frame, wxID_ANY, wxPoint(300, 150), wxSize(10, 10));
    auto* button = new TaskButton(frame, wxID_ANY, TaskButtonContent{Icon(), String(), L"Keep both files", String(), String()});
    button->Move(10, 10);
    frame->Show();
    pumpPending();
    auto edge = [&] {
        orvo::gui::wx::Canvas& canvas = const_cast<Canvas&>(button->canvas());
        const wxImage image = canvas.renderBase().ConvertToImage();
        const int y = image.GetHeight() / 2;
        return wxColour(image.GetRed(0, y), image.GetGreen(0, y), image.GetBlue(0, y));
    };
    frame->Raise();
    other->SetFocus();
    ASSERT_TRUE(orvo::test::pumpUntil([&] { return wxWindow::FindFocus() == other; }));
    pumpPending();
    EXPECT_EQ(*wxWHITE, edge());

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(button->isHot());
    TaskButton::Frame hot, both;
    TaskButton::lightFrame(true, false, hot);
    TaskButton::lightFrame(true, true, both);
    auto near = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) < 40 && std::abs(a.Green() - b.Green()) < 40 && std::abs(a.Blue() - b.Blue()) < 40;
    };
    EXPECT_TRUE(near(hot.outer, edge())) << edge().GetAsString().ToStdString();
    button->SetFocus();
    ASSERT_TRUE(orvo::test::pumpUntil([&] { return wxWindow::FindFocus() == button; }));
    pumpPending();
    EXPECT_TRUE(near(both.outer, edge())) << edge().GetAsString().ToStdString();
    EXPECT_LT(edge().Red(), 180) << "focused and hot is the darker border";
    frame->Destroy();
    pumpPending();
}

TaskDialogSpec sampleSpec()
{
    TaskDialogSpec spec;
    spec.caption = L"Workbench";
    spec.icon = FindThemedPng(std::string("question.48x48.png"));
    spec.mainInstruction = L"The calibration has unsaved changes";
    spec.content = L"Save them before the ECU is disconnected? Changes that are not saved are lost.";
    spec.contentWrapWidth = 360;
    spec.commandLinks = {ButtonSpec(wxID_SAVE, L"Save and disconnect", 0, 0x900, Icon(), L"The calibration file is written first."),
                         ButtonSpec(wxID_DELETE, L"Disconnect without saving", ButtonSpec::kDefault, 0x900, Icon(),
                                    L"The changes are lost.\nThe ECU keeps what it has.")};
    spec.buttons = {ButtonSpec(wxID_CANCEL)};
    spec.verificationText = L"Do not ask again";
    return spec;
}

TEST(TaskDialog, ScreenshotsAndAnswers)
{
    for (bool darkTheme : {false, true})
    {
        SCOPED_TRACE(darkTheme ? "dark" : "light");
        ScopedTestApp app;
        orvo::test::DarkTheme dark(darkTheme);
        orvo::test::MessageBoxArt art(*app.get());
        TaskDialog dialog(nullptr, sampleSpec());
        EXPECT_EQ(MainInstructionColour(), dialog.mainInstructionLabel()->GetForegroundColour());
        EXPECT_EQ(darkTheme ? wxColour(122, 192, 255) : wxColour(0, 51, 153), MainInstructionColour());
        const wxColour top = darkTheme ? GetSystemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE;
        EXPECT_EQ(top, dialog.topPanel()->backgroundColour());
        ASSERT_NE(nullptr, dialog.separatorPanel());
        EXPECT_EQ(1, dialog.separatorPanel()->GetSize().y);

        auto driver = orvo::test::whenModal([&](wxDialog& d) {
            EXPECT_EQ(linkWithId(&d, wxID_DELETE), d.GetDefaultItem());
            orvo::test::photograph(&d, darkTheme ? "taskdialog-dark" : "taskdialog-light");
            dialog.verificationBox()->SetValue(true);
            orvo::test::clickOn(linkWithId(&d, wxID_SAVE));
        });
        EXPECT_EQ(wxID_SAVE, dialog.ShowModal());
        EXPECT_TRUE(dialog.isVerificationChecked());
    }
}

TEST(TaskDialog, CommandLinksDefaultsAndOptionalAreas)
{
    ScopedTestApp app;
    TaskDialogSpec spec;
    spec.commandLinks = {ButtonSpec(wxID_HIGHEST + 1, String(), ButtonSpec::kDefault),
                         ButtonSpec(wxID_HIGHEST + 2, L"Second", ButtonSpec::kDefault),
                         ButtonSpec(wxID_HIGHEST + 3, L"Stays", ButtonSpec::kKeepOpen)};
    spec.buttons = {ButtonSpec(wxID_HIGHEST + 4), ButtonSpec(wxID_OK)};
    spec.verificationText = L"Check";
    spec.separator = false;
    TaskDialog dialog(nullptr, spec);
    EXPECT_EQ(nullptr, dialog.separatorPanel());
    EXPECT_EQ(wxString("_"), wxWindow::FindWindowById(wxID_HIGHEST + 4, &dialog)->GetLabel());
    EXPECT_EQ(wxString("OK"), wxWindow::FindWindowById(wxID_OK, &dialog)->GetLabel());
    EXPECT_EQ(linkWithId(&dialog, wxID_HIGHEST + 2), dialog.GetDefaultItem()) << "the last default wins";

    auto driver = orvo::test::whenModal([&](wxDialog& d) {
        EXPECT_EQ(linkWithId(&d, wxID_HIGHEST + 2), wxWindow::FindFocus());
        linkWithId(&d, wxID_HIGHEST + 3)->click();
        EXPECT_TRUE(d.IsModal()) << "a link that keeps the dialog open";
        linkWithId(&d, wxID_HIGHEST + 1)->click();
    });
    EXPECT_EQ(wxID_HIGHEST + 1, dialog.ShowModal());

    spec.buttonArea = false;
    TaskDialog bare(nullptr, spec);
    EXPECT_EQ(nullptr, bare.buttonPanel());
    EXPECT_EQ(nullptr, bare.verificationBox());
    EXPECT_FALSE(bare.isVerificationChecked());
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(wxID_OK, &bare));
}

TEST(CustomDialog, HeadingsButtonsAndPlacement)
{
    ScopedTestApp app;
    struct Case
    {
        const wchar_t* message;
        bool heading;
        bool body;
    };
    const Case cases[] = {
        {L"Upload finished\n\nThe ECU restarts now.", true, true},
        {L"First line\nsecond line\n\nlater", false, true},
        {L"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(String(c.message).ToStdString());
        CustomDialog dialog(nullptr, L"Workbench", c.message);
        EXPECT_EQ(c.heading, dialog.headingLabel() != nullptr);
        EXPECT_EQ(c.body, dialog.bodyLabel() != nullptr);
        if (c.heading)
        {
            EXPECT_EQ(12, dialog.headingLabel()->GetFont().GetPointSize());
            EXPECT_EQ(MainInstructionColour(), dialog.headingLabel()->GetForegroundColour());
            EXPECT_EQ(wxString("Upload finished"), dialog.headingLabel()->GetLabel());
        }
    }

    // The message-box look puts every button on the right, each at least 86 pixels wide.
    CustomDialog box(nullptr, L"Workbench", L"Question?");
    box.useMessageBoxLook();
    box.addButton(wxID_YES, String(), 0, 0);
    box.addButton(wxID_NO, String(), 0, 0x900);
    EXPECT_EQ(2u, box.rightGroup()->GetItemCount());
    EXPECT_EQ(0u, box.leftGroup()->GetItemCount() + box.centreGroup()->GetItemCount());
    EXPECT_GE(box.rightGroup()->GetItem(size_t(0))->GetWindow()->GetEffectiveMinSize().x, 86);

    CustomDialog plain(nullptr, L"Workbench", L"Plain");
    plain.addButton(wxID_OK, String(), 0, 0);
    plain.addButton(wxID_APPLY, String(), 0, 0x900);
    plain.addButton(wxID_CANCEL, String(), 0, wxALIGN_RIGHT);
    EXPECT_EQ(1u, plain.leftGroup()->GetItemCount());
    EXPECT_EQ(1u, plain.centreGroup()->GetItemCount());
    EXPECT_EQ(1u, plain.rightGroup()->GetItemCount());

    // Without a parent the dialog stands over the application's top window.
    auto* top = new wxFrame(nullptr, wxID_ANY, "top", wxPoint(100, 100), wxSize(700, 500));
    wxTheApp->SetTopWindow(top);
    top->Show();
    pumpPending();
    auto driver = orvo::test::whenModal([&](wxDialog& d) {
        const wxPoint centre = d.GetScreenRect().GetPosition() + d.GetSize() / 2;
        const wxPoint topCentre = top->GetScreenRect().GetPosition() + top->GetSize() / 2;
        EXPECT_NEAR(topCentre.x, centre.x, 2);
        EXPECT_NEAR(topCentre.y, centre.y, 2);
        d.Close();
    });
    EXPECT_EQ(wxID_CANCEL, plain.ShowModal()) << "the close button gives the cancel id";
    top->Destroy();
    pumpPending();
}

TEST(CustomDialog, Screenshots)
{
    for (bool darkTheme : {false, true})
    {
        ScopedTestApp app;
        orvo::test::DarkTheme dark(darkTheme);
        orvo::test::MessageBoxArt art(*app.get());
        CustomDialog dialog(nullptr, L"Channel - Workbench",
                            L"Rename the channel\n\nThe new name is used by every view and log that shows it.");
        dialog.setIcon(FindThemedPng(std::string("info.48x48.png")));
        dialog.addButtons({ButtonSpec(wxID_HELP, String(), 0, 0), ButtonSpec(wxID_OK, String(), ButtonSpec::kDefault, wxALIGN_RIGHT),
                           ButtonSpec(wxID_CANCEL, String(), 0, wxALIGN_RIGHT)});
        auto driver = orvo::test::whenModal([&](wxDialog& d) {
            orvo::test::photograph(&d, darkTheme ? "customdialog-dark" : "customdialog-light");
            orvo::test::clickOn(wxWindow::FindWindowById(wxID_OK, &d));
        });
        EXPECT_EQ(wxID_OK, dialog.ShowModal());
    }
}

} // namespace
