#include "orvo/orvo_gui_wx_headerctrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

wxIMPLEMENT_DYNAMIC_CLASS(OrvoWxHeaderItem, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(OrvoWxHeaderEvent, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(OrvoWxHeaderCtrl, wxControl);

wxDEFINE_EVENT(EVT_HEADER_ITEM_CLICK, OrvoWxHeaderEvent);
wxDEFINE_EVENT(EVT_HEADER_ITEM_RIGHT_CLICK, OrvoWxHeaderEvent);
wxDEFINE_EVENT(EVT_HEADER_BEGIN_TRACK, OrvoWxHeaderEvent);
wxDEFINE_EVENT(EVT_HEADER_TRACK, OrvoWxHeaderEvent);
wxDEFINE_EVENT(EVT_HEADER_END_TRACK, OrvoWxHeaderEvent);

namespace {
constexpr int kDefaultWidth = 80;
constexpr int kGrip = 4;
} // namespace

// ---- item and event --------------------------------------------------------------------------

OrvoWxHeaderItem::OrvoWxHeaderItem() = default;
OrvoWxHeaderItem::~OrvoWxHeaderItem() = default;

OrvoWxHeaderItem::OrvoWxHeaderItem(const OrvoWxHeaderItem& other) : wxObject()
{
    *this = other;
}

OrvoWxHeaderItem& OrvoWxHeaderItem::operator=(const OrvoWxHeaderItem& other)
{
    if (this == &other)
        return *this;
    mask = other.mask;
    itemId = other.itemId;
    column = other.column;
    state = other.state;
    stateMask = other.stateMask;
    text = other.text;
    image = other.image;
    data = other.data;
    format = other.format;
    width = other.width;
    sort = other.sort;
    attributes = other.attributes ? std::make_unique<OrvoWxHeaderItemAttributes>(*other.attributes) : nullptr;
    return *this;
}

OrvoWxHeaderEvent::OrvoWxHeaderEvent(wxEventType type, int id) : wxNotifyEvent(type, id)
{
}

OrvoWxHeaderEvent::OrvoWxHeaderEvent(const OrvoWxHeaderEvent& other)
    : wxNotifyEvent(other), code(other.code), itemIndex(other.itemIndex), column(other.column),
      dragPoint(other.dragPoint), item(other.item)
{
}

wxEvent* OrvoWxHeaderEvent::Clone() const
{
    return new OrvoWxHeaderEvent(*this);
}

// ---- the control -----------------------------------------------------------------------------

OrvoWxHeaderCtrl::OrvoWxHeaderCtrl() = default;

OrvoWxHeaderCtrl::~OrvoWxHeaderCtrl()
{
    if (m_ownsImageList)
        delete m_imageList;
    if (HasCapture())
        ReleaseMouse();
}

bool OrvoWxHeaderCtrl::Create(wxWindow* parent, const wxPoint& position, const wxSize& size, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, wxID_ANY, position, size, wxBORDER_NONE, wxDefaultValidator, name))
        return false;
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, &OrvoWxHeaderCtrl::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &OrvoWxHeaderCtrl::onEraseBackground, this);
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_UP,
                                                     wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW})
        Bind(type, &OrvoWxHeaderCtrl::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &OrvoWxHeaderCtrl::onCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &OrvoWxHeaderCtrl::onContextMenu, this);
    return true;
}

int OrvoWxHeaderCtrl::insertItem(int index, const OrvoWxHeaderItem& item)
{
    if (index < 0) {
        wxLogError("Failed to insert the item '%s' into header control!", wxString(item.text));
        return -1;
    }
    OrvoWxHeaderItem copy = item;
    if ((item.mask & HeaderMaskWidth) == 0)
        copy.width = kDefaultWidth;
    const int at = std::min(index, int(m_items.size()));
    m_items.insert(m_items.begin() + at, copy);
    Refresh(false);
    return at;
}

int OrvoWxHeaderCtrl::appendItem(int index, const String& text)
{
    OrvoWxHeaderItem item;
    item.mask = HeaderMaskText | HeaderMaskFormat;
    item.text = text;
    item.format = 0;
    return insertItem(index, item);
}

bool OrvoWxHeaderCtrl::removeFirstItem()
{
    if (m_items.empty())
        return false;
    m_items.erase(m_items.begin());
    Refresh(false);
    return true;
}

void OrvoWxHeaderCtrl::removeItemsFrom(int index)
{
    if (index >= 0 && index < int(m_items.size())) {
        m_items.erase(m_items.begin() + index, m_items.end());
        Refresh(false);
    }
}

bool OrvoWxHeaderCtrl::getItem(int index, OrvoWxHeaderItem& item) const
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    const OrvoWxHeaderItem& held = m_items[std::size_t(index)];
    item.width = held.width;
    if (item.mask & HeaderMaskText)
        item.text = String(held.text.Left(512));
    if (item.mask & HeaderMaskFormat)
        item.format = held.format;
    if (item.mask & HeaderMaskImage)
        item.image = held.image;
    item.sort = held.sort;
    return true;
}

bool OrvoWxHeaderCtrl::setItem(int index, const OrvoWxHeaderItem& item)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    OrvoWxHeaderItem& held = m_items[std::size_t(index)];
    if (item.mask & HeaderMaskWidth)
        held.width = item.width;
    if (item.mask & HeaderMaskText)
        held.text = item.text;
    if (item.mask & HeaderMaskImage)
        held.image = item.image;
    if (item.mask & HeaderMaskFormat)
        held.format = item.format == 1 || item.format == 2 ? item.format : 0;
    if (item.mask & HeaderMaskData)
        held.data = item.data;
    if (item.mask & HeaderMaskState)
        held.state = (item.stateMask & item.state & 0x1);
    held.sort = item.sort == HeaderSortAscending || item.sort == HeaderSortDescending ? item.sort : HeaderSortNone;
    if (item.attributes)
        held.attributes = std::make_unique<OrvoWxHeaderItemAttributes>(*item.attributes);
    Refresh(false);
    return true;
}

bool OrvoWxHeaderCtrl::setItemText(int index, const String& text)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[std::size_t(index)].text = text;
    Refresh(false);
    return true;
}

int OrvoWxHeaderCtrl::itemWidth(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].width : 0;
}

bool OrvoWxHeaderCtrl::setItemWidth(int index, int width)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[std::size_t(index)].width = std::max(0, width);
    Refresh(false);
    return true;
}

int OrvoWxHeaderCtrl::itemImage(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].image : -1;
}

bool OrvoWxHeaderCtrl::setItemImage(int index, int image)
{
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_items[std::size_t(index)].image = image;
    Refresh(false);
    return true;
}

OrvoWxHeaderSort OrvoWxHeaderCtrl::sortIndicator(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return HeaderSortNone;
    return OrvoWxHeaderSort(m_items[std::size_t(index)].sort);
}

void OrvoWxHeaderCtrl::setSortIndicator(int index, OrvoWxHeaderSort sort)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items[std::size_t(index)].sort = sort;
    Refresh(false);
}

void OrvoWxHeaderCtrl::setSortColumn(int column, OrvoWxHeaderSort sort)
{
    for (int i = 0; i < int(m_items.size()); ++i)
        m_items[std::size_t(i)].sort = i == column ? sort : HeaderSortNone;
    Refresh(false);
}

void OrvoWxHeaderCtrl::setImageList(wxImageList* list)
{
    if (m_ownsImageList && m_imageList != list)
        delete m_imageList;
    m_imageList = list;
    m_ownsImageList = false;
    Refresh(false);
}

void OrvoWxHeaderCtrl::setScrollOffset(int x)
{
    if (-x == m_offset)
        return;
    m_offset = -x;
    Refresh(true);
}

wxRect OrvoWxHeaderCtrl::itemRect(int index) const
{
    int x = m_offset;
    for (int i = 0; i < index && i < int(m_items.size()); ++i)
        x += m_items[std::size_t(i)].width;
    return wxRect(x, 0, itemWidth(index), GetClientSize().y);
}

int OrvoWxHeaderCtrl::hitTestColumn(const wxPoint& point) const
{
    int x = m_offset;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const int w = m_items[std::size_t(i)].width;
        if (point.x >= x && point.x < x + w)
            return i;
        x += w;
    }
    return -1;
}

int OrvoWxHeaderCtrl::dividerAt(int px) const
{
    int x = m_offset;
    int found = -1;
    for (int i = 0; i < int(m_items.size()); ++i) {
        x += m_items[std::size_t(i)].width;
        if (std::abs(px - x) <= kGrip)
            found = i;
    }
    return found;
}

wxVisualAttributes OrvoWxHeaderCtrl::GetDefaultAttributes() const
{
    wxVisualAttributes attributes = wxControl::GetDefaultAttributes();
    attributes.font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return attributes;
}

bool OrvoWxHeaderCtrl::AcceptsFocus() const
{
    return false;
}

bool OrvoWxHeaderCtrl::AcceptsFocusFromKeyboard() const
{
    return false;
}

wxSize OrvoWxHeaderCtrl::DoGetBestSize() const
{
    int width = 0;
    for (const OrvoWxHeaderItem& item : m_items)
        width += item.width;
    const int height =
        std::max(wxRendererNative::Get().GetHeaderButtonHeight(const_cast<OrvoWxHeaderCtrl*>(this)), GetCharHeight() + 8);
    return wxSize(width, height);
}

bool OrvoWxHeaderCtrl::sendHeaderEvent(wxEventType type, int column, int itemIndex, const wxPoint& point)
{
    OrvoWxHeaderEvent event(type, GetId());
    event.SetEventObject(this);
    event.column = column;
    event.itemIndex = itemIndex;
    event.dragPoint = point;
    if (column >= 0 && column < int(m_items.size()))
        event.item = m_items[std::size_t(column)];
    GetEventHandler()->ProcessEvent(event);
    return event.IsAllowed();
}

// ---- painting --------------------------------------------------------------------------------

void OrvoWxHeaderCtrl::drawItem(wxDC& dc, int index, const wxRect& rect, bool hot, bool pressed)
{
    const OrvoWxHeaderItem& item = m_items[std::size_t(index)];
    if (!App::isThemed()) {
        wxHeaderButtonParams params;
        params.m_labelText = item.text;
        params.m_labelFont = GetFont();
        params.m_labelAlignment = item.format == 1 ? wxALIGN_RIGHT : item.format == 2 ? wxALIGN_CENTRE : wxALIGN_LEFT;
        if (m_imageList && item.image >= 0 && item.image < m_imageList->GetImageCount())
            params.m_labelBitmap = m_imageList->GetBitmap(item.image);
        int flags = 0;
        if (hot)
            flags |= wxCONTROL_CURRENT;
        if (pressed)
            flags |= wxCONTROL_PRESSED;
        const wxHeaderSortIconType arrow = item.sort == HeaderSortAscending    ? wxHDR_SORT_ICON_UP
                                           : item.sort == HeaderSortDescending ? wxHDR_SORT_ICON_DOWN
                                                                               : wxHDR_SORT_ICON_NONE;
        wxRendererNative::Get().DrawHeaderButton(this, dc, rect, flags, arrow, &params);
        return;
    }
    wxColour text = GetSystemColour(wxSYS_COLOUR_WINDOWTEXT);
    wxColour back = GetSystemColour(wxSYS_COLOUR_WINDOW);
    if (pressed) {
        const bool focused = HasFocus();
        text = GetSystemColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
        back = GetSystemColour(focused ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNSHADOW);
    } else if (hot) {
        text = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
        back = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(text);
    int textLeft = rect.x;
    if (m_imageList && item.image >= 0 && item.image < m_imageList->GetImageCount()) {
        wxBitmap image = m_imageList->GetBitmap(item.image);
        if (pressed) {
            wxImage faded = image.ConvertToImage();
            if (!faded.HasAlpha())
                faded.InitAlpha();
            for (int y = 0; y < faded.GetHeight(); ++y)
                for (int x = 0; x < faded.GetWidth(); ++x)
                    faded.SetAlpha(x, y, static_cast<unsigned char>(faded.GetAlpha(x, y) / 2));
            image = wxBitmap(faded);
        }
        dc.DrawBitmap(image, rect.x, rect.y, true);
        textLeft += image.GetWidth() + 2;
    }
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(rect.GetRight(), rect.y, rect.GetRight(), rect.GetBottom() + 1);
    if (item.sort == HeaderSortAscending || item.sort == HeaderSortDescending) {
        dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_BTNTEXT)));
        const int cx = rect.x + rect.width / 2;
        const int m = rect.height / 8;
        const int t = rect.y + 1;
        if (item.sort == HeaderSortAscending) {
            dc.DrawLine(cx - m, t + m, cx, t);
            dc.DrawLine(cx, t, cx + m, t + m);
            dc.DrawPoint(cx + m, t + m);
        } else {
            dc.DrawLine(cx - m, t, cx, t + m);
            dc.DrawLine(cx, t + m, cx + m, t);
            dc.DrawPoint(cx + m, t);
        }
    }
    wxRect label(textLeft, rect.y + (pressed ? 2 : 1), rect.x + rect.width - textLeft, rect.height);
    const int inset = WindowScalePercent(this) * 4 / 100;
    int alignment = wxALIGN_CENTRE_VERTICAL;
    if (item.format == 2) {
        alignment |= wxALIGN_CENTRE_HORIZONTAL;
    } else {
        label.Deflate(inset, 0);
        alignment |= item.format == 1 ? wxALIGN_RIGHT : wxALIGN_LEFT;
    }
    const String shown = wxControl::Ellipsize(item.text, dc, wxELLIPSIZE_END, std::max(0, label.width));
    dc.DrawLabel(shown, label, alignment);
}

void OrvoWxHeaderCtrl::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    // The row of items starts at the stored offset, as if the header were moved left with the
    // cells it belongs to.
    m_itemsRect = wxRect(m_offset, 0, client.x - m_offset, client.y);
    const wxColour background = App::isThemed() ? GetSystemColour(wxSYS_COLOUR_WINDOW) : GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxRect(client));
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    const bool mouseInside = wxRect(client).Contains(mouse);
    int x = m_offset;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const wxRect r(x, 0, m_items[std::size_t(i)].width, client.y);
        x += r.width;
        if (r.x >= client.x || r.x + r.width <= 0)
            continue;
        drawItem(dc, i, r, mouseInside && r.Contains(mouse) && m_tracking < 0, i == m_pressed);
    }
}

void OrvoWxHeaderCtrl::onEraseBackground(wxEraseEvent&)
{
}

// ---- mouse -----------------------------------------------------------------------------------

void OrvoWxHeaderCtrl::onMouse(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        const int divider = dividerAt(p.x);
        if (divider >= 0) {
            m_pressed = -1;
            if (sendHeaderEvent(EVT_HEADER_BEGIN_TRACK, divider, -1, p)) {
                m_tracking = divider;
                m_trackStart = p.x;
                m_trackWidth = itemWidth(divider);
                if (!HasCapture())
                    CaptureMouse();
            }
        } else {
            m_pressed = hitTestColumn(p);
            if (!HasCapture())
                CaptureMouse();
        }
        Refresh(false);
        return;
    }
    if (type == wxEVT_MOTION) {
        if (m_tracking >= 0) {
            const int old = itemWidth(m_tracking);
            setItemWidth(m_tracking, std::max(0, m_trackWidth + p.x - m_trackStart));
            if (!sendHeaderEvent(EVT_HEADER_TRACK, m_tracking, -1, p))
                setItemWidth(m_tracking, old);
            Update();
            return;
        }
        SetCursor(dividerAt(p.x) >= 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        if (App::isThemed())
            Refresh(false);
        event.Skip();
        return;
    }
    if (type == wxEVT_LEFT_UP) {
        if (HasCapture())
            ReleaseMouse();
        if (m_tracking >= 0) {
            const int tracked = m_tracking;
            m_tracking = -1;
            if (!sendHeaderEvent(EVT_HEADER_END_TRACK, tracked, -1, p))
                setItemWidth(tracked, m_trackWidth);
            Refresh(false);
            return;
        }
        const int item = hitTestColumn(p);
        const int pressed = m_pressed;
        m_pressed = -1;
        Refresh(false);
        if (item >= 0 && item == pressed)
            sendHeaderEvent(EVT_HEADER_ITEM_CLICK, item, item, p);
        return;
    }
    if (type == wxEVT_RIGHT_UP) {
        sendHeaderEvent(EVT_HEADER_ITEM_RIGHT_CLICK, hitTestColumn(p), -1, p);
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW || type == wxEVT_ENTER_WINDOW) {
        if (App::isThemed())
            Refresh(false);
    }
    event.Skip();
}

void OrvoWxHeaderCtrl::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_tracking >= 0)
        setItemWidth(m_tracking, m_trackWidth);
    m_tracking = -1;
    m_pressed = -1;
    Refresh(false);
}

void OrvoWxHeaderCtrl::onContextMenu(wxContextMenuEvent&)
{
}

} // namespace orvo::gui::wx
