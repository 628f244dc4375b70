#pragma once
// A grid's column widths as a user setting: the "cols" element of the grid's column axis, in
// pixels and in device-independent pixels, put back when the settings are loaded.

#include <memory>

#include "orvo/orvo_string.h"

namespace orvo {
class SettingsProperty;
}

namespace orvo::gui::wx {

class AbstractGrid;

/// The property must not outlive the grid; a grid that went away reads as an empty value.
std::shared_ptr<SettingsProperty> GridColumnsSetting(AbstractGrid& grid, const String& key);
String columnsSettingToString(AbstractGrid& grid);
void columnsSettingFromString(AbstractGrid& grid, const String& text);

} // namespace orvo::gui::wx
