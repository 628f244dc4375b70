#include "orvo/orvo_gui_wx_menudrawdata.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

int g_readCount = 0;

const wxWindow* menuWindow(const wxMenu* menu)
{
    if (menu)
    {
        for (const wxMenu* m = menu; m; m = m->GetParent())
            if (const wxWindow* w = m->GetWindow())
                return w;
        if (const wxMenuBar* bar = menu->GetMenuBar())
            if (bar->GetFrame())
                return bar->GetFrame();
    }
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int verticalDpi(const wxWindow* window)
{
    return window ? window->GetDPI().y : 96;
}

} // namespace

MenuLayoutKind MenuLayout()
{
    // GTK draws native menus with its own theme; our popups use the classic metrics.
    return MenuLayoutKind::Classic;
}

bool IsFullThemeMenu()
{
    return MenuLayout() == MenuLayoutKind::FullTheme;
}

void MenuDrawData::init(const wxWindow* window)
{
    ++g_readCount;
    const int edgeX = wxSystemSettings::GetMetric(wxSYS_EDGE_X, window);
    const int edgeY = wxSystemSettings::GetMetric(wxSYS_EDGE_Y, window);
    checkMargin = Margins{std::max(edgeX, 0), std::max(edgeX, 0), std::max(edgeY, 0), std::max(edgeY, 0)};
    const wxSize check =
        window ? wxRendererNative::Get().GetCheckBoxSize(const_cast<wxWindow*>(window)) : wxSize(16, 16);
    checkSize = Size{check.x, check.y};
    arrowSize = checkSize;
    const int p = WindowScalePercent(window) == 0 ? 100 : WindowScalePercent(window);
    separatorMargin = Margins{1, 1, p * 32 / 400 - 1, p * 32 / 400 - 1};
    separatorSize = Size{1, 2 + ((p * 32 / 200) & 1)};
    textBorder = 0;
    acceleratorBorder = 8;
    arrowBorder = 6;
    offset = -12;
    themed = false;
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // GTK has no setting for hiding keyboard cues.
    alwaysShowCues = true;
    dpi = verticalDpi(window);
}

const MenuDrawData& MenuDrawData::get(const wxMenu* menu)
{
    static MenuDrawData data;
    static bool built = false;
    const wxWindow* window = menuWindow(menu);
    const bool themed = IsFullThemeMenu();
    if (!built || data.themed != themed || data.dpi != verticalDpi(window))
    {
        built = true;
        data.init(window);
    }
    return data;
}

int MenuDrawData::readCount()
{
    return g_readCount;
}

Icon SubMenuArrowIcon()
{
    static const Icon icon = IconFromSvgPath("M 6,12 10,8 6,4 Z", GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    return icon;
}

Icon SubMenuArrowIconDim()
{
    static const Icon icon = IconFromSvgPath(
        "M 6,12 10,8 6,4 Z",
        BlendColours(GetSystemColour(wxSYS_COLOUR_BTNFACE), GetSystemColour(wxSYS_COLOUR_BTNTEXT), 0.5));
    return icon;
}

} // namespace orvo::gui::wx
