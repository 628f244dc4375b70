#include "orvo/orvo_gui_wx_settingspanel.h"

#include <wx/event.h>

namespace orvo::gui::wx {

SettingsPanel::SettingsPanel(wxWindow* parent) : Panel(parent, 0)
{
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::notifyChanged()
{
    changed.emit();
}

void SettingsPanel::onChanged(wxEvent& event)
{
    event.Skip();
    notifyChanged();
}

} // namespace orvo::gui::wx
