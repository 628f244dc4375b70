#pragma once
// The script and formula editor: a styled text control with a monospaced font, four-space
// indentation with spaces, a fold margin, light and dark sets of sixteen colours, a call tip
// that follows the caret, completion from a model through an AutoCompleteHandler, and editing
// keys it keeps even when a window above it has them as accelerators. GUI thread.

// wx/weakref.h uses the standard traits without including them.
#include <type_traits>

#include <wx/stc/stc.h>
#include <wx/weakref.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class AutoCompleteHandler;
class CodeEditorCallTip;
class TransientWindow;

/// The editor's colours by role: 0 background, 1 fold margin, 2 text, 13 indicator 0, 14 the
/// indentation guides; 3 to 12 and 15 are for the lexer styles an application adds.
struct CodeEditorColourSettings
{
    static constexpr int Count = 16;
    using Set = std::array<SmartColour, Count>;

    Set light;
    Set dark;
    Set current;
};

/// The process-wide record every editor starts from; current is the light set.
const CodeEditorColourSettings& DefaultCodeEditorColourSettings();

class CodeEditor : public wxStyledTextCtrl, public GuardedObject
{
public:
    explicit CodeEditor(wxWindow* parent);
    ~CodeEditor() override;

    Signal<> textChanged;
    Signal<> focusLost;
    /// A running completion ended without the list's own accept: Escape, a caret moved before
    /// its start, cancelCompletion or acceptCompletion.
    Signal<> completionCancelled;

    void setColourSettings(const CodeEditorColourSettings& settings);
    const CodeEditorColourSettings& colourSettings() const noexcept
    {
        return m_colours;
    }
    void applyColours();

    /// A new tip at the column of the position, under its line (atPosition) or the caret's;
    /// the window of an earlier tip goes.
    void showCallTip(const String& text, int position, bool atPosition);
    void hideCallTip();
    bool isCallTipShown() const;
    /// Moves a shown tip under the caret's line; false without a shown tip.
    bool repositionCallTip();
    /// Escape or Cancel hide a shown tip and are consumed; other keys are passed on.
    void callTipKeyDown(wxKeyEvent& event);
    TransientWindow* callTipWindow() const;

    /// Offers the handler's items filtered by the text from start to the caret.
    void startCompletion(int start);
    void cancelCompletion();
    /// Hands the selected item to the handler's listeners, then ends the completion.
    void acceptCompletion();
    /// Replaces the text from the completion's start to the caret (when the caret is after it).
    void insertCompletion(const String& text);
    bool isCompleting() const;
    /// Refilters a running completion with the text typed since its start.
    void updateAutoComplete();
    AutoCompleteHandler& autoComplete() const noexcept
    {
        return *m_autoComplete;
    }
    int autoCompleteStart() const noexcept
    {
        return m_autoCompleteStart;
    }
    const wxRect& autoCompleteAnchor() const noexcept
    {
        return m_autoCompleteAnchor;
    }
    /// The screen point of the position, 17 pixels wide and the caret line's height + 1 high.
    wxRect caretScreenRect(int position) const;

    /// Redraws the frame when the editor gains or loses the focus.
    void enableBorderHook();
    void enableFocusBorder()
    {
        enableBorderHook();
    }
    bool isBorderHookEnabled() const noexcept
    {
        return m_borderHook != 0;
    }
    /// Whether the editor keeps the key with these modifiers (wxMOD_*) for itself.
    bool isOwnKey(int keyCode, int modifiers) const;

private:
    void onKeyDown(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onMarginClick(wxStyledTextEvent& event);
    void onUpdateUi(wxUpdateUIEvent& event);
    void onTextChange(wxStyledTextEvent& event);
    void onModified(wxStyledTextEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void onFocusChanged(wxWindow* lost, wxWindow* got);
    /// The caret moves after the modification notifications: the list follows once it has.
    void scheduleAutoComplete(bool always);
    void runScheduledAutoComplete();

    std::uint8_t m_borderHook = 0;
    std::uint8_t m_lastFocus = 0;
    std::set<std::pair<int, int>> m_ownKeys;
    std::unique_ptr<CodeEditorCallTip> m_callTip;
    /// The last tip window, hidden or not, until the next tip replaces it.
    wxWeakRef<TransientWindow> m_tipWindow;
    CodeEditorColourSettings m_colours;
    int m_lastModifiedCaret = -1;
    bool m_inModified = false;
    bool m_updatePending = false;
    bool m_updateAlways = false;
    std::unique_ptr<AutoCompleteHandler> m_autoComplete;
    int m_autoCompleteStart = 0;
    wxRect m_autoCompleteAnchor;
};

} // namespace orvo::gui::wx
