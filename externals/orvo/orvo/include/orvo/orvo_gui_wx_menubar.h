#pragma once
// The frame's menu bar. GTK draws it natively; the bar takes the theme's button-face
// background and runs the handlers of the library's menu items chosen from its menus.
// drawItem and measureItem are the library's own routines for a bar it draws itself.

#include <wx/brush.h>
#include <wx/menu.h>

class wxDC;

namespace orvo::gui::wx {

class MenuBar : public wxMenuBar
{
public:
    /// Item state bits of drawItem.
    enum State : unsigned {
        Selected = 1,
        Disabled = 4,
        Hot = 0x40,
        NoAccelerator = 0x100,
    };

    MenuBar();

    bool Append(wxMenu* menu, const wxString& title) override;
    bool Insert(size_t pos, wxMenu* menu, const wxString& title) override;
    wxMenu* Replace(size_t pos, wxMenu* menu, const wxString& title) override;

    void refreshOwnerDraw();
    const wxBrush& background() const
    {
        return m_background;
    }
    /// Runs the handler of the library's item with the event's id; other items pass it on.
    void onMenu(wxCommandEvent& event);

    /// Background and text colours of a top-level entry in a state.
    static void itemColours(unsigned state, wxColour& background, wxColour& text);
    void drawItem(wxDC& dc, const wxRect& rect, int position, unsigned state) const;
    wxSize measureItem(wxDC& dc, int position) const;

private:
    wxBrush m_background;
};

} // namespace orvo::gui::wx
