#include "orvo/orvo_gui_wx_layoutblocks.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/panel.h>

#include "orvo/orvo_gui_wx_labeldivider.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;

TEST(LayoutBlocks, FixedMinimumDivBoxBoldAndDisplayArea)
{
    orvo::test::ScopedTestApp app;
    orvo::test::TestFrame window(wxSize(300, 200), "layout");
    auto* big = new wxPanel(window.frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300));
    big->SetMinSize(wxSize(400, 300));
    auto* fixed = new BoxSizerFixedMin();
    fixed->Add(big);
    fixed->setFixedMinSize(wxSize(50, 40));
    EXPECT_EQ(wxSize(50, 40), fixed->CalcMin()) << "children larger than the fixed size do not count";
    delete fixed;

    auto* box = new DivBoxSizer(window.frame, String("Preview"));
    ASSERT_EQ(2u, box->GetItemCount());
    EXPECT_EQ(box->divider(), box->GetItem(size_t(0))->GetWindow());
    EXPECT_TRUE(box->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ("Preview", box->divider()->GetLabel());
    window.frame->SetSizer(box);

    EXPECT_EQ(700, BoldFont(*wxNORMAL_FONT).GetNumericWeight());
    EXPECT_EQ(wxDisplay(0u).GetClientArea(), DisplayClientAreaAt(wxPoint(-100000, -100000)));
    EXPECT_EQ(wxDisplay(0u).GetClientArea(), DisplayClientAreaAt(wxPoint(5, 5)));
    window.frame->Show();
    EXPECT_EQ(wxDisplay(0u).GetClientArea(), DisplayWorkArea(window.frame));
    EXPECT_EQ(wxDisplay(0u).GetClientArea(), DisplayWorkArea(nullptr));
}

} // namespace
