#pragma once
// The text control of the whole application. What the user types is committed on Enter, when
// the edit loses the focus, before the window's data is transferred, when it closes and before
// it is destroyed; Escape throws the edit away. An optional validator classifies the text: an
// Invalid keystroke is undone at once, and at commit a text that is not Acceptable is repaired
// or replaced by the last committed text. GTK draws the entry itself (its frame, scroll bars
// and the dark look follow the application's GTK theme preference).

#include <wx/textctrl.h>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_texteditor.h"
#include "orvo/orvo_validators.h"

class wxContextMenuEvent;

namespace orvo::gui::wx {

class ScrollBarOverride;

class TextEdit : public wxTextCtrl, public orvo::ITextEditor
{
public:
    TextEdit(wxWindow* parent, const String& value, long style = 0);
    ~TextEdit() override;

    Signal<int, int> lastPositionChanged;
    Signal<const String&> editingFinished;
    Signal<const String&> enterPressed;
    Signal<> selectionChanged;
    Signal<const String&> textChanged;
    Signal<const String&> committedTextChanged;
    Signal<const String&> textEdited;
    Signal<> escapePressed;
    Signal<> focusGained;
    Signal<> focusLost;

    // ---- the edit's own operations
    virtual void setText(const String& text) override;
    virtual void getText(String& out) const;
    String text() const override;
    /// The argument is ignored.
    virtual void clear(int unused = 0);
    virtual void focusParent();
    /// Shows one value for several objects whose values differ.
    virtual void setMultiple();
    virtual void onClose(wxCloseEvent& event);
    virtual void onText(wxCommandEvent& event);
    virtual void onTextEnter(wxCommandEvent& event);
    virtual void onKillFocus(wxFocusEvent& event);
    virtual void onSetFocus(wxFocusEvent& event);
    virtual void onMouse(wxMouseEvent& event);
    virtual void onKeyDown(wxKeyEvent& event);
    virtual void onEraseBackground(wxEraseEvent& event);
    virtual void checkCursorAndSelection();
    virtual void processEnter();

    // ---- ITextEditor
    wxWindow* window() override
    {
        return this;
    }
    void setReadOnly() override;
    bool isReadOnly() const override;

    // ---- toolkit operations
    void SetValue(const wxString& value) override;
    bool Destroy() override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    bool TransferDataFromWindow() override;

    void setValidator(const RCPtr<Validator>& validator);
    const RCPtr<Validator>& validator() const noexcept
    {
        return m_validator;
    }
    Validator::State validationState() const;
    bool isValid() const;
    void commit();
    bool isEdited() const noexcept
    {
        return m_edited;
    }
    void setEdited()
    {
        m_edited = true;
    }
    void setCommittedText(const String& text)
    {
        m_committed = text;
    }
    /// Back to the committed text with nothing left to commit (an in-place edit cancelled).
    void discardEdit();
    const String& committedText() const noexcept
    {
        return m_committed;
    }
    const String& lastAcceptedText() const noexcept
    {
        return m_lastAccepted;
    }
    void setFocusable(bool focusable) noexcept
    {
        m_focusable = focusable;
    }
    void setTextMargins(int left, int top, int right, int bottom);
    void updateMarginsForBorder();
    /// 0 top, wxALIGN_CENTRE_VERTICAL or wxALIGN_BOTTOM.
    void setVerticalAlignment(int alignment);
    int verticalAlignment() const noexcept
    {
        return m_verticalAlignment;
    }
    /// The text area inside the control for its margins and alignment (relative to the
    /// control's top-left corner), as the toolkit's client rectangle is laid out.
    wxRect textArea() const;
    static wxRect textAreaFor(const wxRect& client, int left, int top, int right, int bottom, int alignment,
                              int lineHeight);
    void setPasswordMasked(bool masked);
    bool isPasswordMasked() const noexcept
    {
        return m_masked;
    }
    /// Posts the cursor and selection check to run after the current event.
    void scheduleCursorCheck();

private:
    void revalidate(bool final);
    void showTextStart();
    void emitCommitted(const String& text);
    void deletePreviousWord();

    bool m_programmatic = false;
    bool m_edited = false;
    long m_lastSelectionStart = -1;
    long m_lastSelectionEnd = -1;
    long m_lastPosition = -1;
    String m_lastAccepted;
    String m_committed;
    int m_wheel = 0;
    int m_verticalAlignment = 0;
    RCPtr<Validator> m_validator;
    Signal<> m_cursorCheck;
    bool m_focusable = true;
    Signal<> m_textStart;
    int m_margins[4] = {0, 0, 0, 0};
    bool m_borderHook = false;
    bool m_masked = false;
    bool m_cursorCheckPending = false;
};

/// A read-only, borderless edit whose text can be selected and copied.
class LabelSelectable : public TextEdit
{
public:
    explicit LabelSelectable(wxWindow* parent);
    void onContextMenu(wxContextMenuEvent& event);
};

void CopyTextToClipboard(const String& text);
void ChangeWindowStyleBits(wxWindow* window, long clear, long set);

/// Makes property policies create TextEdit controls (orvo::makeTextEditor).
void installTextEdit();

} // namespace orvo::gui::wx
