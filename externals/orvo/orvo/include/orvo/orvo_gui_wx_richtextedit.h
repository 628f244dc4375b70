#pragma once
// A multi-line text control with styled runs (GTK's text view): the details of a message box
// and the log of a progress dialog. Like the one-line edit it reports an edit when the focus
// leaves or the window closes; style 0x30 makes it read-only. Dark colours follow the theme.

#include <wx/textctrl.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class RichTextEdit : public wxTextCtrl, public GuardedObject
{
public:
    RichTextEdit(wxWindow* parent, const String& value, long style = wxTE_READONLY | wxTE_MULTILINE);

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

    wxTextAttr defaultStyle() const
    {
        return GetDefaultStyle();
    }
    /// Whether the view shows the last line (true when nothing scrolls).
    bool isAtEnd() const;
    void scrollToEnd();

private:
    void onText(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onClose(wxCloseEvent& event);

    bool m_programmatic = false;
    bool m_edited = false;

    wxDECLARE_EVENT_TABLE();
};

} // namespace orvo::gui::wx
