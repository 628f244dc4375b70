// The code editor's call tip: placed under the caret's line at the given column, following the
// caret from line to line, hidden by Escape and Cancel only while shown; the caret rectangle;
// light and dark pictures.

#include "orvo/orvo_gui_wx_calltip.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <string>

#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

struct EditorFixture
{
    EditorFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "script", wxPoint(30, 30), wxSize(500, 300));
        editor = new wxStyledTextCtrl(frame, wxID_ANY);
        editor->SetText("var x = max(1, 2);\nvar y = min(x,\n    3);\n");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(editor, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        wxTheApp->SetTopWindow(frame);
        pumpUntil([&] { return frame->IsShownOnScreen(); });
        pumpPending();
    }
    ~EditorFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    int lineBottomOnScreen(int line) const
    {
        const wxPoint end = editor->PointFromPosition(editor->GetLineEndPosition(line));
        return editor->ClientToScreen(wxPoint(0, end.y + editor->TextHeight(line))).y;
    }
    wxFrame* frame;
    wxStyledTextCtrl* editor;
};

wxKeyEvent keyDown(int code)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    return key;
}

TEST(CodeEditorCallTip, FollowsTheCaretLineAndHidesOnEscapeOrCancel)
{
    ScopedTestApp app;
    EditorFixture f;
    CodeEditorCallTip tip(f.editor);
    EXPECT_FALSE(tip.isCallTipShown());
    EXPECT_FALSE(tip.repositionCallTip());

    // The tip for "min(" on line 1 while the caret is on line 2: under the caret's line, or
    // under line 1 when the given line counts.
    const int paren = f.editor->GetText().Find("min(") + 3;
    f.editor->GotoPos(f.editor->PositionFromLine(2) + 5);
    for (const bool given : {false, true})
    {
        SCOPED_TRACE(given ? "given line" : "caret line");
        tip.hideCallTip();
        tip.showCallTip(L"min(a, b)", paren, given);
        ASSERT_TRUE(tip.isCallTipShown());
        const wxPoint at = tip.window()->GetPosition();
        EXPECT_EQ(f.editor->ClientToScreen(f.editor->PointFromPosition(paren)).x, at.x);
        EXPECT_EQ(f.lineBottomOnScreen(given ? 1 : 2), at.y);
    }

    // The first update-UI pass counts as a move; a move to another line moves the tip down
    // and keeps its column; a pass without a move leaves it.
    const int x = tip.window()->GetPosition().x;
    tip.onUpdateUi();
    EXPECT_EQ(f.lineBottomOnScreen(2), tip.window()->GetPosition().y);
    f.editor->GotoPos(f.editor->PositionFromLine(0) + 2);
    tip.onUpdateUi();
    EXPECT_EQ(f.lineBottomOnScreen(0), tip.window()->GetPosition().y);
    EXPECT_EQ(x, tip.window()->GetPosition().x);
    tip.window()->Move(x, 5);
    tip.onUpdateUi();
    EXPECT_EQ(5, tip.window()->GetPosition().y) << "no caret move, no move";

    struct Case
    {
        const char* name;
        int key;
        bool tipShown;
        bool consumed;
    } cases[] = {
        {"Escape hides a shown tip", WXK_ESCAPE, true, true},
        {"Cancel hides a shown tip", WXK_CANCEL, true, true},
        {"another key passes on", 'A', true, false},
        {"Escape without a tip passes on", WXK_ESCAPE, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tip.hideCallTip();
        if (c.tipShown)
            tip.showCallTip(L"max(a, b)", 12, false);
        wxKeyEvent key = keyDown(c.key);
        EXPECT_EQ(c.consumed, tip.callTipKeyDown(key));
        EXPECT_EQ(!c.consumed, key.GetSkipped());
        EXPECT_EQ(c.tipShown && !c.consumed, tip.isCallTipShown());
    }

    // Hiding leaves the window to the editor: it is hidden, not destroyed.
    tip.showCallTip(L"max(a, b)", 12, false);
    wxWeakRef<TransientWindow> window(tip.window());
    tip.hideCallTip();
    pumpPending();
    ASSERT_TRUE(window.get());
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(nullptr, tip.window());
}

TEST(CodeEditorCallTip, CaretRectangleSpansSeventeenPixelsAndTheLineHeight)
{
    ScopedTestApp app;
    EditorFixture f;
    CodeEditorCallTip tip(f.editor);
    f.editor->GotoPos(4);
    const wxRect r = tip.caretScreenRect(4);
    const wxPoint p = f.editor->ClientToScreen(f.editor->PointFromPosition(4));
    EXPECT_EQ(p, r.GetPosition());
    EXPECT_EQ(17, r.width);
    EXPECT_EQ(f.editor->TextHeight(0) + 1, r.height);
}

TEST(CodeEditorCallTip, Screenshots)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::DarkTheme theme(dark);
        EditorFixture f;
        CodeEditorCallTip tip(f.editor);
        f.editor->GotoPos(f.editor->PositionFromLine(1) + 12);
        tip.showCallTip(L"min(value a, value b) \u2192 the smaller", f.editor->PositionFromLine(1) + 12, false);
        ASSERT_TRUE(pumpUntil([&] { return tip.window()->IsShownOnScreen(); }));
        pumpPending();
        const wxRect area(f.frame->GetScreenPosition(), wxSize(500, 160));
        orvo::test::saveScreenshot(orvo::test::grabScreen(area), "calltip", dark);
        tip.hideCallTip();
    }
}

} // namespace
