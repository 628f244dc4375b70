#include "orvo/orvo_gui_wx_richtextedit.h"

#include <wx/dcclient.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

wxBEGIN_EVENT_TABLE(RichTextEdit, wxRichTextCtrl)
    EVT_TEXT(wxID_ANY, RichTextEdit::onText)
    EVT_KILL_FOCUS(RichTextEdit::onKillFocus)
    EVT_SET_FOCUS(RichTextEdit::onSetFocus)
    EVT_CLOSE(RichTextEdit::onClose)
wxEND_EVENT_TABLE()

RichTextEdit::RichTextEdit(wxWindow* parent, const String& value, long style)
{
    create(parent, value, style, "text");
}

RichTextEdit::RichTextEdit(wxWindow* parent, wxWindowID, const String& value, const wxPoint&, const wxSize&,
                           long style, const wxValidator&, const wxString& name)
{
    create(parent, value, style, name);
}

RichTextEdit::~RichTextEdit() = default;

void RichTextEdit::create(wxWindow* parent, const String& value, long style, const wxString& name)
{
    m_programmatic = true;
    wxRichTextCtrl::Create(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, DarkThemeBorderStyle(style),
                           wxDefaultValidator, name);
    m_programmatic = false;
    applyTheme();
}

void RichTextEdit::commit()
{
    if (!m_edited)
        return;
    m_edited = false;
    if (!editingFinished.hasSlots())
        return;
    GuardedPtr<RichTextEdit> self(this);
    editingFinished.emit(text());
}

void RichTextEdit::Clear()
{
    m_programmatic = true;
    wxRichTextCtrl::Clear();
    m_programmatic = false;
    // Clearing drops the styles, the dark text colour with them.
    applyTheme();
}

void RichTextEdit::applyTheme()
{
    if (App::isDarkTheme())
    {
        BeginSuppressUndo();
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        wxRichTextAttr basic = GetBasicStyle();
        basic.SetTextColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        SetBasicStyle(basic);
        EndSuppressUndo();
        DiscardEdits();
    }
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    SetMinSize(wxSize(-1, 6 * TextLineHeight(dc)));
}

bool RichTextEdit::Destroy()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxRichTextCtrl::Destroy();
}

bool RichTextEdit::TransferDataFromWindow()
{
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxRichTextCtrl::TransferDataFromWindow();
}

bool RichTextEdit::AcceptsFocus() const
{
    return m_focusable;
}

bool RichTextEdit::AcceptsFocusFromKeyboard() const
{
    return m_focusable && wxRichTextCtrl::AcceptsFocusFromKeyboard();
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
    GuardedPtr<RichTextEdit> self(this);
    commit();
    if (self)
        DestroyLater(this);
}

} // namespace orvo::gui::wx
