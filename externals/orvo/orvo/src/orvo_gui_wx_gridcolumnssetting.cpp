#include "orvo/orvo_gui_wx_gridcolumnssetting.h"

#include "orvo/orvo_gridcolumns.h"
#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_settingsproperties.h"

namespace orvo::gui::wx {

String columnsSettingToString(AbstractGrid& grid)
{
    return gui::columnWidthsToString(grid.columnAxis(), WindowScalePercent(&grid));
}

void columnsSettingFromString(AbstractGrid& grid, const String& text)
{
    if (gui::columnWidthsFromString(grid.columnAxis(), WindowScalePercent(&grid), text))
        grid.layoutChanged();
}

std::shared_ptr<SettingsProperty> GridColumnsSetting(AbstractGrid& grid, const String& key)
{
    GuardedPtr<AbstractGrid> watched(&grid);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [watched]() -> Variant {
            AbstractGrid* g = watched.get();
            return Variant(g ? columnsSettingToString(*g) : String());
        },
        [watched](const Variant& value) {
            if (AbstractGrid* g = watched.get())
                columnsSettingFromString(*g, value.toString());
        });
}

} // namespace orvo::gui::wx
