#pragma once
// The library's one-line text edit: commits its text on Enter and when it loses the focus,
// goes back to the last committed text on Escape, and can be made read-only.

#include <wx/textctrl.h>

#include "orvo/orvo_texteditor.h"

namespace orvo::gui::wx {

class TextEdit : public wxTextCtrl, public orvo::ITextEditor
{
public:
    TextEdit(wxWindow* parent, const String& text, int id = wxID_ANY);

    wxWindow* window() override
    {
        return this;
    }
    void setReadOnly() override;
    bool isReadOnly() const override;
    void setText(const String& text) override;
    String text() const override;

    /// Emits committed with the current text and remembers it for Escape.
    void commit();

private:
    void onEnter(wxCommandEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void onKeyDown(wxKeyEvent& event);

    String m_committed;
};

/// Makes property policies create TextEdit controls (orvo::makeTextEditor).
void installTextEdit();

} // namespace orvo::gui::wx
