// The multi-line styled text control: an edit is reported once when its data is transferred,
// the focus leaves or it is destroyed; dark colours survive Clear; six lines high at least.

#include "orvo/orvo_gui_wx_richtextedit.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;

TEST(RichTextEdit, ReportsAnEditOnceAtCommitAndNotProgrammaticChanges)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame window(wxSize(300, 200), "rich text");
    auto* edit = new RichTextEdit(window.frame, String("first"), wxTE_MULTILINE);
    EXPECT_EQ("text", edit->GetName());
    EXPECT_EQ("first", edit->text().ToStdString());
    std::vector<std::string> edited;
    std::vector<std::string> finished;
    edit->textEdited.connect([&](const String& t) { edited.push_back(t.ToStdString()); });
    edit->editingFinished.connect([&](const String& t) { finished.push_back(t.ToStdString()); });

    // A change the control reports as typed.
    edit->SetInsertionPointEnd();
    edit->WriteText(" second");
    wxCommandEvent typed(wxEVT_TEXT, edit->GetId());
    typed.SetEventObject(edit);
    edit->ProcessWindowEvent(typed);
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ("first second", edited.back());
    EXPECT_TRUE(edit->isEdited());

    EXPECT_TRUE(edit->TransferDataFromWindow());
    EXPECT_EQ(std::vector<std::string>{"first second"}, finished);
    EXPECT_FALSE(edit->isEdited());
    edit->commit();
    EXPECT_EQ(1u, finished.size()) << "nothing new to commit";

    // Clear is not an edit.
    const std::size_t before = edited.size();
    edit->Clear();
    EXPECT_EQ(before, edited.size());
    EXPECT_FALSE(edit->isEdited());

    // Focus leaving commits, then reports the loss.
    int lost = 0;
    edit->focusLost.connect([&] {
        ++lost;
        EXPECT_EQ(2u, finished.size()) << "the commit comes first";
    });
    edit->ProcessWindowEvent(typed);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edit->GetId());
    leave.SetEventObject(edit);
    edit->ProcessWindowEvent(leave);
    EXPECT_EQ(1, lost);
    EXPECT_EQ(2u, finished.size());

    // An edit still open when the control goes is committed on the way.
    edit->ProcessWindowEvent(typed);
    edit->Destroy();
    EXPECT_EQ(3u, finished.size());
}

TEST(RichTextEdit, DarkColoursSurviveClearAndTheHeightHoldsSixLines)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        orvo::test::ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        orvo::test::TestFrame window(wxSize(300, 200), "rich text");
        auto* edit = new RichTextEdit(window.frame, String("some text"));
        EXPECT_FALSE(edit->IsEditable()) << "read-only by default";
        edit->Clear();
        edit->AppendText("after clear");
        if (dark)
        {
            EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_WINDOW), edit->GetBackgroundColour());
            EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT), edit->GetBasicStyle().GetTextColour());
        }
        wxClientDC dc(edit);
        dc.SetFont(edit->GetFont());
        EXPECT_EQ(6 * TextLineHeight(dc), edit->GetMinSize().y);
        pumpPending();
    }
}

} // namespace
