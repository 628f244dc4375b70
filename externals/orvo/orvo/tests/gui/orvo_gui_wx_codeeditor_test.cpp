// The script editor: its setup and colour sets, completion narrowing and cancelling as the
// text changes, fold toggling from the margin, the call tip wired to its events, the keys it
// keeps from the accelerators above it (through the X server), and light and dark pictures.

#include "orvo/orvo_gui_wx_codeeditor.h"

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::ModelIndex;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct Item
{
    String name;
};
struct ItemTraits : orvo::FieldTraits<Item>
{
    ItemTraits()
    {
        auto& name = addColumn("Name");
        name.text = [](const Item& i) { return i.name; };
        name.dataByRole[orvo::RoleSortValue] = [](const Item& i) { return orvo::Variant(i.name); };
    }
};
using Items = orvo::VectorModel<Item, ItemTraits>;

struct CodeEditorFixture
{
    explicit CodeEditorFixture(const char* text = "var x = max(1, 2);\nvar y = min(x,\n    3);\n", bool dark = false)
        : theme(dark), window(wxSize(520, 300), "script")
    {
        for (const char* name : {"maximum", "minimum", "max", "mean", "median"})
            items.append(Item{String(name)});
        editor = new CodeEditor(window.frame);
        editor->SetText(text);
        editor->autoComplete().setModel(&items);
        editor->completionCancelled.connect([this] { ++cancelled; });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        window.frame->SetSizer(sizer);
        window.frame->Show();
        window.frame->Layout();
        wxTheApp->SetTopWindow(window.frame);
        pumpUntil([&] { return window.frame->IsShownOnScreen(); });
        pumpPending();
    }
    std::set<std::string> matches() const
    {
        std::set<std::string> out;
        for (const ModelIndex& index : editor->autoComplete().matchIndexes())
            out.insert(items.text(index).ToStdString());
        return out;
    }
    /// Sends the key down the editor's own handler chain, as the toolkit delivers it.
    bool keyDown(int code)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(editor);
        editor->ProcessWindowEvent(event);
        pumpPending();
        return event.GetSkipped();
    }

    orvo::test::ScopedTestApp app;
    orvo::test::DarkTheme theme;
    Items items;
    orvo::test::TestFrame window;
    CodeEditor* editor = nullptr;
    int cancelled = 0;
};

TEST(CodeEditor, SetUpAsTheScriptEditorWithThemedColourSets)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        CodeEditorFixture f("", dark);
        CodeEditor& e = *f.editor;
        EXPECT_EQ("stcwindow", e.GetName());
        EXPECT_TRUE(e.GetWindowStyleFlag() & wxWANTS_CHARS);
        EXPECT_EQ(4, e.GetTabWidth());
        EXPECT_EQ(4, e.GetIndent());
        EXPECT_FALSE(e.GetUseTabs());
        EXPECT_TRUE(e.GetTabIndents());
        EXPECT_TRUE(e.GetBackSpaceUnIndents());
        EXPECT_EQ(wxSTC_WRAP_NONE, e.GetWrapMode());
        EXPECT_EQ(0, e.GetMarginWidth(0));
        EXPECT_EQ(0, e.GetMarginWidth(1));
        EXPECT_EQ(16, e.GetMarginWidth(2));
        EXPECT_TRUE(e.GetMarginSensitive(2));
        EXPECT_EQ(int(wxSTC_MASK_FOLDERS), e.GetMarginMask(2));
        EXPECT_EQ("0", e.GetProperty("fold"));
        EXPECT_EQ(500, e.GetMouseDwellTime());
        EXPECT_EQ("Consolas", e.StyleGetFaceName(0));
        EXPECT_EQ("Consolas", e.StyleGetFaceName(wxSTC_STYLE_CALLTIP));

        const wxColour window = GetSystemColour(wxSYS_COLOUR_WINDOW);
        const wxColour text = GetSystemColour(wxSYS_COLOUR_WINDOWTEXT);
        for (const int style : {0, 31, int(wxSTC_STYLE_DEFAULT), int(wxSTC_STYLE_LINENUMBER)})
        {
            SCOPED_TRACE(style);
            EXPECT_EQ(window, e.StyleGetBackground(style));
            EXPECT_EQ(text, e.StyleGetForeground(style));
        }
        EXPECT_EQ(text, e.GetCaretForeground());

        // The current set is the theme's; a new record replaces every role.
        const CodeEditorColourSettings& defaults = DefaultCodeEditorColourSettings();
        EXPECT_EQ((dark ? wxColour(0xF1, 0x4C, 0x4C) : NamedWxColour("Red")).GetRGB(), e.IndicatorGetForeground(0).GetRGB());
        EXPECT_EQ(NamedWxColour("DodgerBlue"), defaults.light[3].toWxColour());
        EXPECT_EQ(NamedWxColour("MediumAquamarine"), defaults.dark[3].toWxColour());
        EXPECT_EQ(GetSystemColour(wxSYS_COLOUR_BTNFACE), defaults.dark[14].toWxColour());
        EXPECT_EQ(NamedWxColour("DarkGray"), defaults.light[14].toWxColour());
        EXPECT_EQ(NamedWxColour("Gray"), defaults.dark[15].toWxColour());

        CodeEditorColourSettings mine = defaults;
        mine.current[0] = SmartColour("#102030");
        mine.current[2] = SmartColour("#C0D0E0");
        mine.current[14] = SmartColour("#405060");
        mine.current[13] = SmartColour("#708090");
        e.setColourSettings(mine);
        EXPECT_EQ(wxColour(0x10, 0x20, 0x30), e.StyleGetBackground(7));
        EXPECT_EQ(wxColour(0x10, 0x20, 0x30), e.GetBackgroundColour());
        EXPECT_EQ(wxColour(0xC0, 0xD0, 0xE0), e.StyleGetForeground(wxSTC_STYLE_DEFAULT));
        EXPECT_EQ(wxColour(0x40, 0x50, 0x60), e.StyleGetForeground(wxSTC_STYLE_INDENTGUIDE));
        EXPECT_EQ(wxColour(0x70, 0x80, 0x90), e.IndicatorGetForeground(0));
    }
}

TEST(CodeEditor, TypingNarrowsTheCompletionAndDeletingPastItsStartCancelsOnce)
{
    CodeEditorFixture f("x = m");
    CodeEditor& e = *f.editor;
    const int start = e.GetLength() - 1;
    e.GotoPos(e.GetLength());
    e.startCompletion(start);
    pumpPending();
    ASSERT_TRUE(e.isCompleting());
    EXPECT_EQ(start, e.autoCompleteStart());
    EXPECT_EQ(e.caretScreenRect(e.GetCurrentPos()), e.autoCompleteAnchor());
    EXPECT_EQ((std::set<std::string>{"maximum", "minimum", "max", "mean", "median"}), f.matches());

    e.AddText("a");
    pumpPending();
    EXPECT_EQ((std::set<std::string>{"maximum", "max"}), f.matches());
    e.AddText("x");
    pumpPending();
    EXPECT_EQ((std::set<std::string>{"maximum", "max"}), f.matches());
    EXPECT_EQ(0, f.cancelled);

    // Back over "ax" and the "m" the completion started at: the list ends with the first
    // deletion in front of the start, and only once.
    for (int i = 0; i < 4; ++i)
        e.DeleteBack();
    pumpPending();
    EXPECT_FALSE(e.isCompleting());
    EXPECT_EQ(1, f.cancelled);

    // Escape ends a completion and is kept; without one there is nothing to cancel.
    e.GotoPos(e.GetLength());
    e.startCompletion(e.GetLength());
    ASSERT_TRUE(e.isCompleting());
    EXPECT_FALSE(f.keyDown(WXK_ESCAPE));
    EXPECT_FALSE(e.isCompleting());
    EXPECT_EQ(2, f.cancelled);
    f.keyDown(WXK_ESCAPE);
    EXPECT_EQ(2, f.cancelled);
}

TEST(CodeEditor, AcceptingInsertsOverTheTypedPrefix)
{
    CodeEditorFixture f("y = me + 1");
    CodeEditor& e = *f.editor;
    std::vector<std::string> accepted;
    e.autoComplete().completionAccepted.connect([&](const ModelIndex& index) {
        accepted.push_back(f.items.text(index).ToStdString());
        e.insertCompletion(f.items.text(index));
    });
    const int start = 4;
    e.GotoPos(start + 2);
    e.startCompletion(start);
    ASSERT_TRUE(e.isCompleting());
    ASSERT_TRUE(!e.autoComplete().current().isRoot());
    const std::string chosen = f.items.text(e.autoComplete().current()).ToStdString();
    e.acceptCompletion();
    ASSERT_EQ(std::vector<std::string>{chosen}, accepted);
    EXPECT_EQ("y = " + chosen + " + 1", e.GetText().ToStdString());
    EXPECT_EQ(start + int(chosen.size()), e.GetCurrentPos());
    EXPECT_FALSE(e.isCompleting());

    // With the caret at the start the text goes in there; non-ASCII text counts in bytes.
    e.SetText("f()");
    e.GotoPos(0);
    e.startCompletion(2);
    e.insertCompletion(String(L"\u00e4b"));
    EXPECT_EQ(String(L"f(\u00e4b)"), String(e.GetText()));
    EXPECT_EQ(2 + 3, e.GetCurrentPos());
}

TEST(CodeEditor, MarginTwoTogglesHeaderLinesOnly)
{
    CodeEditorFixture f("block\n    a\n    b\nplain\n");
    CodeEditor& e = *f.editor;
    e.SetFoldLevel(0, wxSTC_FOLDLEVELBASE | wxSTC_FOLDLEVELHEADERFLAG);
    e.SetFoldLevel(1, wxSTC_FOLDLEVELBASE + 1);
    e.SetFoldLevel(2, wxSTC_FOLDLEVELBASE + 1);
    e.SetFoldLevel(3, wxSTC_FOLDLEVELBASE);
    const auto click = [&](int margin, int line) {
        wxStyledTextEvent event(wxEVT_STC_MARGINCLICK, e.GetId());
        event.SetEventObject(&e);
        event.SetMargin(margin);
        event.SetPosition(e.PositionFromLine(line));
        e.ProcessWindowEvent(event);
    };
    struct Case
    {
        const char* name;
        int margin;
        int line;
        bool bodyShown;
    } cases[] = {
        {"margin 1 beside the header", 1, 0, true},
        {"margin 2 beside a plain line", 2, 3, true},
        {"margin 2 beside a body line", 2, 1, true},
        {"margin 2 beside the header folds", 2, 0, false},
        {"and unfolds", 2, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        click(c.margin, c.line);
        EXPECT_EQ(c.bodyShown, e.GetLineVisible(1));
        EXPECT_EQ(c.bodyShown, e.GetLineVisible(2));
        EXPECT_TRUE(e.GetLineVisible(3));
    }
}

TEST(CodeEditor, CallTipFollowsTheCaretAndOnlyOneTipWindowLives)
{
    CodeEditorFixture f;
    CodeEditor& e = *f.editor;
    const auto lineBottom = [&](int line) {
        const wxPoint end = e.PointFromPosition(e.GetLineEndPosition(line));
        return e.ClientToScreen(wxPoint(0, end.y + e.TextHeight(line))).y;
    };
    e.GotoPos(e.PositionFromLine(1) + 4);
    e.showCallTip("min(a, b)", e.PositionFromLine(1) + 12, false);
    ASSERT_TRUE(e.isCallTipShown());
    wxWeakRef<TransientWindow> first(e.callTipWindow());
    EXPECT_EQ(lineBottom(1), first->GetPosition().y);

    // The editor's update-UI pass moves the tip under the caret's new line.
    e.GotoPos(e.PositionFromLine(2) + 2);
    e.UpdateWindowUI();
    EXPECT_EQ(lineBottom(2), e.callTipWindow()->GetPosition().y);

    e.hideCallTip();
    e.showCallTip("max(a, b)", 12, true);
    ASSERT_TRUE(pumpUntil([&] { return !first.get(); })) << "the earlier tip window goes";
    EXPECT_TRUE(e.isCallTipShown());

    // A key other than Escape passes a shown tip by; Escape hides it and is kept.
    EXPECT_TRUE(f.keyDown('A'));
    EXPECT_TRUE(e.isCallTipShown());
    EXPECT_FALSE(f.keyDown(WXK_ESCAPE));
    EXPECT_FALSE(e.isCallTipShown());

    // Starting a completion hides a tip.
    e.showCallTip("max(a, b)", 12, true);
    e.startCompletion(e.GetCurrentPos());
    EXPECT_FALSE(e.isCallTipShown());
}

TEST(CodeEditor, CallTipShownWithTheCompletionListLeavesTheListClear)
{
    struct Case
    {
        const char* name;
        int line;
        bool atPosition;
    };
    // The list opens under the last line; a tip under line 1 reaches down into it, one under the
    // caret's line would start on its first row.
    for (const Case& c : {Case{"under an earlier line", 1, true}, Case{"under the caret's line", 3, false}})
    {
        SCOPED_TRACE(c.name);
        CodeEditorFixture f("var x = max(1, 2);\nvar y = min(x,\n    3);\nvar z = m");
        CodeEditor& e = *f.editor;
        const auto overlap = [&] {
            return e.callTipWindow()->GetScreenRect().Intersects(e.autoComplete().popupWindow()->GetScreenRect());
        };
        bool checked = false;
        // As for the pictures: a late focus change may close the pop-ups, then they open again.
        for (int attempt = 0; attempt < 5 && !checked; ++attempt)
        {
            pumpPending();
            e.GotoPos(e.GetLength());
            e.startCompletion(e.GetLength() - 1);
            e.showCallTip(L"min(value a, value b) \u2192 the smaller", e.PositionFromLine(c.line) + 11, c.atPosition);
            if (!pumpUntil([&] { return e.isCompleting() && e.isCallTipShown(); }, std::chrono::seconds(2)))
                continue;
            EXPECT_FALSE(overlap());
            // The caret moves on the list's line: the tip follows it and still keeps clear.
            e.GotoPos(e.GetLength() - 1);
            e.UpdateWindowUI();
            if (!e.isCompleting() || !e.isCallTipShown())
                continue;
            EXPECT_FALSE(overlap()) << "after the caret moved";
            checked = true;
        }
        EXPECT_TRUE(checked) << "the list and the tip stayed open together";
    }
}

TEST(CodeEditor, KeepsItsEditingKeysFromTheAcceleratorsAbove)
{
    CodeEditorFixture f("copy me");
    CodeEditor& e = *f.editor;
    EXPECT_TRUE(e.isOwnKey('C', wxMOD_CONTROL));
    EXPECT_TRUE(e.isOwnKey(WXK_HOME, wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT));
    EXPECT_FALSE(e.isOwnKey('A', wxMOD_CONTROL));
    EXPECT_FALSE(e.isOwnKey(WXK_HOME, wxMOD_NONE));

    int commands = 0;
    wxAcceleratorEntry entries[] = {{wxACCEL_CTRL, 'C', wxID_COPY}, {wxACCEL_CTRL, 'A', wxID_SELECTALL}};
    f.window.frame->SetAcceleratorTable(wxAcceleratorTable(2, entries));
    f.window.frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++commands; });
    f.window.frame->Raise();
    e.SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return e.HasFocus(); }));
    e.SetSelection(0, 4);
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject("before"));
        wxTheClipboard->Close();
    }

    wxUIActionSimulator sim;
    sim.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(pumpUntil([&] {
        wxTextDataObject data;
        if (!wxTheClipboard->Open())
            return false;
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        return got && data.GetText() == "copy";
    }, std::chrono::seconds(5)));
    EXPECT_EQ(0, commands) << "Ctrl+C copied in the editor, the frame's accelerator stayed quiet";

    // A key the editor does not keep still reaches the accelerator.
    sim.Char('a', wxMOD_CONTROL);
    ASSERT_TRUE(pumpUntil([&] { return commands == 1; }, std::chrono::seconds(5)));
}

TEST(CodeEditor, Screenshots)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        CodeEditorFixture f("var x = max(1, 2);\nvar y = min(x,\n    3);\nvar z = m", dark);
        CodeEditor& e = *f.editor;
        const wxRect area(f.window.frame->GetScreenPosition(), wxSize(520, 300));
        // The pop-ups close when the focus moves; a late focus change of the new window is
        // answered by opening them again.
        bool saved = false;
        for (int attempt = 0; attempt < 5 && !saved; ++attempt)
        {
            pumpPending();
            e.GotoPos(e.GetLength());
            e.startCompletion(e.GetLength() - 1);
            e.showCallTip(L"min(value a, value b) \u2192 the smaller", e.PositionFromLine(1) + 11, true);
            if (!pumpUntil([&] { return e.isCompleting() && e.isCallTipShown() && e.callTipWindow()->IsShownOnScreen(); },
                           std::chrono::seconds(2)))
                continue;
            pumpPending();
            const wxBitmap picture = orvo::test::grabScreen(area);
            if (!e.isCompleting() || !e.isCallTipShown())
                continue;
            orvo::test::saveScreenshot(picture, "codeeditor", dark);
            saved = true;
        }
        EXPECT_TRUE(saved) << "the list and the tip stayed open for the picture";
    }
}

} // namespace
