#include "orvo/orvo_gui_wx_auitoolbar.h"

#include <wx/aui/framemanager.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

constexpr int kBtnFace = wxSYS_COLOUR_BTNFACE;       // 15
constexpr int kBtnText = wxSYS_COLOUR_BTNTEXT;       // 18
constexpr int kGreyText = wxSYS_COLOUR_GRAYTEXT;     // 17
constexpr int kHighlight = wxSYS_COLOUR_HIGHLIGHT;   // 13

// The toolkit's kinds of tool bar items past the menu item kinds: controls, labels, spacers.
constexpr int kItemControl = wxITEM_MAX;
constexpr int kItemLabel = wxITEM_MAX + 1;

bool hasState(const wxAuiToolBarItem& item, int bit)
{
    return (item.GetState() & bit) != 0;
}

// The bitmap the item shows now, for the window that holds it (the tool bar unless an action
// stored another one).
wxBitmap itemBitmap(const wxAuiToolBarItem& item, wxWindow* window)
{
    wxWindow* holder = const_cast<wxAuiToolBarItem&>(item).GetWindow();
    return item.GetCurrentBitmapFor(holder ? holder : window);
}

// One buffer for every tool bar: it only grows, and is made anew when the scale changes.
wxBitmap& sharedBuffer(const wxSize& client, double scale)
{
    static wxBitmap buffer;
    static double bufferScale = 0;
    const bool fits = buffer.IsOk() && buffer.GetWidth() >= client.x && buffer.GetHeight() >= client.y &&
                      buffer.GetWidth() >= 16 && buffer.GetHeight() >= 16 && bufferScale == scale;
    if (!fits)
    {
        const int w = std::max({buffer.IsOk() ? buffer.GetWidth() : 0, client.x, 16});
        const int h = std::max({buffer.IsOk() ? buffer.GetHeight() : 0, client.y, 16});
        buffer = wxBitmap();
        buffer.Create(w, h, 32);
        buffer.UseAlpha();
        bufferScale = scale;
    }
    return buffer;
}

} // namespace

wxBEGIN_EVENT_TABLE(AuiToolBar, wxAuiToolBar)
    EVT_PAINT(AuiToolBar::onPaint)
wxEND_EVENT_TABLE()

AuiToolBar::AuiToolBar(wxWindow* parent, long style)
    : wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style)
{
}

AuiToolBar::~AuiToolBar() = default;

void AuiToolBar::onPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this, sharedBuffer(GetClientSize(), GetDPIScaleFactor()));
    paintTo(dc);
}

void AuiToolBar::paintTo(wxDC& dc)
{
    const wxRect client(GetClientSize());
    const bool horizontal = m_orientation == wxHORIZONTAL;
    if (HasFlag(wxAUI_TB_PLAIN_BACKGROUND))
        m_art->DrawPlainBackground(dc, this, client);
    else
        m_art->DrawBackground(dc, this, client);

    const int gripperSize = m_art->GetElementSize(wxAUI_TBART_GRIPPER_SIZE);
    if (gripperSize > 0 && m_gripperSizerItem)
        m_art->DrawGripper(dc, this, m_gripperSizerItem->GetRect());

    const bool overflowShows = m_overflowSizerItem && m_overflowVisible;
    const int overflowSize = m_art->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE);
    int limit = horizontal ? client.width : client.height;
    if (overflowShows)
        limit -= FromDIP(overflowSize);

    for (size_t i = 0; i < m_items.GetCount(); ++i)
    {
        wxAuiToolBarItem& item = m_items.Item(i);
        if (!item.GetSizerItem())
            continue;
        const wxRect rect = item.GetSizerItem()->GetRect();
        if ((horizontal ? rect.x + rect.width : rect.y + rect.height) >= limit)
            break;
        switch (item.GetKind())
        {
        case wxITEM_NORMAL:
            if (item.HasDropDown())
                m_art->DrawDropDownButton(dc, this, item, rect);
            else
                m_art->DrawButton(dc, this, item, rect);
            break;
        case wxITEM_CHECK:
        case wxITEM_RADIO:
            m_art->DrawButton(dc, this, item, rect);
            break;
        case kItemControl:
            m_art->DrawControlLabel(dc, this, item, rect);
            break;
        case kItemLabel:
            m_art->DrawLabel(dc, this, item, rect);
            break;
        case wxITEM_SEPARATOR:
            m_art->DrawSeparator(dc, this, rect);
            break;
        default:
            break;
        }
        OnCustomRender(dc, item, rect);
    }

    if (overflowSize > 0 && overflowShows)
        m_art->DrawOverflowButton(dc, this, m_overflowSizerItem->GetRect(), m_overflowState);
}

AuiToolbarArt::AuiToolbarArt()
{
    m_highlightColour = BlendColours(GetSystemColour(kBtnFace), GetSystemColour(kBtnText), 0.2);
    m_checkedColour = BlendColours(GetSystemColour(kBtnFace), GetSystemColour(kHighlight), 0.6);
}

AuiToolbarArt::~AuiToolbarArt() = default;

wxAuiToolBarArt* AuiToolbarArt::Clone()
{
    return new AuiToolbarArt(*this);
}

void AuiToolbarArt::DrawPlainBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    dc.SetBrush(wxBrush(GetSystemColour(kBtnFace)));
    dc.DrawRectangle(rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2);
}

wxColour AuiToolbarArt::itemBackground(const wxAuiToolBarItem& item) const
{
    wxColour colour = m_highlightColour;
    if (hasState(item, wxAUI_BUTTON_STATE_PRESSED) || hasState(item, wxAUI_BUTTON_STATE_DISABLED))
        return colour;
    const bool hot = hasState(item, wxAUI_BUTTON_STATE_HOVER) || item.IsSticky();
    const bool checked = hasState(item, wxAUI_BUTTON_STATE_CHECKED);
    if (!hot)
        return checked ? m_checkedColour : colour;
    if (checked)
    {
        colour = BlendColours(colour, m_checkedColour, 0.7);
        colour = BlendColours(colour, GetSystemColour(kBtnFace), 0.2);
    }
    return colour;
}

void AuiToolbarArt::DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const wxColour saved = m_highlightColour;
    m_highlightColour = itemBackground(item);
    drawButtonBody(dc, window, item, rect);
    m_highlightColour = saved;
}

void AuiToolbarArt::DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    refreshArrows(window);
    const wxColour saved = m_highlightColour;
    m_highlightColour = itemBackground(item);
    drawDropDownBody(dc, window, item, rect);
    m_highlightColour = saved;
}

void AuiToolbarArt::refreshArrows(wxWindow* window)
{
    const int percent = DpiScalePercent(window);
    if (percent == m_arrowDpiPercent)
        return;
    m_arrowDpiPercent = percent;
    const Icon arrow = IconFromSvgPath("m 5,7 3,3 3,-3 z");
    m_buttonDropDownBmp = wxBitmapBundle(TintedIcon(arrow, GetSystemColour(kBtnText)).bitmap(percent));
    m_disabledButtonDropDownBmp = wxBitmapBundle(TintedIcon(arrow, GetSystemColour(kGreyText)).bitmap(percent));
}

wxSize AuiToolbarArt::textMetrics(wxDC& dc, const wxAuiToolBarItem& item) const
{
    if (!(m_flags & wxAUI_TB_TEXT))
        return wxSize(0, 0);
    dc.SetFont(m_font);
    int w = 0, h = 0;
    dc.GetTextExtent(L"ABCDHgj", &w, &h);
    dc.GetTextExtent(item.GetLabel(), &w, nullptr);
    return wxSize(w, h);
}

void AuiToolbarArt::drawButtonBody(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const wxSize text = textMetrics(dc, item);
    const wxBitmap bmp = itemBitmap(item, window);
    const wxSize bmpSize = bmp.IsOk() ? bmp.GetLogicalSize() : wxSize(0, 0);

    int bmpX = 0, bmpY = 0, textX = 0, textY = 0;
    if (m_textOrientation == wxAUI_TBTOOL_TEXT_BOTTOM)
    {
        bmpX = rect.x + rect.width / 2 - bmpSize.x / 2;
        bmpY = rect.y + (rect.height - text.y) / 2 - bmpSize.y / 2;
        textX = rect.x + rect.width / 2 - text.x / 2 + 1;
        textY = rect.y + rect.height - text.y - 1;
    }
    else if (m_textOrientation == wxAUI_TBTOOL_TEXT_RIGHT)
    {
        bmpX = rect.x + window->FromDIP(3);
        bmpY = rect.y + rect.height / 2 - bmpSize.y / 2;
        textX = bmpX + window->FromDIP(3) + bmpSize.x;
        textY = rect.y + rect.height / 2 - text.y / 2;
    }

    dc.SetPen(wxPen(GetSystemColour(kBtnFace), 1));
    const bool enabled = !hasState(item, wxAUI_BUTTON_STATE_DISABLED);
    if (enabled && (hasState(item, wxAUI_BUTTON_STATE_PRESSED) || hasState(item, wxAUI_BUTTON_STATE_HOVER) ||
                    item.IsSticky() || hasState(item, wxAUI_BUTTON_STATE_CHECKED)))
    {
        dc.SetBrush(wxBrush(m_highlightColour));
        dc.DrawRectangle(rect);
    }
    if (bmp.IsOk())
        dc.DrawBitmap(bmp, bmpX, bmpY, true);

    // The system's own button text colours, not the theme's.
    dc.SetTextForeground(wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    if ((m_flags & wxAUI_TB_TEXT) && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), textX, textY);
}

void AuiToolbarArt::drawDropDownBody(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect)
{
    const int dd = window->FromDIP(GetElementSize(wxAUI_TBART_DROPDOWN_SIZE));
    const wxRect buttonRect(rect.x, rect.y, rect.width - dd, rect.height);
    const wxRect dropRect(rect.x + rect.width - dd - 1, rect.y, dd + 1, rect.height);
    const wxSize text = textMetrics(dc, item);

    const bool enabled = !hasState(item, wxAUI_BUTTON_STATE_DISABLED);
    const wxBitmap arrow = (enabled ? m_buttonDropDownBmp : m_disabledButtonDropDownBmp).GetBitmap(wxDefaultSize);
    const wxSize arrowSize = arrow.IsOk() ? arrow.GetLogicalSize() : wxSize(0, 0);
    const int arrowX = dropRect.x + dropRect.width / 2 - arrowSize.x / 2;
    const int arrowY = dropRect.y + dropRect.height / 2 - arrowSize.y / 2;
    const wxBitmap bmp = itemBitmap(item, window);
    const wxSize bmpSize = bmp.IsOk() ? bmp.GetLogicalSize() : wxSize(0, 0);

    int bmpX = 0, bmpY = 0, textX = 0, textY = 0;
    if (m_textOrientation == wxAUI_TBTOOL_TEXT_BOTTOM)
    {
        bmpX = buttonRect.x + buttonRect.width / 2 - bmpSize.x / 2;
        bmpY = buttonRect.y + (buttonRect.height - text.y) / 2 - bmpSize.y / 2;
        textX = rect.x + rect.width / 2 - text.x / 2 + 1;
        textY = rect.y + rect.height - text.y - 1;
    }
    else if (m_textOrientation == wxAUI_TBTOOL_TEXT_RIGHT)
    {
        bmpX = rect.x + window->FromDIP(3);
        bmpY = rect.y + rect.height / 2 - bmpSize.y / 2;
        textX = bmpX + window->FromDIP(3) + bmpSize.x;
        textY = rect.y + rect.height / 2 - text.y / 2;
    }

    dc.SetPen(wxPen(GetSystemColour(kBtnFace), 1));
    if (hasState(item, wxAUI_BUTTON_STATE_PRESSED) || hasState(item, wxAUI_BUTTON_STATE_HOVER) || item.IsSticky() ||
        hasState(item, wxAUI_BUTTON_STATE_CHECKED))
    {
        dc.SetBrush(wxBrush(m_highlightColour));
        dc.DrawRectangle(buttonRect);
        dc.DrawRectangle(dropRect);
    }
    if (!bmp.IsOk())
        return;
    dc.DrawBitmap(bmp, bmpX, bmpY, true);
    if (arrow.IsOk())
        dc.DrawBitmap(arrow, arrowX, arrowY, true);
    dc.SetTextForeground(wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
    if ((m_flags & wxAUI_TB_TEXT) && !item.GetLabel().empty())
        dc.DrawText(item.GetLabel(), textX, textY);
}

} // namespace orvo::gui::wx
