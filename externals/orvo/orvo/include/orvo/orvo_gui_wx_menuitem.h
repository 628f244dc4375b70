#pragma once
// A menu item that runs its own handler and carries four icons (normal, checked and their
// disabled forms) and a context-help id. GTK draws native menus itself: the icon reaches the
// native item as its bitmap when the item enters a menu, and measureItem and drawItem are the
// library's own routines for the popups it draws itself.

#include <wx/menuitem.h>

#include <functional>
#include <string>

#include "orvo/orvo_gui_wx_icon.h"

class wxDC;

namespace orvo::gui::wx {

class MenuItem : public wxMenuItem
{
public:
    using Handler = std::function<void()>;

    /// Status bits of drawItem.
    enum Status : unsigned {
        Selected = 1,
        Disabled = 4,
        Checked = 8,
    };

    MenuItem(wxMenu* parent, int id, const String& label, const String& help, wxMenu* subMenu = nullptr);
    ~MenuItem() override;

    void setIcon(const Icon& icon);
    void setCheckedIcon(const Icon& icon);
    void setHandler(Handler handler);
    const Handler& handler() const
    {
        return m_handler;
    }
    const Icon& icon() const
    {
        return m_icon;
    }
    const Icon& checkedIcon() const
    {
        return m_checkedIcon;
    }
    const Icon& disabledIcon() const
    {
        return m_disabledIcon;
    }
    const Icon& disabledCheckedIcon() const
    {
        return m_disabledCheckedIcon;
    }

    /// The icon shown in a state: the checked slot while checked, else the normal one; its
    /// disabled form while disabled; empty when the slot is empty.
    const Icon& iconForState(unsigned status) const;
    /// Gives the native item the bitmap of its icon (before it enters a menu); items of other
    /// kinds than plain lose theirs, as GTK draws none on them.
    void applyBitmap();

    /// Grows the measured item by the icons' size for the menu's window.
    void measureItem(int& width, int& height) const;
    /// Draws the item into rect; true when drawn.
    bool drawItem(wxDC& dc, const wxRect& rect, unsigned status) const;

    std::string helpId;

private:
    Handler m_handler;
    Icon m_icon;
    Icon m_checkedIcon;
    Icon m_disabledIcon;
    Icon m_disabledCheckedIcon;
};

} // namespace orvo::gui::wx
