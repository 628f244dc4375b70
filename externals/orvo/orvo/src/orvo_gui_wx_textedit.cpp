#include "orvo/orvo_gui_wx_textedit.h"

namespace orvo::gui::wx {

namespace {
orvo::ITextEditor* makeTextEdit(wxWindow* parent, const String& text, int id)
{
    return new TextEdit(parent, text, id);
}
} // namespace

TextEdit::TextEdit(wxWindow* parent, const String& text, int id)
    : wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER), m_committed(text)
{
    Bind(wxEVT_TEXT_ENTER, &TextEdit::onEnter, this);
    Bind(wxEVT_KILL_FOCUS, &TextEdit::onKillFocus, this);
    Bind(wxEVT_KEY_DOWN, &TextEdit::onKeyDown, this);
}

void TextEdit::setReadOnly()
{
    SetEditable(false);
}

bool TextEdit::isReadOnly() const
{
    return !IsEditable();
}

void TextEdit::setText(const String& text)
{
    m_committed = text;
    ChangeValue(text);
}

String TextEdit::text() const
{
    return String(GetValue());
}

void TextEdit::commit()
{
    if (!IsEditable())
        return;
    m_committed = String(GetValue());
    GuardedPtr<TextEdit> self(this);
    committed.emit(m_committed);
}

void TextEdit::onEnter(wxCommandEvent&)
{
    commit();
}

void TextEdit::onKillFocus(wxFocusEvent& event)
{
    commit();
    event.Skip();
}

void TextEdit::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && IsEditable()) {
        ChangeValue(m_committed);
        return;
    }
    event.Skip();
}

void installTextEdit()
{
    orvo::setTextEditorMaker(makeTextEdit);
}

} // namespace orvo::gui::wx
