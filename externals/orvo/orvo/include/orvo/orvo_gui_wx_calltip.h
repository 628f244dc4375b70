#pragma once
// The call tip of a code editor: a small borderless pop-up under the caret's line showing a
// hint text, following the caret from line to line and hidden by Escape; and the caret's
// rectangle on screen that anchors a completion pop-up. The editor owns one and forwards its
// update-UI and key events. GUI thread.

#include <functional>
// wx/weakref.h uses the standard traits without including them.
#include <type_traits>

#include <wx/weakref.h>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_transientwindow.h"

class wxKeyEvent;
class wxStyledTextCtrl;

namespace orvo::gui::wx {

/// The hint text of a call tip, in the tool-tip colours.
class CallTipPanel : public Panel
{
public:
    CallTipPanel(wxWindow* parent, const String& text);
    ~CallTipPanel() override;

    const String& text() const
    {
        return m_text;
    }

private:
    String m_text;
};

class CodeEditorCallTip
{
public:
    explicit CodeEditorCallTip(wxStyledTextCtrl* editor);
    ~CodeEditorCallTip();
    CodeEditorCallTip(const CodeEditorCallTip&) = delete;
    CodeEditorCallTip& operator=(const CodeEditorCallTip&) = delete;

    /// A new tip at the column of the position, under its line (useGivenLine) or the caret's.
    /// A tip still shown is not dismissed: callers hide it first where they need to.
    void showCallTip(const String& text, int position, bool useGivenLine);
    /// Dismisses and forgets the tip; nothing without one.
    void hideCallTip();
    bool isCallTipShown() const;
    /// Moves a shown tip under the caret's line, keeping its x; false without a shown tip.
    bool repositionCallTip();
    /// Escape or Cancel hide a shown tip and are consumed (true); other keys are skipped.
    bool callTipKeyDown(wxKeyEvent& event);
    /// An update-UI pass: a moved caret moves the tip (the first pass always counts as a move).
    void onUpdateUi();
    /// From the screen point of the position, 17 pixels wide and the caret line's height + 1.
    wxRect caretScreenRect(int position) const;
    /// A screen rectangle the tip keeps clear of (the completion list), empty when there is
    /// none: a tip that would cover it goes above its line instead of below, or else under or
    /// over the area, wherever it fits on the screen.
    void setKeepClear(std::function<wxRect()> area);

    TransientWindow* window() const
    {
        return m_tip.get();
    }

private:
    /// The bottom of a line in client coordinates of the editor.
    int lineBottom(int line) const;
    /// The screen point of the tip at x (client) for a line, clear of the area to keep clear.
    wxPoint placeFor(const wxWindow& tip, int x, int line) const;

    wxStyledTextCtrl* m_editor;
    std::function<wxRect()> m_keepClear;
    wxWeakRef<TransientWindow> m_tip;
    int m_lastUpdateCaret = -1;
};

} // namespace orvo::gui::wx
