#pragma once
// A horizontal strip of equal cells, each an item with a text, a tool tip and a value, switched
// on and off by clicking, by dragging over them or with the keyboard.

#include <vector>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

class ItemSelectorStrip : public Panel
{
public:
    struct Item
    {
        String text;
        String toolTip;
        /// The item's identity for setSelectedValues and isValueSelected.
        Variant value;
        bool selected = false;
        /// The item's place in the strip.
        int index = 0;
    };

    explicit ItemSelectorStrip(wxWindow* parent);
    ~ItemSelectorStrip() override;

    Signal<> selectionChanged;

    void appendItems(const std::vector<Item>& items);
    /// Each item is selected exactly when its value is among the values.
    void setSelectedValues(const std::vector<Variant>& values);
    bool isValueSelected(const Variant& value) const;
    const std::vector<Item>& items() const
    {
        return m_items;
    }
    /// At most one cell on; a selected cell then stays on when clicked.
    void setSingleSelection(bool single)
    {
        m_singleSelection = single;
    }
    bool singleSelection() const
    {
        return m_singleSelection;
    }
    int focusIndex() const
    {
        return m_focusIndex;
    }
    int hoverIndex() const
    {
        return m_hoverIndex;
    }
    int cellWidth() const
    {
        return m_cellWidth;
    }
    int stripHeight() const
    {
        return m_stripHeight;
    }
    /// The cell under the window's x, -1 for none.
    int cellAt(int x) const;

    struct Colours
    {
        wxColour background, text, selected, hover, selectedHover, border;
    };
    Colours colours() const;
    void paint(wxDC& dc);

    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;

private:
    void layoutStrip();
    void toggle(int cell);
    void setCellState(int cell, bool on);
    void onLeftDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyDown(wxKeyEvent& event);

    std::vector<Item> m_items;
    int m_focusIndex = -1;
    int m_hoverIndex = -1;
    int m_padding = 0;
    int m_charHeight = 0;
    int m_border = 1;
    int m_cellWidth = 0;
    int m_stripHeight = 0;
    bool m_singleSelection = false;
    bool m_mouseDown = false;
    bool m_dragValue = false;
};

} // namespace orvo::gui::wx
