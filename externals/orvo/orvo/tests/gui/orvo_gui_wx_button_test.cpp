#include "orvo/orvo_gui_wx_button.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

wxBitmap square(int side, const wxColour& colour)
{
    wxImage image(side, side);
    image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

TEST(ButtonLogic, DrawStateFollowsDisabledPressedHotFocusedInThatOrder)
{
    struct Case
    {
        ButtonItemState state;
        int expected;
    } cases[] = {
        {{true, true, true, true}, 3}, {{false, true, true, true}, 2}, {{false, false, true, true}, 1},
        {{false, false, false, true}, 4}, {{false, false, false, false}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, ButtonDrawState(c.state));
    }
}

TEST(ButtonLogic, StateColoursFallBackInOrder)
{
    ButtonColours set;
    set.background = SmartColour(wxColour(1, 1, 1));
    set.foreground = SmartColour(wxColour(2, 2, 2));
    ButtonColours full = set;
    full.hotBackground = SmartColour(wxColour(10, 0, 0));
    full.pressedBackground = SmartColour(wxColour(20, 0, 0));
    full.hotPressedBackground = SmartColour(wxColour(30, 0, 0));
    full.disabledBackground = SmartColour(wxColour(40, 0, 0));
    full.hotForeground = SmartColour(wxColour(0, 10, 0));
    full.pressedForeground = SmartColour(wxColour(0, 20, 0));
    full.hotPressedForeground = SmartColour(wxColour(0, 30, 0));
    full.disabledForeground = SmartColour(wxColour(0, 40, 0));
    ButtonColours hotOnly = set;
    hotOnly.hotBackground = SmartColour(wxColour(10, 0, 0));
    hotOnly.hotForeground = SmartColour(wxColour(0, 10, 0));
    const wxColour grey = GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    const wxColour shadow = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
    struct Case
    {
        const char* what;
        const ButtonColours* colours;
        bool disabled, hot, pushed, dark;
        wxColour background, text;
    } cases[] = {
        {"plain", &set, false, false, false, false, wxColour(1, 1, 1), wxColour(2, 2, 2)},
        {"disabled, nothing set: grey text", &set, true, true, true, false, wxColour(1, 1, 1), grey},
        {"disabled", &full, true, true, true, false, wxColour(40, 0, 0), wxColour(0, 40, 0)},
        {"hot", &full, false, true, false, false, wxColour(10, 0, 0), wxColour(0, 10, 0)},
        {"hot pressed", &full, false, true, true, false, wxColour(30, 0, 0), wxColour(0, 30, 0)},
        {"hot pressed, only hot set", &hotOnly, false, true, true, false, wxColour(10, 0, 0), wxColour(0, 10, 0)},
        {"pressed, mouse away", &full, false, false, true, false, wxColour(20, 0, 0), wxColour(0, 20, 0)},
        {"dark hot, nothing set: shadow face", &set, false, true, false, true, shadow, wxColour(2, 2, 2)},
        {"pressed, nothing set", &set, false, false, true, false, wxColour(1, 1, 1), wxColour(2, 2, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ButtonPaintColours got = ChooseButtonColours(*c.colours, c.disabled, c.hot, c.pushed, c.dark);
        EXPECT_EQ(c.background, got.background);
        EXPECT_EQ(c.text, got.text);
    }
}

TEST(ButtonLogic, ContentLayoutPlacesBitmapAndLabelBySide)
{
    const wxRect content(4, 4, 100, 40);
    const wxSize bmp(16, 16), label(40, 14), margins(5, 3);
    struct Case
    {
        const char* what;
        int position;
        bool showLabel;
        wxPoint bitmap;
        wxRect labelRect;
    } cases[] = {
        // block = 16 + 4 + 40 = 60, centred: left = 4 + 20.
        {"left", wxLEFT, true, {24, 16}, {44, 5, 40, 40}},
        {"right", wxRIGHT, true, {68, 16}, {24, 5, 40, 40}},
        {"top", wxTOP, true, {46, 7}, {4, 26, 100, 18}},
        {"bottom", wxBOTTOM, true, {46, 24}, {4, 4, 100, 18}},
        {"no label: centred", wxLEFT, false, {46, 16}, {4, 4, 100, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ButtonContentLayout got = LayoutButtonContent(content, bmp, label, 4, c.position, margins, c.showLabel);
        EXPECT_EQ(c.bitmap, got.bitmapOrigin);
        EXPECT_EQ(c.labelRect, got.labelRect);
    }
    // Without a bitmap the label is centred, one pixel below the top.
    const ButtonContentLayout none = LayoutButtonContent(content, wxSize(1, 1), label, -1, wxLEFT, wxSize(), true);
    EXPECT_EQ(wxRect(34, 5, 40, 40), none.labelRect);
}

struct ButtonTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(360, 160), "buttons"};
    wxPanel* panel = new wxPanel(window.frame);
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);

    template <class T>
    T* add(T* control)
    {
        sizer->Add(control, 0, wxALL, 4);
        return control;
    }
    void show()
    {
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }
    void click(wxWindow* w)
    {
        orvo::test::clickOn(w);
        pumpPending();
    }
};

TEST_F(ButtonTest, ClickedWithSlotsConsumesTheEventWithoutSlotsTheParentSeesIt)
{
    auto* plain = add(new Button(panel, String("Plain")));
    auto* wired = add(new Button(panel, String("Wired")));
    std::vector<int> parentSaw;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { parentSaw.push_back(e.GetId()); });
    int clicks = 0;
    wired->clicked.connect([&] { ++clicks; });
    show();
    click(plain);
    click(wired);
    EXPECT_EQ(std::vector<int>{plain->GetId()}, parentSaw);
    EXPECT_EQ(1, clicks);
    // Space while focused is a click as well; a disabled button does nothing.
    wired->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return wired->HasFocus(); }));
    wxUIActionSimulator sim;
    sim.Char(' ');
    pumpPending();
    EXPECT_EQ(2, clicks);
    wired->Disable();
    click(wired);
    EXPECT_EQ(2, clicks);
}

TEST_F(ButtonTest, ToggleButtonReportsEachClickOnceAndSetValueOnlyChanges)
{
    auto* toggle = add(new ToggleButton(panel, String("Toggle")));
    std::vector<std::string> log;
    toggle->valueChanged.connect([&](bool v) { log.push_back(v ? "value 1" : "value 0"); });
    toggle->toggled.connect([&](bool v) { log.push_back(v ? "toggled 1" : "toggled 0"); });
    panel->Bind(wxEVT_TOGGLEBUTTON, [&](wxCommandEvent& e) { log.push_back("event " + std::to_string(e.GetInt())); });
    show();
    click(toggle);
    click(toggle);
    EXPECT_EQ((std::vector<std::string>{"value 1", "event 1", "toggled 1", "value 0", "event 0", "toggled 0"}), log);
    log.clear();
    toggle->SetValue(false);
    EXPECT_TRUE(log.empty());
    toggle->SetValue(true);
    EXPECT_EQ(std::vector<std::string>{"value 1"}, log);
    EXPECT_TRUE(toggle->isPushed());
    // An update-UI handler that checks the button sets its value.
    toggle->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Check(false); });
    toggle->UpdateWindowUI();
    EXPECT_FALSE(toggle->GetValue());
}

TEST_F(ButtonTest, BitmapToggleButtonCyclesThroughItems)
{
    auto* cycle = add(new BitmapToggleButton(panel));
    EXPECT_EQ(-1, cycle->value());
    cycle->setValue(7);
    EXPECT_EQ(-1, cycle->value()) << "no item matches: nothing changes";
    cycle->addItem(10, Icon(square(16, *wxRED)));
    cycle->addItem(20, Icon(square(16, *wxGREEN)));
    cycle->addItem(30, Icon(square(16, *wxBLUE)));
    EXPECT_EQ(10, cycle->value());
    EXPECT_FALSE(cycle->items()[0]->hover.isEmpty()) << "a framed tile stands in for a missing hover icon";
    std::vector<int> values;
    cycle->valueChanged.connect([&](int v) { values.push_back(v); });
    int clicks = 0;
    cycle->clicked.connect([&] { ++clicks; });
    show();
    for (int i = 0; i < 3; ++i)
        click(cycle);
    EXPECT_EQ((std::vector<int>{20, 30, 10}), values);
    EXPECT_EQ(3, clicks);
    cycle->setValue(30);
    EXPECT_EQ(2, cycle->currentIndex());
    EXPECT_EQ((std::vector<int>{20, 30, 10}), values) << "setValue emits nothing";
}

TEST_F(ButtonTest, ImagesMarginsAndBestSize)
{
    auto* iconOnly = add(new Button(panel, Icon(square(16, *wxRED)), String()));
    // Icon only: bitmap, no margins (no label), the frame allowance of 4.
    EXPECT_EQ(wxSize(20, 20), iconOnly->GetBestSize());
    EXPECT_FALSE(iconOnly->shouldShowLabel());

    auto* both = add(new Button(panel, Icon(square(16, *wxRED)), String("Both")));
    EXPECT_EQ(wxSize(-3, -3), both->bitmapMargins());
    EXPECT_TRUE(both->bitmap(wxODButtonImageData::kDisabled).IsOk()) << "a greyed image for the disabled state";
    both->setBitmap(wxBitmap(), wxODButtonImageData::kPressed);
    EXPECT_FALSE(both->hasImage()) << "an invalid image removes every image";
    EXPECT_FALSE(both->bitmap().IsOk());
    EXPECT_EQ(wxSize(0, 0), both->bitmapMargins());

    auto* text = add(new Button(panel, String("A")));
    EXPECT_GE(text->GetBestSize().x, ButtonBase::standardButtonSize().x);
    auto* exact = add(new Button(panel, String("A"), wxBU_EXACTFIT));
    EXPECT_LT(exact->GetBestSize().x, text->GetBestSize().x);

    Button* ok = CreateOkButton(panel);
    EXPECT_EQ(wxID_OK, ok->GetId());
    EXPECT_FALSE(ok->hasImage()) << "no default icon and no default bitmap: a plain labelled button";
    DefaultCancelButtonBitmap() = square(12, *wxBLUE);
    Button* cancel = CreateCancelButton(panel);
    EXPECT_TRUE(cancel->hasImage());
    DefaultCancelButtonBitmap() = wxBitmap();
    show();
}

TEST_F(ButtonTest, KeyboardCueSwitchesHideTheFocusRectangle)
{
    auto* button = add(new Button(panel, String("&Focus")));
    show();
    button->SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return button->HasFocus(); }));
    auto render = [&] {
        wxBitmap bitmap(button->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            struct Painter : Button
            {
                using Button::paintButton;
            };
            static_cast<Painter*>(button)->paintButton(dc);
        }
        return bitmap.ConvertToImage();
    };
    orvo::test::DarkTheme dark;
    const wxImage cued = render();
    ButtonBase::s_showKeyboardCues = true;
    const wxImage shown = render();
    ButtonBase::s_showKeyboardCues = false;
    ButtonBase::s_hideKeyboardCues = true;
    const wxImage hidden = render();
    ButtonBase::s_hideKeyboardCues = false;
    EXPECT_GT(orvo::test::differingPixels(cued, shown), 0) << "no focus rectangle while cues are forced on";
    EXPECT_GT(orvo::test::differingPixels(shown, hidden), 0) << "the accelerator underline goes";
}

TEST(ButtonScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("buttons", wxSize(420, 150), [](wxWindow* panel, wxSizer* sizer) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new Button(panel, String("&Plain")), 0, wxALL, 4);
        auto* def = new Button(panel, String("Default"));
        row->Add(def, 0, wxALL, 4);
        def->SetDefault();
        auto* off = new Button(panel, String("Disabled"));
        off->Disable();
        row->Add(off, 0, wxALL, 4);
        sizer->Add(row);
        auto* row2 = new wxBoxSizer(wxHORIZONTAL);
        auto* toggle = new ToggleButton(panel, String("Toggled"));
        toggle->SetValue(true);
        row2->Add(toggle, 0, wxALL, 4);
        auto* top = new Button(panel, Icon(square(16, wxColour(0x33, 0x5E, 0xA8))), String("Top"));
        top->setBitmapPosition(wxTOP);
        row2->Add(top, 0, wxALL, 4);
        row2->Add(new Button(panel, Icon(square(16, wxColour(0xC0, 0x30, 0x30))), String("Icon")), 0, wxALL, 4);
        auto* cycle = new BitmapToggleButton(panel);
        cycle->addItem(1, Icon(square(16, *wxGREEN)));
        row2->Add(cycle, 0, wxALL | wxALIGN_CENTRE_VERTICAL, 4);
        sizer->Add(row2);
    });
}

} // namespace
