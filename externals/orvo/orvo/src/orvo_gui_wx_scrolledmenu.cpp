#include "orvo/orvo_gui_wx_scrolledmenu.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/sizer.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
constexpr int kMaxRows = 12;

struct HighlightColours
{
    wxColour a, b, c, d;
};

HighlightColours highlightColours()
{
    if (App::isDarkTheme())
        return {wxColour(51, 51, 52, 230), wxColour(51, 51, 52, 210), wxColour(51, 51, 52, 210),
                wxColour(51, 51, 52, 230)};
    return {wxColour(229, 239, 249, 210), wxColour(199, 222, 249, 210), wxColour(234, 241, 249, 210),
            wxColour(118, 163, 219, 230)};
}

void roundedGradient(wxGraphicsContext& gc, double inset, double radius, int width, int height, const wxColour& top,
                     const wxColour& bottom)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(gc.CreateLinearGradientBrush(0, inset, 0, height - inset, top, bottom));
    gc.DrawRoundedRectangle(inset, inset, width - 2 * inset, height - 2 * inset, radius);
}
} // namespace

ScrolledMenuPanel::ScrolledMenuPanel(ScrolledMenu* menu)
    : ScrolledWindow(menu, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_NONE | wxWANTS_CHARS,
                     L"panel"),
      m_menu(menu)
{
    m_rowHeight = ScaleByPercent(WindowScalePercent(this), 24);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ScrolledMenuPanel::onPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        updateVirtualSize();
    });
    SetScrollRate(1, m_rowHeight);
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
}

ScrolledMenuPanel::~ScrolledMenuPanel() = default;

void ScrolledMenuPanel::addItem(const String& label, const wxBitmap& icon, std::function<void()> action)
{
    m_items.push_back(Item{label, icon, std::move(action)});
    updateVirtualSize();
}

int ScrolledMenuPanel::preferredWidth()
{
    const int p = WindowScalePercent(this);
    const int extra = VerticalScrollBarWidth() + ScaleByPercent(p, 42);
    int width = ScaleByPercent(p, 268);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (const Item& item : m_items)
        width = std::max(width, dc.GetTextExtent(item.label).x + extra);
    return width;
}

void ScrolledMenuPanel::updateVirtualSize()
{
    SetVirtualSize(GetClientSize().x - VerticalScrollBarWidth(), static_cast<int>(m_items.size()) * m_rowHeight);
}

int ScrolledMenuPanel::rowAt(const wxPoint& point) const
{
    const int y = CalcUnscrolledPosition(point).y;
    if (y < 0)
        return -1;
    const int row = y / m_rowHeight;
    return row < static_cast<int>(m_items.size()) ? row : -1;
}

void ScrolledMenuPanel::setHover(int row)
{
    if (row == m_hover)
        return;
    m_hover = row;
    if (row >= 0)
        m_current = row;
    setHighlighted(row);
}

void ScrolledMenuPanel::setHighlighted(int row)
{
    if (row == m_highlighted)
        return;
    m_highlighted = row;
    Refresh(false);
}

void ScrolledMenuPanel::select(int row)
{
    row = std::clamp(row, 0, static_cast<int>(m_items.size()) - 1);
    m_current = row;
    setHighlighted(row);
    if (m_current >= 0)
        ensureVisible(m_current);
}

void ScrolledMenuPanel::activate(int row)
{
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_items[size_t(row)].action)
        return;
    // The handler may show a dialog or end the program's interest in the menu.
    const std::function<void()> action = m_items[size_t(row)].action;
    GuardedPtr<ScrolledMenu> menu(m_menu);
    action();
    if (ScrolledMenu* m = menu.get())
        m->close();
}

void ScrolledMenuPanel::activateCurrent()
{
    if (m_current >= 0)
        activate(m_current);
}

int ScrolledMenuPanel::firstVisibleRow() const
{
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    return y;
}

void ScrolledMenuPanel::ensureVisible(int row)
{
    const int visibleRows = std::max(1, GetClientSize().y / m_rowHeight);
    const int first = firstVisibleRow();
    if (row < first)
        Scroll(-1, row);
    else if (row >= first + visibleRows)
        Scroll(-1, row - visibleRows + 1);
}

bool ScrolledMenuPanel::handleKeyDown(wxKeyEvent& event)
{
    const int page = std::max(1, GetClientSize().y / m_rowHeight);
    const int last = static_cast<int>(m_items.size()) - 1;
    int row;
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        activateCurrent();
        return true;
    case WXK_END:
        row = last;
        break;
    case WXK_HOME:
        row = 0;
        break;
    case WXK_UP:
        row = m_current - 1;
        break;
    case WXK_DOWN:
        row = m_current + 1;
        break;
    case WXK_PAGEUP:
        row = m_current - page;
        break;
    case WXK_PAGEDOWN:
        row = m_current + page;
        break;
    default:
        event.Skip();
        return false;
    }
    select(row);
    return true;
}

bool ScrolledMenuPanel::handleMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION)
    {
        const int row = rowAt(event.GetPosition());
        setHover(row);
        if (row != m_pressed)
            m_pressed = -1;
        return true;
    }
    if (type == wxEVT_LEAVE_WINDOW)
    {
        setHover(-1);
        return true;
    }
    if (type == wxEVT_LEFT_DOWN)
    {
        m_pressed = rowAt(event.GetPosition());
        setHover(m_pressed);
        return true;
    }
    if (type == wxEVT_LEFT_UP)
    {
        if (m_pressed >= 0)
            activate(m_pressed);
        return true;
    }
    event.Skip();
    return false;
}

void ScrolledMenuPanel::makeHighlight(int width, int height)
{
    if (m_highlightBitmap.IsOk() && m_highlightBitmap.GetWidth() == width && m_highlightBitmap.GetHeight() == height)
        return;
    if (width <= 0 || height <= 0)
    {
        m_highlightBitmap = wxNullBitmap;
        return;
    }
    m_highlightBitmap = wxBitmap(width, height, 24);
    wxMemoryDC dc(m_highlightBitmap);
    const wxColour back = GetSystemColour(wxSYS_COLOUR_MENU);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    const int gutter = ScaleByPercent(WindowScalePercent(this), 30);
    // The gutter lines at their places in the panel (the bitmap starts at x 2).
    dc.SetPen(wxPen(BlendColours(back, GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 0.25)));
    dc.DrawLine(gutter - 2, 0, gutter - 2, height);
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(gutter - 1, 0, gutter - 1, height);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    const HighlightColours c = highlightColours();
    roundedGradient(*gc, 2, 2, width, height, c.a, c.b);
    roundedGradient(*gc, 1.5, 1.5, width, height, c.c, c.a);
    gc->SetPen(wxPen(c.d));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRoundedRectangle(0.5, 0.5, width - 1, height - 1, 0.5);
}

void ScrolledMenuPanel::paint(wxDC& dc)
{
    const wxColour back = GetSystemColour(wxSYS_COLOUR_MENU);
    const wxColour text = GetSystemColour(wxSYS_COLOUR_MENUTEXT);
    const wxColour line = BlendColours(back, GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 0.25);
    const wxColour light = GetSystemColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    dc.SetFont(GetFont());
    const wxSize client = GetClientSize();
    const int first = firstVisibleRow();
    const int top = first * m_rowHeight;
    dc.SetBackground(wxBrush(back));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(0, top, client.x, client.y + m_rowHeight);
    const int gutter = ScaleByPercent(WindowScalePercent(this), 30);
    const int height = std::max(client.y, static_cast<int>(m_items.size()) * m_rowHeight) + m_rowHeight;
    auto gutterLines = [&](int y0, int y1) {
        dc.SetPen(wxPen(line));
        dc.DrawLine(gutter, y0, gutter, y1);
        dc.SetPen(wxPen(light));
        dc.DrawLine(gutter + 1, y0, gutter + 1, y1);
    };
    gutterLines(top, top + client.y + m_rowHeight);
    if (m_highlighted >= 0)
        makeHighlight(client.x - 4, m_rowHeight - 3);
    const int textOffset = (m_rowHeight - dc.GetTextExtent(L"A").y) / 2;
    const int visible = client.y / m_rowHeight + 2;
    const int last = std::min(static_cast<int>(m_items.size()), first + visible);
    for (int i = std::max(0, first); i < last; ++i)
    {
        const int y = i * m_rowHeight;
        const Item& item = m_items[size_t(i)];
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(0, y, gutter + 2, m_rowHeight);
        gutterLines(y, y + m_rowHeight);
        if (i == m_highlighted && m_highlightBitmap.IsOk())
            dc.DrawBitmap(m_highlightBitmap, 2, y + 1);
        if (item.icon.IsOk())
            dc.DrawBitmap(item.icon, (gutter - item.icon.GetLogicalSize().x) / 2 + 1,
                          y + (m_rowHeight - item.icon.GetLogicalSize().y) / 2, true);
        dc.SetTextForeground(text);
        dc.DrawText(item.label, gutter + 8, y + textOffset);
    }
    const int end = static_cast<int>(m_items.size()) * m_rowHeight;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(0, end, gutter + 2, m_rowHeight);
    gutterLines(top, std::max(height, top + client.y));
}

void ScrolledMenuPanel::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    paint(dc);
}

ScrolledMenu::ScrolledMenu(wxWindow* parent)
    : TransientFrame(parent, wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR)
{
    m_panel = new ScrolledMenuPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxALL | wxEXPAND, 1);
    SetSizer(sizer);
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_3DDKSHADOW));
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
}

ScrolledMenu::~ScrolledMenu() = default;

void ScrolledMenu::addRow(const String& text, const wxBitmap& bitmap, std::function<void()> handler)
{
    m_panel->addItem(text, bitmap, std::move(handler));
}

void ScrolledMenu::popup(const wxRect& anchor)
{
    const int rows = std::min(static_cast<int>(m_panel->items().size()), kMaxRows);
    const wxSize minimum(m_panel->preferredWidth(), m_panel->rowHeight() * rows + 2);
    SetMinSize(minimum);
    FitRectToDisplay(this, minimum.y, anchor);
    Show(true);
    m_panel->updateVirtualSize();
}

int ScrolledMenu::onMouse(wxMouseEvent& event)
{
    if (event.GetEventObject() != m_panel)
        return -1;
    return m_panel->handleMouse(event) ? 1 : -1;
}

int ScrolledMenu::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
    {
        close();
        return -1;
    }
    m_panel->handleKeyDown(event);
    return 1;
}

int ScrolledMenu::onKeyUp(wxKeyEvent&)
{
    return 1;
}

} // namespace orvo::gui::wx
