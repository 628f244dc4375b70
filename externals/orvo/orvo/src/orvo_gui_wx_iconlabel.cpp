#include "orvo/orvo_gui_wx_iconlabel.h"

#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_label.h"

namespace orvo::gui::wx {

IconLabel::IconLabel(wxWindow* parent, const Icon& icon, const String& text)
    : Panel(parent, String("orvopanel"), wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    m_image = new ImageWidget(this, icon);
    m_label = new Label(this, text);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_image, 0);
    sizer->AddSpacer(5);
    sizer->Add(m_label, 1, wxALIGN_CENTRE_VERTICAL);
    SetSizerAndFit(sizer);
    SetInitialSize(GetBestSize());
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_image), static_cast<wxWindow*>(m_label)})
        w->Bind(wxEVT_LEFT_DOWN, &IconLabel::onClick, this);
}

IconLabel::~IconLabel() = default;

bool IconLabel::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = Panel::SetBackgroundColour(colour);
    if (m_label)
        m_label->SetBackgroundColour(colour);
    if (m_image)
        m_image->SetBackgroundColour(colour);
    return changed;
}

bool IconLabel::SetForegroundColour(const wxColour& colour)
{
    const bool changed = Panel::SetForegroundColour(colour);
    if (m_label)
        m_label->SetForegroundColour(colour);
    if (m_image)
        m_image->SetForegroundColour(colour);
    return changed;
}

bool IconLabel::SetFont(const wxFont& font)
{
    const bool changed = Panel::SetFont(font);
    if (changed && m_label)
    {
        m_label->SetFont(font);
        InvalidateBestSize();
        Fit();
    }
    return changed;
}

void IconLabel::onClick(wxMouseEvent& event)
{
    event.Skip();
    clicked.emit();
}

} // namespace orvo::gui::wx
