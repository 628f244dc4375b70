#pragma once
// A multi-line text control with styled runs: the details of a message box, the log of a
// progress dialog and the description pane of a property grid. Like the one-line edit it
// reports an edit when the focus leaves, when its data is transferred, when the window closes
// or is destroyed; style 0x30 makes it read-only. Dark colours follow the theme and survive Clear.

#include <wx/richtext/richtextctrl.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class RichTextEdit : public wxRichTextCtrl, public GuardedObject
{
public:
    RichTextEdit(wxWindow* parent, const String& value, long style = wxTE_READONLY | wxTE_MULTILINE);
    /// The toolkit's argument list; the id, position, size and validator are not used.
    RichTextEdit(wxWindow* parent, wxWindowID id, const String& value, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name);
    ~RichTextEdit() override;

    /// Every change the user types.
    Signal<const String&> textEdited;
    /// The text after an edit, when the focus leaves or the window closes.
    Signal<const String&> editingFinished;
    Signal<> focusGained;
    Signal<> focusLost;

    String text() const
    {
        return String(GetValue());
    }
    void commit();
    void Clear() override;
    void applyTheme();
    bool isEdited() const noexcept
    {
        return m_edited;
    }
    void setFocusable(bool focusable) noexcept
    {
        m_focusable = focusable;
    }

    bool Destroy() override;
    bool TransferDataFromWindow() override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;

    wxTextAttr defaultStyle() const
    {
        return GetDefaultStyle();
    }
    /// Whether the view shows the last line (true when nothing scrolls).
    bool isAtEnd() const;
    void scrollToEnd();

private:
    void create(wxWindow* parent, const String& value, long style, const wxString& name);
    void onText(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onClose(wxCloseEvent& event);

    bool m_focusable = true;
    bool m_programmatic = false;
    bool m_edited = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace orvo::gui::wx
