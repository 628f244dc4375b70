// Labels under Xvfb: word-wrapping to the width with the layout growing to the lines, the
// alignment and style helpers, painting (grey when disabled, through a cache that follows the
// text) and light and dark pictures.

#include "orvo/orvo_gui_wx_label.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_iconlabel.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo_test_controlshots.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

const char* const kLong = "The logger keeps every channel of the selected rate group and writes them to the card "
                          "in the order they were added.";

wxImage painted(Label& label)
{
    const wxSize size = label.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        label.paint(dc);
    }
    return bitmap.ConvertToImage();
}

TEST(Label, WrapsToItsWidthAndTheLayoutGrows)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame frame(wxSize(220, 300), "label");
    auto* panel = new wxPanel(frame.frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new Label(panel, String(kLong));
    label->setWrap(true);
    auto* below = new Label(panel, String("below"));
    sizer->Add(label, 0, wxEXPAND | wxALL, 4);
    sizer->Add(below, 0, wxALL, 4);
    panel->SetSizer(sizer);
    frame.frame->Show();
    frame.frame->Layout();
    pumpPending();
    EXPECT_TRUE(pumpUntil([&] { return !label->layoutPending(); }));
    EXPECT_EQ(kLong, label->fullText().ToStdString()) << "the text as set stays";
    EXPECT_NE(wxString::npos, label->GetLabel().find('\n')) << "wrapped into lines";
    const int oneLine = label->GetCharHeight();
    EXPECT_GT(label->GetSize().y, 2 * oneLine) << "the layout gave the lines their height";
    EXPECT_GE(below->GetPosition().y, label->GetRect().GetBottom()) << "what follows moved down";
    EXPECT_LE(label->GetSize().x, 220);

    label->SetLabel("short");
    EXPECT_EQ("short", label->fullText().ToStdString());
}

TEST(Label, AlignmentAndStyleBits)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame frame(wxSize(200, 100), "label");
    auto* label = new Label(frame.frame, String("x"), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    struct Case
    {
        int flags;
        long expected;
    } cases[] = {
        {wxALIGN_CENTRE_HORIZONTAL, wxALIGN_CENTRE_HORIZONTAL},
        {wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL},
        {0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        label->setAlignment(c.flags);
        EXPECT_EQ(c.expected, label->GetWindowStyleFlag() & long(wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL));
        EXPECT_TRUE(label->HasFlag(wxST_NO_AUTORESIZE)) << "other bits stay";
    }
    label->allowAutoResize();
    EXPECT_FALSE(label->HasFlag(wxST_NO_AUTORESIZE));
    label->setStyleBits(wxST_ELLIPSIZE_END);
    EXPECT_TRUE(label->HasFlag(wxST_ELLIPSIZE_END));
    label->clearStyleBits(wxST_ELLIPSIZE_END);
    EXPECT_FALSE(label->HasFlag(wxST_ELLIPSIZE_END));
}

TEST(Label, PaintsGreyWhenDisabledAndTheCacheFollowsTheText)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame frame(wxSize(200, 100), "label");
    auto* label = new Label(frame.frame, String("Channel"));
    label->SetForegroundColour(*wxBLACK);
    label->SetSize(120, 24);
    const wxImage enabled = painted(*label);
    label->Enable(false);
    const wxImage disabled = painted(*label);
    EXPECT_GT(orvo::test::differingPixels(enabled, disabled), 0);
    EXPECT_FALSE(orvo::test::hasColour(disabled, 0, 0, 0)) << "no black ink while disabled";
    EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_GRAYTEXT), label->GetForegroundColour()) << "the native label greys too";
    label->Enable(true);
    EXPECT_EQ(*wxBLACK, label->GetForegroundColour());

    label->enableCache();
    const wxImage first = painted(*label);
    EXPECT_EQ(0, orvo::test::differingPixels(first, painted(*label)));
    label->SetLabel("Channel 2");
    EXPECT_GT(orvo::test::differingPixels(first, painted(*label)), 0) << "a new text redraws the cache";
}

TEST(LabelScreenshot, LightAndDark)
{
    orvo::test::shootLightAndDark("labels", wxSize(260, 200), [](wxWindow* panel, wxSizer* sizer) {
        auto* wrapped = new Label(panel, String(kLong));
        wrapped->setWrap(true);
        sizer->Add(wrapped, 0, wxEXPAND | wxALL, 6);
        auto* disabled = new Label(panel, String("Disabled label"));
        disabled->setOwnerDraw();
        disabled->Enable(false);
        sizer->Add(disabled, 0, wxALL, 6);
        sizer->Add(new IconLabel(panel, FindThemedPng(std::string("info.png")), String("Icon label")), 0, wxALL, 6);
    });
}

} // namespace
