#pragma once
// The editors of the typed properties' own policies (enumeration, bool, real and its knob,
// unsigned, folder, yes/no), installed for the non-GUI library's typed properties.

namespace orvo::gui::wx {

/// Makes PropertyBase2::createEditor of those policies create the controls of
/// orvo_gui_wx_propertyeditors.h.
void installPolicyEditorMakers();

} // namespace orvo::gui::wx
