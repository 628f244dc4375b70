#include "orvo/orvo_gui_wx_menuitem.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_menudrawdata.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

const wxWindow* itemWindow(const wxMenu* menu)
{
    for (const wxMenu* m = menu; m; m = m->GetParent())
    {
        if (const wxWindow* w = m->GetWindow())
            return w;
        if (const wxMenuBar* bar = m->GetMenuBar())
            return bar->GetFrame();
    }
    return nullptr;
}

} // namespace

MenuItem::MenuItem(wxMenu* parent, int id, const String& label, const String& help, wxMenu* subMenu)
    : wxMenuItem(parent, id, label, help, wxITEM_NORMAL, subMenu)
{
}

MenuItem::~MenuItem() = default;

void MenuItem::setIcon(const Icon& icon)
{
    m_icon = icon;
    m_disabledIcon = icon.isEmpty() ? Icon() : icon.disabled();
}

void MenuItem::setCheckedIcon(const Icon& icon)
{
    m_checkedIcon = icon;
    m_disabledCheckedIcon = icon.isEmpty() ? Icon() : icon.disabled();
}

void MenuItem::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

const Icon& MenuItem::iconForState(unsigned status) const
{
    const bool checked = (status & Checked) != 0;
    const Icon& slot = checked ? m_checkedIcon : m_icon;
    if (slot.isEmpty() || !(status & Disabled))
        return slot;
    return checked ? m_disabledCheckedIcon : m_disabledIcon;
}

void MenuItem::applyBitmap()
{
    if (IsSeparator())
        return;
    // GTK shows bitmaps on plain items only; a check item must not carry one.
    if (GetKind() != wxITEM_NORMAL || m_icon.isEmpty())
    {
        SetBitmap(wxBitmapBundle());
        return;
    }
    SetBitmap(m_icon.bitmapBundle());
}

void MenuItem::measureItem(int& width, int& height) const
{
    const MenuDrawData& m = MenuDrawData::get(GetMenu());
    wxScreenDC dc;
    dc.SetFont(m.font);
    const wxSize text = dc.GetTextExtent(GetItemLabelText());
    width = m.itemMargin.left + m.checkMargin.left + m.checkSize.cx + m.checkMargin.right + text.x + m.acceleratorBorder +
            m.arrowBorder + m.arrowSize.cx;
    height = std::max(text.y + 4, m.checkSize.cy);
    if (IsSeparator())
        height = m.separatorSize.cy + m.separatorMargin.top + m.separatorMargin.bottom;
    const wxWindow* window = itemWindow(GetMenu());
    if (!window)
        return;
    const wxSize a = m_icon.getBitmapSize(window), b = m_checkedIcon.getBitmapSize(window);
    width += std::max({a.x, b.x, 0});
    height = std::max({height, a.y, b.y});
}

bool MenuItem::drawItem(wxDC& dc, const wxRect& rect, unsigned status) const
{
    if (GetId() == wxID_SEPARATOR && App::isThemed())
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetSystemColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(rect);
        dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1));
        const int y = rect.y + rect.height / 2;
        // The toolkit's lines leave out their end point.
        dc.DrawLine(rect.x, y, rect.x + rect.width, y);
        return true;
    }
    const int scale = DcDpiScalePercent(dc);
    const Icon& slot = iconForState(status);
    const wxBitmap bitmap = slot.isEmpty() ? wxBitmap() : slot.bitmap(scale);
    const MenuDrawData& m = MenuDrawData::get(GetMenu());

    // GTK has no owner-drawn item to start from: background, check mark, label and accelerator.
    const bool selected = (status & Selected) != 0, disabled = (status & Disabled) != 0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetSystemColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    if (IsSeparator())
    {
        dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW), 1));
        dc.DrawLine(rect.x + m.separatorMargin.left, rect.y + rect.height / 2, rect.GetRight() - m.separatorMargin.right,
                    rect.y + rect.height / 2);
        return true;
    }
    const wxColour text = GetSystemColour(disabled   ? wxSYS_COLOUR_GRAYTEXT
                                          : selected ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                     : wxSYS_COLOUR_BTNTEXT);
    const int checkLeft = rect.x + m.itemMargin.left + m.checkMargin.left;
    const int textLeft = checkLeft + m.checkSize.cx + m.checkMargin.right + ScaleByPercent(scale, 4) +
                         (bitmap.IsOk() ? std::max(0, int(bitmap.GetLogicalWidth()) - m.checkSize.cx) : 0);
    if ((status & Checked) && !bitmap.IsOk())
    {
        dc.SetPen(wxPen(text, std::max(1, ScaleByPercent(scale, 2))));
        const int cy = rect.y + rect.height / 2, s = m.checkSize.cx / 4;
        dc.DrawLine(checkLeft + s, cy, checkLeft + 2 * s, cy + s);
        dc.DrawLine(checkLeft + 2 * s, cy + s, checkLeft + 4 * s, cy - s);
    }
    dc.SetFont(m.font);
    dc.SetTextForeground(text);
    wxString label;
    const int accelIndex = wxControl::FindAccelIndex(GetItemLabel().BeforeFirst('\t'), &label);
    dc.DrawLabel(label, wxRect(textLeft, rect.y, rect.width, rect.height), wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL,
                 accelIndex);
    const wxString accel = GetItemLabel().AfterFirst('\t');
    if (!accel.empty())
    {
        const int arrowRoom = m.arrowBorder + m.arrowSize.cx;
        dc.DrawLabel(accel, wxRect(rect.x, rect.y, rect.width - arrowRoom, rect.height),
                     wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
    }

    if (bitmap.IsOk())
    {
        const int y = rect.y + (rect.height - int(bitmap.GetLogicalHeight())) / 2;
        dc.DrawBitmap(bitmap, rect.x + m.itemMargin.left + m.checkMargin.left + m.checkBackgroundMargin.left,
                      y + m.itemMargin.top + m.checkMargin.top + m.checkBackgroundMargin.top, true);
    }

    if (App::isDarkTheme() && GetSubMenu())
    {
        const wxBitmap arrow = ((status & Selected) ? SubMenuArrowIcon() : SubMenuArrowIconDim()).bitmap(scale);
        if (arrow.IsOk())
        {
            const wxRect square(rect.x + rect.width - rect.height - 1, rect.y, rect.height, rect.height);
            dc.DrawBitmap(arrow, square.x + (square.width - int(arrow.GetLogicalWidth())) / 2,
                          square.y + (square.height - int(arrow.GetLogicalHeight())) / 2, true);
        }
    }
    return true;
}

} // namespace orvo::gui::wx
