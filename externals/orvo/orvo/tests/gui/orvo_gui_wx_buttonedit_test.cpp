#include "orvo/orvo_gui_wx_buttonedit.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/tooltip.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::TestFrame;

TEST(ButtonEditTest, TheButtonIsSquareUntilItsLabelIsWider)
{
    orvo::test::ScopedTestApp app;
    TestFrame window(wxSize(300, 100), "button edit");
    const int line = GuiFontLineHeight();
    auto* dots = new ButtonEdit(window.frame, String("/tmp"), String("..."));
    EXPECT_EQ(wxSize(line + 8, line + 8), dots->button()->GetMinSize());
    EXPECT_EQ(line + 8, dots->edit()->GetMinSize().y);
    auto* wide = new ButtonEdit(window.frame, String(), String("Choose a folder"));
    EXPECT_GT(wide->button()->GetMinSize().x, line + 8);
    EXPECT_EQ("/tmp", dots->getText().ToStdString());
    dots->setText(String("/var"));
    EXPECT_EQ("/var", dots->edit()->text().ToStdString());

    const wxFont big = wxFont(wxFontInfo(17));
    dots->SetFont(big);
    EXPECT_EQ(17, dots->edit()->GetFont().GetPointSize());
    EXPECT_EQ(17, dots->button()->GetFont().GetPointSize());
    dots->SetToolTip("Where the logs go");
    ASSERT_NE(nullptr, dots->edit()->GetToolTip());
    EXPECT_EQ("Where the logs go", dots->edit()->GetToolTip()->GetTip());
}

TEST(ButtonEditScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("buttonedit", wxSize(300, 80), [](wxWindow* panel, wxSizer* sizer) {
        sizer->Add(new ButtonEdit(panel, String("/home/user/logs"), String("...")), 0, wxEXPAND | wxALL, 6);
        sizer->Add(new ButtonEdit(panel, String("kPa"), String("Units")), 0, wxEXPAND | wxALL, 6);
    });
}

} // namespace
