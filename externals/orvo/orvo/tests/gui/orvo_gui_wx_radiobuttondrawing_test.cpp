#include "orvo/orvo_gui_wx_radiobuttondrawing.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;

TEST(RadioButtonDrawing, RendererFlags)
{
    struct Case
    {
        const char* name;
        RadioButtonState state;
        int flags;
    };
    const Case cases[] = {
        {"selected under the pointer", {false, true, true, true}, 0x40 | 0x10},
        {"and focused", {true, true, true, true}, 0x40 | 0x10 | 0x02},
        {"disabled", {false, false, false, false}, 0x01},
        {"plain", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.flags, RadioButtonRendererFlags(c.state));
    }
}

TEST(RadioButtonDrawing, MarkLabelAndFocusGeometry)
{
    struct Case
    {
        const char* name;
        wxRect client;
        int textWidth, percent;
        wxRect mark, label, focus;
    };
    const Case cases[] = {
        {"short label hugs its text", {0, 0, 200, 24}, 40, 100, {0, 2, 20, 20}, {23, 3, 40, 15}, {21, 1, 44, 19}},
        {"long label clipped to the client", {0, 0, 100, 24}, 400, 100, {0, 2, 20, 20}, {23, 3, 77, 15}, {21, 1, 79, 19}},
        {"200 %: the mark stays, the focus grows by 4", {0, 0, 200, 30}, 40, 200, {0, 5, 20, 20}, {23, 6, 40, 15}, {19, 2, 48, 23}},
        {"0 % counts as 100", {0, 0, 200, 24}, 40, 0, {0, 2, 20, 20}, {23, 3, 40, 15}, {21, 1, 44, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RadioButtonGeometry g = RadioButtonLayout(c.client, 8, 15, c.textWidth, c.percent);
        EXPECT_EQ(c.mark, g.mark);
        EXPECT_EQ(c.label, g.label);
        EXPECT_EQ(c.focus, g.focus);
    }
}

TEST(RadioButtonDrawing, FocusRectangleAndDisabledTextColours)
{
    orvo::test::ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "radio");
    auto* button = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(160, 24));
    frame->SetClientSize(160, 24); // the only child fills the frame
    frame->Show();
    orvo::test::pumpPending();
    ASSERT_EQ(wxSize(160, 24), button->GetClientSize());
    const wxColour background(240, 240, 240), text(0, 0, 0);
    const auto draw = [&](const RadioButtonState& state) {
        wxBitmap bitmap(160, 24, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetFont(button->GetFont());
            DrawRadioButton(button, dc, "&Choice", state, background, text);

        }
        return bitmap.ConvertToImage();
    };
    RadioButtonGeometry g;
    {
        wxBitmap probe(8, 8, 24);
        wxMemoryDC dc(probe);
        dc.SetFont(button->GetFont());
        g = RadioButtonLayout(wxRect(0, 0, 160, 24), dc.GetCharWidth(), dc.GetCharHeight(),
                              dc.GetTextExtent("Choice").x, DpiScalePercent(button));
    }
    // Pixels clearly darker than the background along the focus rectangle's top edge, and
    // nearly black ones inside the label (text is anti-aliased, so exact colours are rare).
    const auto edgeInk = [&](const wxImage& image) {
        int n = 0;
        for (int x = g.focus.x; x < g.focus.GetRight(); ++x)
            n += image.GetRed(x, g.focus.y) < 220;
        return n;
    };
    const auto blackInk = [&](const wxImage& image) {
        int n = 0;
        for (int y = g.label.y; y <= g.label.GetBottom(); ++y)
            for (int x = g.label.x; x <= g.label.GetRight(); ++x)
                n += image.GetRed(x, y) < 60;
        return n;
    };
    EXPECT_EQ(0, edgeInk(draw({false, false, true, true})));
    EXPECT_GT(edgeInk(draw({true, false, true, true})), 5);
    EXPECT_GT(blackInk(draw({false, false, false, true})), 5);
    // Disabled: the label is drawn in the theme's grey, never black.
    ASSERT_GT(GetSystemColour(wxSYS_COLOUR_GRAYTEXT).Red(), 90);
    EXPECT_EQ(0, blackInk(draw({false, false, false, false})));
    frame->Destroy();
    orvo::test::pumpPending();
}

} // namespace
