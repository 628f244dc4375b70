#pragma once
// A popup list that looks like a menu but scrolls, for choices too many for a native menu: a
// borderless transient frame holding one scrolled panel that draws every row itself (icon
// gutter, text, rounded highlight), shows at most twelve rows at a time, follows the mouse and
// the arrow, page, home, end and enter keys, runs the chosen row's handler and closes.

#include <wx/bitmap.h>

#include <functional>
#include <vector>

#include "orvo/orvo_gui_wx_scrolledwindow.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_gui_wx_transientframe.h"

namespace orvo::gui::wx {

class ScrolledMenu;

class ScrolledMenuPanel : public ScrolledWindow
{
public:
    struct Item
    {
        String label;
        wxBitmap icon;
        std::function<void()> action;
    };

    explicit ScrolledMenuPanel(ScrolledMenu* menu);
    ~ScrolledMenuPanel() override;

    void addItem(const String& label, const wxBitmap& icon, std::function<void()> action);
    int preferredWidth();
    void updateVirtualSize();
    /// The row under a point of the panel, or -1.
    int rowAt(const wxPoint& point) const;
    void setHover(int row);
    void setHighlighted(int row);
    void select(int row);
    void activate(int row);
    void activateCurrent();
    void ensureVisible(int row);

    /// Mouse and key-down events forwarded by the menu; false when the event was skipped.
    bool handleMouse(wxMouseEvent& event);
    bool handleKeyDown(wxKeyEvent& event);

    const std::vector<Item>& items() const
    {
        return m_items;
    }
    int rowHeight() const
    {
        return m_rowHeight;
    }
    int current() const
    {
        return m_current;
    }
    int hover() const
    {
        return m_hover;
    }
    int highlighted() const
    {
        return m_highlighted;
    }
    int pressed() const
    {
        return m_pressed;
    }
    /// The first row shown.
    int firstVisibleRow() const;
    /// Draws the rows into a device context prepared for scrolling (the panel's painting).
    void paint(wxDC& dc);

private:
    void onPaint(wxPaintEvent& event);
    void makeHighlight(int width, int height);

    ScrolledMenu* m_menu;
    std::vector<Item> m_items;
    int m_rowHeight = 24;
    int m_current = -1;
    int m_hover = -1;
    int m_highlighted = -1;
    int m_pressed = -1;
    wxBitmap m_highlightBitmap;
};

class ScrolledMenu : public TransientFrame
{
public:
    explicit ScrolledMenu(wxWindow* parent);
    ~ScrolledMenu() override;

    void addRow(const String& text, const wxBitmap& bitmap, std::function<void()> handler);
    /// Below the anchor (screen coordinates), or above it when there is no room.
    void popup(const wxRect& anchor);

    ScrolledMenuPanel* panel() const
    {
        return m_panel;
    }

    int onMouse(wxMouseEvent& event) override;
    int onKeyDown(wxKeyEvent& event) override;
    int onKeyUp(wxKeyEvent& event) override;

private:
    ScrolledMenuPanel* m_panel = nullptr;
};

} // namespace orvo::gui::wx
