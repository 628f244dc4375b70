#include "orvo/orvo_gui_wx_richtextedit.h"

#include <wx/dcclient.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

wxBEGIN_EVENT_TABLE(RichTextEdit, wxTextCtrl)
    EVT_TEXT(wxID_ANY, RichTextEdit::onText)
    EVT_KILL_FOCUS(RichTextEdit::onKillFocus)
    EVT_SET_FOCUS(RichTextEdit::onSetFocus)
    EVT_CLOSE(RichTextEdit::onClose)
wxEND_EVENT_TABLE()

RichTextEdit::RichTextEdit(wxWindow* parent, const String& value, long style)
{
    m_programmatic = true;
    wxTextCtrl::Create(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize,
                       DarkThemeBorderStyle(style | wxTE_RICH2 | wxTE_MULTILINE), wxDefaultValidator, "text");
    m_programmatic = false;
    applyTheme();
}

void RichTextEdit::commit()
{
    if (!m_edited)
        return;
    m_edited = false;
    GuardedPtr<RichTextEdit> self(this);
    editingFinished.emit(text());
}

void RichTextEdit::Clear()
{
    m_programmatic = true;
    wxTextCtrl::Clear();
    m_programmatic = false;
    applyTheme();
}

void RichTextEdit::applyTheme()
{
    if (App::isDarkTheme())
    {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        wxTextAttr style = GetDefaultStyle();
        style.SetTextColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        SetDefaultStyle(style);
    }
    DiscardEdits();
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    SetMinSize(wxSize(-1, 6 * TextLineHeight(dc)));
}

bool RichTextEdit::isAtEnd() const
{
    const int range = GetScrollRange(wxVERTICAL);
    if (range <= 0)
        return true;
    return GetScrollPos(wxVERTICAL) + GetScrollThumb(wxVERTICAL) >= range;
}

void RichTextEdit::scrollToEnd()
{
    ShowPosition(GetLastPosition());
}

void RichTextEdit::onText(wxCommandEvent& event)
{
    event.Skip();
    if (m_programmatic || !IsEditable())
        return;
    m_edited = true;
    textEdited.emit(text());
}

void RichTextEdit::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (self)
        focusLost.emit();
}

void RichTextEdit::onSetFocus(wxFocusEvent& event)
{
    event.Skip();
    focusGained.emit();
}

void RichTextEdit::onClose(wxCloseEvent& event)
{
    event.Skip();
    commit();
}

} // namespace orvo::gui::wx
