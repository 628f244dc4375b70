#include "orvo/orvo_gui_wx_menubar.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "orvo/orvo_gui_wx_menuitem.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_menulabel.h"

namespace orvo::gui::wx {

MenuBar::MenuBar() : wxMenuBar(0)
{
}

bool MenuBar::Append(wxMenu* menu, const wxString& title)
{
    const bool result = wxMenuBar::Append(menu, title);
    refreshOwnerDraw();
    return result;
}

bool MenuBar::Insert(size_t pos, wxMenu* menu, const wxString& title)
{
    const bool result = wxMenuBar::Insert(pos, menu, title);
    refreshOwnerDraw();
    return result;
}

wxMenu* MenuBar::Replace(size_t pos, wxMenu* menu, const wxString& title)
{
    wxMenu* result = wxMenuBar::Replace(pos, menu, title);
    refreshOwnerDraw();
    return result;
}

void MenuBar::refreshOwnerDraw()
{
    // Made once: a later theme change does not replace it.
    if (!m_background.IsOk())
        m_background = wxBrush(GetSystemColour(wxSYS_COLOUR_BTNFACE), wxBRUSHSTYLE_SOLID);
    SetBackgroundColour(m_background.GetColour());
}

void MenuBar::onMenu(wxCommandEvent& event)
{
    wxMenuItem* found = FindItem(event.GetId());
    auto* item = dynamic_cast<MenuItem*>(found);
    if (!item)
    {
        event.Skip();
        return;
    }
    if (item->handler())
    {
        const MenuItem::Handler handler = item->handler();
        handler();
    }
}

void MenuBar::itemColours(unsigned state, wxColour& background, wxColour& text)
{
    int bg = wxSYS_COLOUR_BTNFACE, fg = wxSYS_COLOUR_BTNTEXT;
    if (state & Disabled)
        fg = wxSYS_COLOUR_GRAYTEXT;
    else if (state & Hot)
        bg = wxSYS_COLOUR_BTNSHADOW;
    else if (state & Selected)
    {
        bg = wxSYS_COLOUR_HIGHLIGHT;
        fg = wxSYS_COLOUR_HIGHLIGHTTEXT;
    }
    background = GetSystemColour(bg);
    text = GetSystemColour(fg);
}

void MenuBar::drawItem(wxDC& dc, const wxRect& rect, int position, unsigned state) const
{
    wxColour background, text;
    itemColours(state, background, text);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);
    dc.SetFont(GetFont());
    dc.SetTextForeground(text);
    const int mnemonic = (state & NoAccelerator) ? -1 : MnemonicIndex(String(GetMenuLabel(size_t(position))));
    const wxString label = GetMenuLabelText(size_t(position));
    const wxSize size = dc.GetTextExtent(label);
    const wxRect textRect(rect.x + (rect.width - size.x) / 2, rect.y + (rect.height - size.y) / 2, size.x, size.y);
    dc.DrawLabel(label, textRect, wxALIGN_LEFT | wxALIGN_TOP, mnemonic);
}

wxSize MenuBar::measureItem(wxDC& dc, int position) const
{
    dc.SetFont(GetFont());
    const int height = GetSize().y > 0 ? GetSize().y : wxSystemSettings::GetMetric(wxSYS_MENU_Y, this);
    return wxSize(dc.GetTextExtent(GetMenuLabelText(size_t(position))).x + dc.GetCharWidth(), height);
}

} // namespace orvo::gui::wx
