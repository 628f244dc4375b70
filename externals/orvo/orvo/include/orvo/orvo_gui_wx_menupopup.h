#pragma once
// The menu of every popup, context menu and menu-bar menu: items are made from a label and a
// handler (no command ids to manage) and the menu runs the handler of the chosen item itself.
// An optional title line stands at the top (GTK cannot draw it bold: it is a disabled item).

#include <wx/menu.h>

#include "orvo/orvo_gui_wx_menuitem.h"

namespace orvo::gui::wx {

class MenuPopup : public wxMenu
{
public:
    explicit MenuPopup(const String& title = String());

    MenuItem* append(const String& label, MenuItem::Handler handler);
    MenuItem* append(const String& label, const Icon& icon, MenuItem::Handler handler);
    MenuItem* append(const String& label, const String& help, const Icon& icon, MenuItem::Handler handler);
    /// With a given command id (actions use their own).
    MenuItem* appendItem(int id, const String& label, const String& help, MenuItem::Handler handler,
                         const Icon& icon = Icon());
    MenuItem* appendSeparator();
    /// Returns the new submenu; its item goes to item when given.
    MenuPopup* appendSubMenu(const String& label, const Icon& icon, MenuItem** item = nullptr);

    /// A non-empty text adds or relabels the title line (with a separator under it); an empty
    /// text removes both.
    void setTitle(const String& text);
    MenuItem* titleItem() const
    {
        return m_titleItem;
    }
    int lastSelectedId() const
    {
        return m_lastSelectedId;
    }
    bool isAppending() const
    {
        return m_appending;
    }

protected:
    wxMenuItem* DoAppend(wxMenuItem* item) override;
    wxMenuItem* DoInsert(size_t pos, wxMenuItem* item) override;

private:
    void onMenu(wxCommandEvent& event);
    MenuItem* appendOwn(MenuItem* item);

    int m_lastSelectedId = -1;
    bool m_appending = false;
    MenuItem* m_titleItem = nullptr;

    wxDECLARE_EVENT_TABLE();
};

/// What an item gets when it enters a library menu: on GTK its icon as the native bitmap.
void ApplyMenuItemTreatment(wxMenuItem* item);
/// The brush of themed menus, made once from the button-face colour.
const wxBrush& MenuBrush();

} // namespace orvo::gui::wx
