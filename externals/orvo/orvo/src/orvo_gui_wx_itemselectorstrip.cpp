#include "orvo/orvo_gui_wx_itemselectorstrip.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

wxColour halfway(const wxColour& a, const wxColour& b)
{
    return wxColour((a.Red() + b.Red()) / 2, (a.Green() + b.Green()) / 2, (a.Blue() + b.Blue()) / 2);
}

} // namespace

ItemSelectorStrip::ItemSelectorStrip(wxWindow* parent) : Panel(parent, wxWANTS_CHARS | wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setFocusPolicy(0);
    Bind(wxEVT_LEFT_DOWN, &ItemSelectorStrip::onLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &ItemSelectorStrip::onLeftDoubleClick, this);
    Bind(wxEVT_LEFT_UP, &ItemSelectorStrip::onLeftUp, this);
    Bind(wxEVT_MOTION, &ItemSelectorStrip::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &ItemSelectorStrip::onLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ItemSelectorStrip::onCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ItemSelectorStrip::onKeyDown, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    layoutStrip();
}

ItemSelectorStrip::~ItemSelectorStrip() = default;

void ItemSelectorStrip::appendItems(const std::vector<Item>& items)
{
    m_items.insert(m_items.end(), items.begin(), items.end());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i].index = int(i);
    layoutStrip();
}

void ItemSelectorStrip::layoutStrip()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    m_padding = dc.GetCharWidth() * 2 / 3;
    m_charHeight = dc.GetCharHeight();
    m_stripHeight = m_charHeight + 2 * (m_border + m_padding);
    int widest = 0;
    for (const Item& item : m_items)
        widest = std::max(widest, dc.GetTextExtent(item.text).x);
    m_cellWidth = widest + m_charHeight + 1 + 2;
    const wxSize size(1 + m_cellWidth * int(m_items.size()), m_stripHeight);
    SetMinSize(size);
    SetMaxSize(wxSize(-1, m_stripHeight));
    SetInitialSize(size);
    Refresh(false);
}

void ItemSelectorStrip::setSelectedValues(const std::vector<Variant>& values)
{
    bool changed = false;
    for (Item& item : m_items) {
        const bool on = std::find(values.begin(), values.end(), item.value) != values.end();
        changed |= on != item.selected;
        item.selected = on;
    }
    if (!changed)
        return;
    Refresh(false);
    selectionChanged.emit();
}

bool ItemSelectorStrip::isValueSelected(const Variant& value) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const Item& item) { return item.selected && item.value == value; });
}

int ItemSelectorStrip::cellAt(int x) const
{
    if (x < 0 || m_cellWidth <= 0)
        return -1;
    const int cell = x / m_cellWidth;
    return cell < int(m_items.size()) ? cell : -1;
}

void ItemSelectorStrip::toggle(int cell)
{
    if (cell < 0 || cell >= int(m_items.size()))
        return;
    if (m_singleSelection) {
        setCellState(cell, true);
        return;
    }
    m_items[std::size_t(cell)].selected = !m_items[std::size_t(cell)].selected;
    Refresh(false);
    selectionChanged.emit();
}

void ItemSelectorStrip::setCellState(int cell, bool on)
{
    Item& item = m_items[std::size_t(cell)];
    if (item.selected == on)
        return;
    if (m_singleSelection) {
        if (!on)
            return;
        for (Item& other : m_items)
            other.selected = false;
    }
    item.selected = on;
    Refresh(false);
    selectionChanged.emit();
}

// ---- mouse ---------------------------------------------------------------------------------

void ItemSelectorStrip::onLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const int cell = cellAt(event.GetX());
    if (cell >= 0) {
        m_focusIndex = cell;
        GuardedPtr<ItemSelectorStrip> self(this);
        toggle(cell);
        if (!self)
            return;
        m_dragValue = m_items[std::size_t(cell)].selected;
        m_hoverIndex = cell;
    }
    m_mouseDown = true;
    if (!HasCapture())
        CaptureMouse();
}

void ItemSelectorStrip::onLeftDoubleClick(wxMouseEvent& event)
{
    toggle(cellAt(event.GetX()));
}

void ItemSelectorStrip::onLeftUp(wxMouseEvent&)
{
    m_mouseDown = false;
    if (HasCapture())
        ReleaseMouse();
}

void ItemSelectorStrip::onCaptureLost(wxMouseCaptureLostEvent&)
{
    m_mouseDown = false;
}

void ItemSelectorStrip::onMotion(wxMouseEvent& event)
{
    int cell = cellAt(event.GetX());
    if (cell == m_hoverIndex)
        return;
    GuardedPtr<ItemSelectorStrip> self(this);
    if (m_mouseDown && !m_items.empty()) {
        if (cell < 0)
            cell = event.GetX() < 0 ? 0 : int(m_items.size()) - 1;
        if (m_singleSelection) {
            m_hoverIndex = cell;
            setCellState(cell, true);
        } else {
            const int from = m_hoverIndex < 0 ? cell : m_hoverIndex;
            const int step = cell >= from ? 1 : -1;
            for (int c = from;; c += step) {
                setCellState(c, m_dragValue);
                if (!self)
                    return;
                if (c == cell)
                    break;
            }
            m_hoverIndex = cell;
        }
    } else
        m_hoverIndex = cell;
    if (!self)
        return;
    if (m_hoverIndex >= 0)
        SetToolTip(m_items[std::size_t(m_hoverIndex)].toolTip);
    else
        UnsetToolTip();
    Refresh(false);
}

void ItemSelectorStrip::onLeave(wxMouseEvent& event)
{
    event.Skip();
    if (m_mouseDown)
        return;
    m_hoverIndex = -1;
    Refresh(false);
}

// ---- keyboard ------------------------------------------------------------------------------

void ItemSelectorStrip::onKeyDown(wxKeyEvent& event)
{
    const int count = int(m_items.size());
    auto navigate = [this](bool forward) {
        Navigate((forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward) |
                 wxNavigationKeyEvent::FromTab);
    };
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_RIGHT: {
        const int delta = event.GetKeyCode() == WXK_LEFT ? -1 : 1;
        if (m_focusIndex < 0 && count > 0) {
            m_focusIndex = 0;
            Refresh(false);
        } else if (m_focusIndex + delta < 0 || m_focusIndex + delta >= count)
            navigate(delta > 0);
        else {
            m_focusIndex += delta;
            Refresh(false);
        }
        return;
    }
    case WXK_TAB:
        navigate(!event.ShiftDown());
        return;
    case WXK_RETURN:
    case WXK_SPACE:
    case WXK_NUMPAD_ENTER:
        if (count == 0)
            return;
        if (m_focusIndex < 0)
            m_focusIndex = 0;
        toggle(m_focusIndex);
        return;
    default:
        event.Skip();
    }
}

// ---- painting ------------------------------------------------------------------------------

ItemSelectorStrip::Colours ItemSelectorStrip::colours() const
{
    Colours c;
    c.background = backgroundColour();
    const wxColour highlight = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour hover = GetSystemColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
    if (IsEnabled()) {
        c.text = foreground().toWxColour();
        c.selected = highlight;
        c.hover = hover;
        c.selectedHover = halfway(highlight, hover);
        c.border = HasFocus() ? highlight : shadow;
    } else {
        c.text = GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
        c.selected = halfway(highlight, c.background);
        c.hover = c.background;
        c.selectedHover = c.selected;
        c.border = halfway(shadow, c.background);
    }
    return c;
}

void ItemSelectorStrip::paint(wxDC& dc)
{
    const Colours c = colours();
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(c.background));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(c.text);
    const wxPen shadow(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1);
    int x = 0;
    for (const Item& item : m_items) {
        const bool hovered = item.index == m_hoverIndex;
        const wxColour fill = item.selected ? (hovered ? c.selectedHover : c.selected)
                                            : (hovered ? c.hover : c.background);
        const wxRect cell(x, 0, m_cellWidth + 1, client.y);
        dc.SetPen(shadow);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(cell);
        dc.DrawLabel(item.text, cell, wxALIGN_CENTRE);
        x += m_cellWidth;
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(c.border, 1));
    dc.DrawRectangle(wxRect(wxPoint(0, 0), client));
    if (HasFocus() && m_focusIndex >= 0 && m_focusIndex < int(m_items.size())) {
        dc.SetPen(wxPen(c.text, 1));
        dc.DrawRectangle(wxRect(m_focusIndex * m_cellWidth, 0, m_cellWidth + 1, client.y));
    }
}

void ItemSelectorStrip::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void ItemSelectorStrip::onEraseBackground(wxEraseEvent&)
{
}

} // namespace orvo::gui::wx
