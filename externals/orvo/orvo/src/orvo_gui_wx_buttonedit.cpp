#include "orvo/orvo_gui_wx_buttonedit.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

ButtonEdit::ButtonEdit(wxWindow* parent, const String& value, const String& buttonLabel, long editStyle)
    : Panel(parent, 0L)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_edit = new TextEdit(this, value, editStyle);
    sizer->Add(m_edit, 1, wxEXPAND);
    m_edit->setTextMargins(2, 2, 0, 0);
    m_button = new Button(this, buttonLabel, wxBU_EXACTFIT, wxID_ANY);
    sizer->Add(m_button, 0, wxEXPAND);

    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int lineHeight = GuiFontLineHeight();
    const int labelWidth = dc.GetTextExtent(wxControl::RemoveMnemonics(buttonLabel)).x;
    const int h = lineHeight + 8;
    m_button->SetMinSize(wxSize(std::max(lineHeight, labelWidth) + 8, h));
    m_edit->SetMinSize(wxSize(2, h));
    m_button->InvalidateBestSize();
    m_edit->InvalidateBestSize();
    m_button->SetSize(m_button->GetBestSize());
    InvalidateBestSize();
    sizer->Fit(this);
    SetSizer(sizer);
}

String ButtonEdit::getText() const
{
    return m_edit->text();
}

void ButtonEdit::setText(const String& text)
{
    m_edit->setText(text);
}

bool ButtonEdit::SetFont(const wxFont& font)
{
    if (!Panel::SetFont(font))
        return false;
    m_edit->SetFont(font);
    m_button->SetFont(font);
    return true;
}

void ButtonEdit::DoSetToolTip(wxToolTip* tip)
{
    Panel::DoSetToolTip(tip);
    m_edit->SetToolTip(tip ? tip->GetTip() : wxString());
}

} // namespace orvo::gui::wx
