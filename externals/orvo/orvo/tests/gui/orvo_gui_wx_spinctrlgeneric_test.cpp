// The generic spin control: values, snapping, text entry, key and arrow stepping, and the two
// sibling parts that stand for the hidden control window.

#include "orvo/orvo_gui_wx_spinctrlgeneric.h"

#include <gtest/gtest.h>

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <string>

#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

class CountingSpin : public SpinCtrlGenericBase
{
public:
    CountingSpin(wxWindow* parent, const String& text, double minimum, double maximum, double initial,
                 double increment, long extraStyle = 0)
    {
        Create(parent, text, minimum, maximum, initial, increment, String(L"spin"));
        if (extraStyle)
            SetWindowStyleFlag(GetWindowStyleFlag() | extraStyle);
    }
    wxString GetTextValue() const override
    {
        return textPart() ? textPart()->GetValue() : wxString();
    }
    int GetBase() const override
    {
        return 10;
    }
    bool SetBase(int) override
    {
        return false;
    }
    void notifyValueChanged() override
    {
        ++changes;
    }
    int changes = 0;
};

struct SpinCtrlTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(300, 120), "spinctrl"};
    wxPanel* panel = new wxPanel(window.frame);

    CountingSpin* make(double minimum, double maximum, double initial, double increment, long style = 0,
                       const String& text = String())
    {
        return new CountingSpin(panel, text, minimum, maximum, initial, increment, style);
    }
    void show(wxWindow* spin)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(spin, 0, wxALL | wxEXPAND, 6);
        panel->SetSizer(sizer);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        window.frame->SetSizer(outer);
        window.frame->Show();
        window.frame->Layout();
        ASSERT_TRUE(pumpUntil([&] { return window.frame->IsShownOnScreen(); }));
        pumpPending();
    }
    static void key(CountingSpin* spin, int code)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.SetEventObject(spin->textPart());
        spin->textPart()->GetEventHandler()->ProcessEvent(event);
    }
    static void arrow(CountingSpin* spin, bool up, int position)
    {
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->arrowPart()->GetId());
        event.SetPosition(position);
        event.SetEventObject(spin->arrowPart());
        spin->arrowPart()->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(SpinCtrlTest, CreationKeepsOnlyTheBorderlessStyleAndTakesAParsableText)
{
    CountingSpin* plain = make(0, 100, 7, 1);
    EXPECT_EQ(7.0, plain->value());
    EXPECT_EQ(wxString(""), plain->GetTextValue()) << "an empty initial text stays empty";
    EXPECT_EQ(panel, plain->textPart()->GetParent()) << "the parts are the control's siblings";
    EXPECT_EQ(panel, plain->arrowPart()->GetParent());
    EXPECT_EQ(wxString("wxSpinButton"), plain->arrowPart()->GetName());
    EXPECT_EQ(-32000, plain->arrowPart()->GetMin());
    EXPECT_EQ(32000, plain->arrowPart()->GetMax());
    EXPECT_FALSE(plain->HasFlag(wxSP_ARROW_KEYS));
    EXPECT_FALSE(plain->HasFlag(wxSP_WRAP));
    EXPECT_TRUE(plain->IsShown());
    EXPECT_TRUE(plain->IsThisEnabled());
    EXPECT_EQ(String(L"%g"), plain->format());

    CountingSpin* typed = make(0, 100, 7, 1, 0, String(L"12.50"));
    EXPECT_EQ(12.5, typed->value());
    EXPECT_EQ(wxString("12.5"), typed->GetTextValue()) << "the text shows the formatted value";
    CountingSpin* junk = make(0, 100, 7, 1, 0, String(L"abc"));
    EXPECT_EQ(7.0, junk->value());
    EXPECT_EQ(wxString("abc"), junk->GetTextValue());
    EXPECT_EQ(0, typed->changes + junk->changes + plain->changes);
}

TEST_F(SpinCtrlTest, DoSetValueRefusesOutOfRangeAndReportsTextRewrites)
{
    CountingSpin* spin = make(0, 10, 3, 1);
    EXPECT_TRUE(spin->DoSetValue(3)) << "the same value with another text shown rewrites the text";
    EXPECT_EQ(wxString("3"), spin->GetTextValue());
    EXPECT_FALSE(spin->DoSetValue(3));
    EXPECT_FALSE(spin->DoSetValue(10.5));
    EXPECT_FALSE(spin->DoSetValue(-0.5));
    EXPECT_EQ(3.0, spin->value());
    EXPECT_TRUE(spin->DoSetValue(1.0 / 3.0));
    EXPECT_EQ(wxString("0.333333"), spin->GetTextValue());
    EXPECT_EQ(0.333333, spin->value()) << "the stored value is the one shown";
    EXPECT_EQ(long(spin->textPart()->GetLastPosition()), spin->textPart()->GetInsertionPoint());
}

TEST_F(SpinCtrlTest, SnapToTicksRoundsToTheNearestIncrementTiesUp)
{
    struct Case
    {
        double increment;
        double value;
        double expected;
    } cases[] = {{0.5, 1.25, 1.5}, {0.5, 1.2, 1.0}, {0.5, 1.3, 1.5}, {0, 1.25, 1.25}, {2, 5, 6}, {2, 4.9, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.increment) + " " + std::to_string(c.value));
        CountingSpin* spin = make(0, 10, 0, c.increment);
        spin->SetSnapToTicks(true);
        EXPECT_TRUE(spin->GetSnapToTicks());
        spin->DoSetValue(c.value);
        EXPECT_DOUBLE_EQ(c.expected, spin->value());
    }
    CountingSpin* spin = make(0, 10, 1.2, 0.5);
    spin->SetSnapToTicks(true);
    EXPECT_DOUBLE_EQ(1.0, spin->value()) << "switching snapping on snaps the current value";
}

TEST_F(SpinCtrlTest, SetValueTakesTextInRangeAndOtherwiseShowsItSelected)
{
    CountingSpin* spin = make(0, 10, 2, 1);
    spin->SetValue(wxString("4"));
    EXPECT_EQ(4.0, spin->value());
    EXPECT_EQ(wxString("4"), spin->GetTextValue());
    for (const char* text : {"11", "x4"})
    {
        SCOPED_TRACE(text);
        spin->SetValue(wxString(text));
        EXPECT_EQ(4.0, spin->value());
        EXPECT_EQ(wxString(text), spin->GetTextValue());
        long from = 0, to = 0;
        spin->textPart()->GetSelection(&from, &to);
        EXPECT_EQ(0, from);
        EXPECT_EQ(long(std::string(text).size()), to);
    }
    EXPECT_EQ(0, spin->changes) << "setting a value is not a user change";
    spin->SetSelection(1, 2);
    long from = 0, to = 0;
    spin->textPart()->GetSelection(&from, &to);
    EXPECT_EQ(1, from);
    EXPECT_EQ(2, to);
}

TEST_F(SpinCtrlTest, SyncFromTextLimitsTypedValuesAndRestoresJunk)
{
    struct Case
    {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {{"7", 7, "7"}, {"25", 10, "10"}, {"-3", 0, "0"}, {"seven", 5, "5"}, {"", 5, "5"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        CountingSpin* spin = make(0, 10, 5, 1);
        spin->textPart()->ChangeValue(c.typed);
        spin->syncFromText();
        EXPECT_EQ(c.value, spin->value());
        EXPECT_EQ(wxString(c.shown), spin->GetTextValue());
    }
}

TEST_F(SpinCtrlTest, EnterSyncsAndReports)
{
    CountingSpin* spin = make(0, 10, 5, 1);
    spin->textPart()->ChangeValue("8");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, spin->textPart()->GetId());
    enter.SetEventObject(spin->textPart());
    spin->textPart()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(8.0, spin->value());
    EXPECT_EQ(1, spin->changes);
}

TEST_F(SpinCtrlTest, KeysStepOnlyWithArrowKeysStyleAndWrapOnlyWithWrapStyle)
{
    struct Case
    {
        const char* name;
        long style;
        double start;
        int key;
        double expected;
        int changes;
    } cases[] = {
        {"no arrow keys", 0, 5, WXK_UP, 5, 0},
        {"up", wxSP_ARROW_KEYS, 5, WXK_UP, 5.5, 1},
        {"down", wxSP_ARROW_KEYS, 5, WXK_DOWN, 4.5, 1},
        {"page up", wxSP_ARROW_KEYS, 2, WXK_PAGEUP, 7, 1},
        {"page down", wxSP_ARROW_KEYS, 8, WXK_PAGEDOWN, 3, 1},
        {"page up at the maximum", wxSP_ARROW_KEYS, 10, WXK_PAGEUP, 10, 0},
        {"page up clamps", wxSP_ARROW_KEYS, 8, WXK_PAGEUP, 10, 1},
        {"page up wraps", wxSP_ARROW_KEYS | wxSP_WRAP, 10, WXK_PAGEUP, 0, 1},
        {"down wraps", wxSP_ARROW_KEYS | wxSP_WRAP, 0, WXK_DOWN, 10, 1},
        {"other key", wxSP_ARROW_KEYS, 5, 'a', 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingSpin* spin = make(0, 10, c.start, 0.5, c.style);
        spin->DoSetValue(c.start);
        key(spin, c.key);
        EXPECT_EQ(c.expected, spin->value());
        EXPECT_EQ(c.changes, spin->changes);
    }
}

TEST_F(SpinCtrlTest, ArrowEventsStepByTheNativeDistanceAndIgnoreWraps)
{
    CountingSpin* spin = make(-100, 100, 0, 1);
    ASSERT_EQ(0, spin->lastSpinPosition());
    arrow(spin, true, 1);
    EXPECT_EQ(1.0, spin->value());
    arrow(spin, true, 4);
    EXPECT_EQ(4.0, spin->value()) << "an accelerated button steps by the distance";
    arrow(spin, false, 2);
    EXPECT_EQ(2.0, spin->value());
    arrow(spin, false, -3);
    EXPECT_EQ(1.0, spin->value()) << "across zero it is one step";
    EXPECT_EQ(4, spin->changes);

    spin->SetValue(wxString("0"));
    arrow(spin, true, 32000);
    arrow(spin, false, -32000);
    EXPECT_EQ(0.0, spin->value()) << "the wrap of the native position";
    EXPECT_EQ(-32000, spin->lastSpinPosition()) << "the position is remembered all the same";

    spin->textPart()->ChangeValue("50");
    spin->textPart()->setEdited();
    arrow(spin, true, -31999);
    EXPECT_EQ(51.0, spin->value()) << "an edited text is taken before the step";
}

TEST_F(SpinCtrlTest, PartsFollowShowEnableLayoutAndReparent)
{
    CountingSpin* spin = make(0, 10, 1, 1);
    show(spin);
    EXPECT_TRUE(spin->textPart()->IsShown());
    EXPECT_TRUE(spin->arrowPart()->IsShown());
    const wxRect area = spin->GetRect();
    const int arrows = spin->arrowPart()->GetBestSize().x;
    EXPECT_EQ(wxRect(area.x, area.y, area.width - arrows, area.height), spin->textPart()->GetRect());
    EXPECT_EQ(area.x + area.width - arrows + 2, spin->arrowPart()->GetPosition().x);
    EXPECT_EQ(area.height, spin->arrowPart()->GetSize().y);
    EXPECT_EQ(spin->textPart()->GetBestSize().x + arrows + 2, spin->GetBestSize().x);

    EXPECT_TRUE(spin->Show(false));
    EXPECT_FALSE(spin->IsShown());
    EXPECT_FALSE(spin->textPart()->IsShown());
    EXPECT_FALSE(spin->arrowPart()->IsShown());
    EXPECT_TRUE(spin->Show(true));
    EXPECT_TRUE(spin->textPart()->IsShown());
    EXPECT_TRUE(spin->Enable(false));
    EXPECT_FALSE(spin->textPart()->IsEnabled());
    EXPECT_FALSE(spin->arrowPart()->IsEnabled());
    EXPECT_TRUE(spin->Enable(true));
    EXPECT_TRUE(spin->arrowPart()->IsEnabled());

    auto* other = new wxPanel(window.frame);
    EXPECT_TRUE(spin->Reparent(other));
    EXPECT_EQ(other, spin->textPart()->GetParent());
    EXPECT_EQ(other, spin->arrowPart()->GetParent());
    EXPECT_EQ(panel, spin->GetParent()) << "the control window stays";
}

TEST_F(SpinCtrlTest, PartsAndControlMayGoInEitherOrder)
{
    CountingSpin* spin = make(0, 10, 1, 1);
    spin->textPart()->Destroy();
    spin->arrowPart()->Destroy();
    EXPECT_EQ(nullptr, spin->textPart());
    EXPECT_EQ(nullptr, spin->arrowPart());
    spin->syncFromText();
    EXPECT_TRUE(spin->Show(false));
    EXPECT_TRUE(spin->Reparent(window.frame));
    delete spin;

    CountingSpin* second = make(0, 10, 1, 1);
    const int textId = second->textPart()->GetId();
    delete second;
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(textId, panel)) << "the control takes its parts";
}

TEST(SpinCtrlScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("spinctrlgeneric", wxSize(220, 90), [](wxWindow* panel, wxSizer* sizer) {
        auto* first = new CountingSpin(panel, String(L"42"), 0, 100, 0, 1);
        auto* second = new CountingSpin(panel, String(L"0.25"), 0, 1, 0, 0.05);
        sizer->Add(first, 0, wxALL | wxEXPAND, 6);
        sizer->Add(second, 0, wxALL | wxEXPAND, 6);
    });
}

} // namespace
