#include "orvo/orvo_gui_wx_rotatedlabel.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "orvo_test_controlshots.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

wxSize textExtent(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetMultiLineTextExtent(text);
}

TEST(RotatedLabel, BestSizeTurnsWithTheAngle)
{
    ScopedTestApp app;
    TestFrame window(wxSize(300, 300), "rotated");
    auto* label = new RotatedLabel(window.frame, L"ABC");
    const wxSize text = textExtent(label, L"ABC");
    struct Case
    {
        int angle;
        int normal;
        bool swapped;
    };
    const Case cases[] = {{0, 0, false}, {90, 90, true}, {180, 180, false}, {270, 270, true}, {-90, 270, true}, {450, 90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        label->setAngle(c.angle);
        EXPECT_EQ(c.normal, label->angle());
        // No border: the text extent itself, turned a quarter for 90 and 270 degrees.
        const wxSize expected = c.swapped ? wxSize(text.y, text.x) : text;
        EXPECT_EQ(expected, label->GetBestSize());
        EXPECT_EQ(expected, label->GetSize());
    }
    // A new text fits the window to it; the same text changes nothing.
    label->setAngle(0);
    label->SetLabel(L"ABC\nlonger line");
    EXPECT_EQ(textExtent(label, L"ABC\nlonger line"), label->GetSize());
    EXPECT_EQ(L"ABC\nlonger line", label->GetLabel());
    label->SetSize(10, 10);
    label->SetLabel(L"ABC\nlonger line");
    EXPECT_EQ(wxSize(10, 10), label->GetSize());
}

TEST(RotatedLabelScreenshot, LightAndDark)
{
    orvo::test::shootLightAndDark("rotatedlabel", wxSize(300, 160), [](wxWindow* panel, wxSizer* sizer) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const int angle : {0, 90, 180, 270}) {
            auto* label = new RotatedLabel(panel, L"Engine speed");
            label->setColour(SmartColour(wxSYS_COLOUR_BTNTEXT));
            label->setAngle(angle);
            row->Add(label, 0, wxALL, 10);
        }
        sizer->Add(row);
    });
}

} // namespace
