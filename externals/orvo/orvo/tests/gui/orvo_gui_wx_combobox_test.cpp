#include "orvo/orvo_gui_wx_combobox.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::TestFrame;

std::vector<String> list(std::initializer_list<const char*> items)
{
    std::vector<String> out;
    for (const char* item : items)
        out.emplace_back(item);
    return out;
}

TEST(ComboLogic, BestMatchComparesAsManyWordsAsTyped)
{
    struct Case
    {
        std::vector<String> entries;
        const char* typed;
        int expected;
    } cases[] = {
        {list({"abc", "xbd", "ab c"}), "ab", 2},          // abc 1, xbd 2, "ab" 0
        {list({"Fuel map", "Fuel trim", "Idle"}), "Fuel tr", 1},
        {list({"aa", "ab"}), "ac", 0},                    // tie: the earlier one
        {list({}), "x", -1},
        {list({"Abc", "abc"}), "abc", 1},                 // case counts
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.expected, ComboBestMatch(c.entries, String(c.typed)));
    }
    EXPECT_EQ(3, ComboEditDistance(u"kitten", u"sitting"));
    EXPECT_EQ(0, ComboEditDistance(u"", u""));
}

TEST(ComboLogic, FindByInitialWrapsAndEndsAtTheCurrentEntry)
{
    const std::vector<String> entries = list({"Alpha", "Beta", "Apex", "", "Axis"});
    struct Case
    {
        int current, key, expected;
    } cases[] = {
        {0, 'A', 2}, {2, 'A', 4}, {4, 'A', 0}, {-1, 'A', 0},
        {1, 'B', 1}, // only the current one starts with B
        {1, 'X', 3}, // no initial matches: the closest entry to "X" (the empty one, distance 1)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current * 1000 + c.key);
        EXPECT_EQ(c.expected, ComboFindByInitial(entries, c.current, c.key));
    }
}

TEST(ComboLogic, StepsClampAndTheWheelAccumulates)
{
    struct Case
    {
        int count, current, delta, expected;
    } cases[] = {{0, -1, 1, -1}, {3, -1, 1, 0}, {3, 2, 1, 2}, {3, 0, -1, 0}, {5, 1, 3, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count * 100 + c.current * 10 + c.delta);
        EXPECT_EQ(c.expected, ComboStepIndex(c.count, c.current, c.delta));
    }
    EXPECT_EQ(0, ComboWheelSteps(60, 120));
    EXPECT_EQ(-1, ComboWheelSteps(60, 120)) << "two half notches make one step up";
    EXPECT_EQ(2, ComboWheelSteps(-240, 120));
    EXPECT_EQ(0, ComboWheelSteps(-30, 120));
    EXPECT_EQ(0, ComboWheelSteps(30, 120));
}

TEST(ComboLogic, FaceColoursByState)
{
    orvo::test::ScopedTestApp app;
    const wxColour bg(200, 200, 200), fg(10, 10, 10);
    const wxColour shadow = GetSystemColour(wxSYS_COLOUR_BTNSHADOW), hi = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT),
                   hiText = GetSystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT), grey = GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    struct Case
    {
        const char* what;
        bool enabled;
        unsigned state;
        ComboFaceColours expected;
    } cases[] = {
        {"plain", true, 0, {bg, fg, shadow, shadow, bg}},
        {"disabled", false, 0, {bg, grey, shadow, shadow, bg}},
        {"focused", true, kComboFocused, {bg, fg, hi, hi, bg}},
        {"open", true, kComboOpen, {shadow, fg, shadow, hiText, hi}},
        {"focused and open", true, kComboOpen | kComboFocused, {hi, fg, hi, hiText, hi}},
        {"hot", true, kComboHot, {shadow, fg, shadow, hi, bg}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ComboFaceColours got = ComputeComboFaceColours(bg, fg, c.enabled, c.state);
        EXPECT_EQ(c.expected.background, got.background);
        EXPECT_EQ(c.expected.text, got.text);
        EXPECT_EQ(c.expected.border, got.border);
        EXPECT_EQ(c.expected.arrow, got.arrow);
        EXPECT_EQ(c.expected.buttonBackground, got.buttonBackground);
    }
}

TEST(ComboLogic, AnEmptyValueShowsTheHintInGrey)
{
    orvo::test::ScopedTestApp app;
    const wxColour grey = GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    wxBitmap bitmap(160, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(*wxNORMAL_FONT);
        const ComboFaceColours colours = ComputeComboFaceColours(*wxWHITE, *wxBLACK, true, 0);
        DrawComboFace(dc, wxSize(160, 24), colours, String(), String("Pick one"), 20, 7, true);
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(orvo::test::hasColour(image, grey.Red(), grey.Green(), grey.Blue()));
    EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), orvo::test::pixel(image, 0, 12)) << "border";
}

struct ComboTest : ::testing::Test
{
    orvo::test::ScopedTestApp app;
    TestFrame window{wxSize(360, 200), "combos"};
    wxPanel* panel = new wxPanel(window.frame);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    std::vector<std::string> log;
    int data[4] = {0, 1, 2, 3};

    ComboBox* makeCombo(long style)
    {
        auto* combo = new ComboBox(panel, style);
        for (int i = 0; i < 4; ++i)
            combo->append(String(std::vector<const char*>{"Alpha", "Beta", "Apex", "Gamma"}[i]), &data[i]);
        sizer->Add(combo, 0, wxEXPAND | wxALL, 4);
        combo->selectionChanged.connect([this](int i) { log.push_back("sel " + std::to_string(i)); });
        combo->textSelected.connect([this](const String& t) { log.push_back("text " + t.ToStdString()); });
        combo->itemSelected.connect([this](const String&, void* d) {
            log.push_back("data " + std::to_string(d ? *static_cast<int*>(d) : -1));
        });
        return combo;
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
    void focus(wxWindow* w)
    {
        w->SetFocus();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == w; }));
    }
    void focusText(ComboBox* combo)
    {
        combo->GetTextCtrl()->SetFocus();
        ASSERT_TRUE(pumpUntil([&] {
            wxWindow* f = wxWindow::FindFocus();
            return f == combo->GetTextCtrl() || f == combo;
        }));
    }
    void key(int code, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        pumpPending();
    }
    /// Under Xvfb the X server's keys never reach the read-only combo control's window (no
    /// key or char-hook event arrives), so its keys go into its handler chain as the toolkit
    /// would deliver them, time stamps included.
    void keyInto(wxWindow* w, int code, int modifiers = wxMOD_NONE)
    {
        static long stamp = 1000;
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_uniChar = code < 256 ? code : 0;
        event.m_controlDown = modifiers & wxMOD_CONTROL;
        event.m_shiftDown = modifiers & wxMOD_SHIFT;
        event.m_altDown = modifiers & wxMOD_ALT;
        event.SetTimestamp(stamp += 100);
        event.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(event);
        pumpPending();
    }
};

TEST_F(ComboTest, KeysStepClampAndTypeAheadEachChangeReportedOnce)
{
    ComboBox* combo = makeCombo(wxCB_READONLY);
    show();
    focus(combo);
    keyInto(combo, WXK_DOWN);
    EXPECT_EQ((std::vector<std::string>{"sel 0", "text Alpha", "data 0"}), log);
    log.clear();
    for (int i = 0; i < 5; ++i)
        keyInto(combo, WXK_DOWN);
    EXPECT_EQ(3, combo->getSelection()) << "stops at the last entry";
    EXPECT_EQ(9u, log.size()) << "three changes, three signals each";
    log.clear();
    keyInto(combo, 'A'); // wraps from Gamma to Alpha
    EXPECT_EQ(0, combo->getSelection());
    keyInto(combo, 'A');
    EXPECT_EQ(2, combo->getSelection()) << "the next entry starting with A";
    keyInto(combo, WXK_UP);
    EXPECT_EQ(1, combo->getSelection());
    EXPECT_EQ("Beta", combo->getValue().ToStdString());
    log.clear();
    combo->setSelection(1);
    EXPECT_TRUE(log.empty()) << "the same selection reports nothing";
    int missing = 0;
    EXPECT_FALSE(combo->setSelectionByData(&missing));
    EXPECT_EQ(1, combo->getSelection());
    EXPECT_TRUE(combo->setSelectionByData(&data[3]));
    EXPECT_EQ(3, combo->getSelection());
    combo->setSelection(-1);
    EXPECT_EQ("", combo->getValue().ToStdString());
    EXPECT_EQ(nullptr, combo->getClientData(-1));
    EXPECT_EQ("", combo->getString(9).ToStdString());

    int entered = 0;
    combo->enterPressed.connect([&] { ++entered; });
    keyInto(combo, WXK_RETURN);
    EXPECT_EQ(1, entered);
    keyInto(combo, WXK_DOWN, wxMOD_ALT);
    EXPECT_TRUE(pumpUntil([&] { return combo->IsPopupShown(); }));
    combo->Dismiss();
    pumpPending();
}

TEST_F(ComboTest, IncrementalSearchPicksTheClosestEntry)
{
    auto* combo = new ComboBox(panel, wxCB_READONLY);
    for (const char* t : {"abc", "xbd", "ab c"})
        combo->append(String(t));
    combo->setIncrementalSearch(true);
    sizer->Add(combo, 0, wxEXPAND);
    show();
    focus(combo);
    keyInto(combo, 'A');
    keyInto(combo, 'B');
    EXPECT_EQ(2, combo->getSelection());
}

TEST_F(ComboTest, EnterWithoutSlotsMovesTheFocusWithSlotsEmits)
{
    ComboBox* combo = makeCombo(0);
    auto* next = new wxButton(panel, wxID_ANY, "next");
    sizer->Add(next);
    show();
    ASSERT_NE(nullptr, combo->GetTextCtrl());
    focusText(combo);
    key(WXK_RETURN);
    EXPECT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == next; }));
    int entered = 0;
    combo->enterPressed.connect([&] { ++entered; });
    focusText(combo);
    key(WXK_RETURN);
    EXPECT_EQ(1, entered);
    EXPECT_NE(next, wxWindow::FindFocus());
    // Typed text that matches no entry drops the selection.
    combo->setValue(String("Beta"));
    EXPECT_EQ(1, combo->getSelection());
    log.clear();
    combo->setValue(String("Nothing"));
    EXPECT_EQ("sel -1", log.front());
}

TEST_F(ComboTest, WheelMovesTheSelection)
{
    ComboBox* combo = makeCombo(wxCB_READONLY);
    combo->setSelection(2);
    show();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    combo->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(1, combo->getSelection());
    wheel.m_wheelRotation = -240;
    combo->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(3, combo->getSelection());
}

TEST_F(ComboTest, NativeComboReportsSelectionAndSteps)
{
    auto* native = new ComboBoxNative(panel, wxCB_READONLY);
    for (int i = 0; i < 3; ++i)
        native->append(String(std::vector<const char*>{"One", "Two", "Three"}[i]), &data[i]);
    sizer->Add(native);
    std::vector<int> seen;
    native->selectionChanged.connect([&](int i) { seen.push_back(i); });
    show();
    native->setSelection(1);
    native->moveSelection(5);
    native->moveSelection(-1);
    EXPECT_EQ((std::vector<int>{1, 2, 1}), seen);
    EXPECT_TRUE(native->setSelectionByData(&data[0]));
    EXPECT_EQ(0, native->GetSelection());
}

TEST(ComboScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("combobox", wxSize(300, 150), [](wxWindow* panel, wxSizer* sizer) {
        wxArrayString items;
        for (const char* t : {"Engine speed", "Coolant temperature", "Boost pressure"})
            items.Add(t);
        sizer->Add(new ComboBox(panel, wxCB_READONLY, String("Boost pressure"), items), 0, wxEXPAND | wxALL, 6);
        auto* hinted = new ComboBox(panel, wxCB_READONLY, String(), items);
        hinted->setHint(String("Choose a channel"));
        sizer->Add(hinted, 0, wxEXPAND | wxALL, 6);
        sizer->Add(new ComboBoxNative(panel, wxCB_READONLY, String("Engine speed"), items), 0, wxEXPAND | wxALL, 6);
    });
}

} // namespace
