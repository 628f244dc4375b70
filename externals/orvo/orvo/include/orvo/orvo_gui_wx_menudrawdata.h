#pragma once
// Metrics of the popup menus the library draws itself, one shared instance re-read when the
// DPI changes, and the submenu arrows of the dark theme. GTK keeps the drawing of native menus,
// so the layout here is the classic one.

#include <wx/font.h>

#include "orvo/orvo_gui_wx_icon.h"

class wxMenu;
class wxWindow;

namespace orvo::gui::wx {

enum class MenuLayoutKind
{
    FullTheme = 0,
    PseudoTheme = 1,
    Classic = 2,
};

MenuLayoutKind MenuLayout();
bool IsFullThemeMenu();

struct MenuDrawData
{
    struct Margins
    {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    struct Size
    {
        int cx = 0;
        int cy = 0;
    };

    Margins itemMargin;
    Margins checkMargin;
    Margins checkBackgroundMargin;
    Margins arrowMargin;
    Margins separatorMargin;
    Size checkSize;
    Size arrowSize;
    Size separatorSize;
    int textBorder = 0;
    int acceleratorBorder = 0;
    int arrowBorder = 0;
    int offset = 0;
    wxFont font;
    bool alwaysShowCues = false;
    bool themed = false;
    int dpi = 0;

    /// The shared metrics for the menu's window (the top window when the menu has none).
    static const MenuDrawData& get(const wxMenu* menu);
    /// How often the metrics were read, for callers that cache measurements.
    static int readCount();

private:
    void init(const wxWindow* window);
};

Icon SubMenuArrowIcon();
Icon SubMenuArrowIconDim();

} // namespace orvo::gui::wx
