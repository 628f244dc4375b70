#include "orvo/orvo_gui_wx_checkbox.h"

#include <wx/log.h>
#include <wx/renderer.h>

namespace orvo::gui::wx {

int triStateFromFlags(unsigned char flags)
{
    const bool someSet = (flags & 1) != 0;
    const bool someClear = (flags & 2) != 0;
    return someSet && someClear ? 2 : someSet ? 1 : 0;
}

CheckBox::CheckBox(wxWindow* parent, const wxString& label, long style)
{
    wxCheckBox::Create(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "check");
    Bind(wxEVT_CHECKBOX, &CheckBox::onClicked, this, GetId());
}

void CheckBox::onClicked(wxCommandEvent& event)
{
    GuardedPtr<CheckBox> self(this);
    const bool checked = Get3StateValue() == wxCHK_CHECKED;
    valueChanged.emit(checked);
    if (!self)
        return;
    toggled.emit(checked);
    if (self)
        event.Skip();
}

void CheckBox::Set3StateValue(wxCheckBoxState state)
{
    if (state == wxCHK_UNDETERMINED && !Is3State()) {
        wxLogDebug("Setting a 2-state checkbox to undetermined state");
        state = wxCHK_UNCHECKED;
    }
    if (state == Get3StateValue())
        return;
    // The toolkit sets a checked or unchecked state through the virtual SetValue.
    m_inSet = true;
    wxCheckBox::Set3StateValue(state);
    m_inSet = false;
    valueChanged.emit(state == wxCHK_CHECKED);
}

void CheckBox::SetValue(bool value)
{
    if (m_inSet) {
        wxCheckBox::SetValue(value);
        return;
    }
    Set3StateValue(value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

void CheckBox::setFromFlags(unsigned char flags)
{
    Set3StateValue(static_cast<wxCheckBoxState>(triStateFromFlags(flags)));
}

int CheckBox::drawFlags(int flags) const
{
    if (Get3StateValue() == wxCHK_UNDETERMINED)
        return (flags & ~wxCONTROL_CHECKED) | wxCONTROL_UNDETERMINED;
    return flags;
}

} // namespace orvo::gui::wx
