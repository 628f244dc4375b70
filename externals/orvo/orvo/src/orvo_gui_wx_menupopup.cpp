#include "orvo/orvo_gui_wx_menupopup.h"

#include <wx/brush.h>

#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

namespace {

class AppendingScope
{
public:
    explicit AppendingScope(bool& flag) : m_flag(flag), m_saved(flag)
    {
        m_flag = true;
    }
    ~AppendingScope()
    {
        m_flag = m_saved;
    }

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace

wxBEGIN_EVENT_TABLE(MenuPopup, wxMenu)
    EVT_MENU(wxID_ANY, MenuPopup::onMenu)
wxEND_EVENT_TABLE()

void ApplyMenuItemTreatment(wxMenuItem* item)
{
    if (auto* own = dynamic_cast<MenuItem*>(item))
        own->applyBitmap();
}

const wxBrush& MenuBrush()
{
    static const wxBrush brush(GetSystemColour(wxSYS_COLOUR_BTNFACE), wxBRUSHSTYLE_SOLID);
    return brush;
}

MenuPopup::MenuPopup(const String& title) : wxMenu(title)
{
}

MenuItem* MenuPopup::appendOwn(MenuItem* item)
{
    AppendingScope scope(m_appending);
    ApplyMenuItemTreatment(item);
    wxMenu::Append(item);
    return item;
}

MenuItem* MenuPopup::append(const String& label, MenuItem::Handler handler)
{
    return appendItem(wxID_ANY, label, String(), std::move(handler));
}

MenuItem* MenuPopup::append(const String& label, const Icon& icon, MenuItem::Handler handler)
{
    return appendItem(wxID_ANY, label, String(), std::move(handler), icon);
}

MenuItem* MenuPopup::append(const String& label, const String& help, const Icon& icon, MenuItem::Handler handler)
{
    return appendItem(wxID_ANY, label, help, std::move(handler), icon);
}

MenuItem* MenuPopup::appendItem(int id, const String& label, const String& help, MenuItem::Handler handler,
                                const Icon& icon)
{
    auto* item = new MenuItem(this, id, label, help);
    item->setHandler(std::move(handler));
    // GTK takes a bitmap only before the native item exists.
    if (!icon.isEmpty())
        item->setIcon(icon);
    return appendOwn(item);
}

MenuItem* MenuPopup::appendSeparator()
{
    return appendOwn(new MenuItem(this, wxID_SEPARATOR, String(), String()));
}

MenuPopup* MenuPopup::appendSubMenu(const String& label, const Icon& icon, MenuItem** itemOut)
{
    auto* sub = new MenuPopup();
    auto* item = new MenuItem(this, wxID_ANY, label, String(), sub);
    if (!icon.isEmpty())
        item->setIcon(icon);
    appendOwn(item);
    if (itemOut)
        *itemOut = item;
    return sub;
}

void MenuPopup::setTitle(const String& text)
{
    if (m_titleItem)
    {
        if (!text.empty())
        {
            m_titleItem->SetItemLabel(text);
            return;
        }
        for (int i = 0; i < 2 && GetMenuItemCount() > 0; ++i)
            Destroy(FindItemByPosition(0));
        m_titleItem = nullptr;
        return;
    }
    if (text.empty())
        return;
    auto* title = new MenuItem(this, wxID_ANY, text, text);
    auto* separator = new MenuItem(this, wxID_SEPARATOR, String(), String());
    if (GetMenuItemCount() > 0)
        Insert(0, separator);
    else
        Append(separator);
    Insert(0, title);
    title->Enable(false);
    m_titleItem = title;
}

wxMenuItem* MenuPopup::DoAppend(wxMenuItem* item)
{
    if (!m_appending)
        ApplyMenuItemTreatment(item);
    return wxMenu::DoAppend(item);
}

wxMenuItem* MenuPopup::DoInsert(size_t pos, wxMenuItem* item)
{
    if (!m_appending)
        ApplyMenuItemTreatment(item);
    return wxMenu::DoInsert(pos, item);
}

void MenuPopup::onMenu(wxCommandEvent& event)
{
    m_lastSelectedId = event.GetId();
    auto* item = dynamic_cast<MenuItem*>(FindItem(event.GetId()));
    if (item && item->handler())
    {
        // A copy: the handler may destroy the menu and its items.
        const MenuItem::Handler handler = item->handler();
        handler();
        return;
    }
    event.Skip();
}

} // namespace orvo::gui::wx
