#pragma once
// A row of column headers: text, an optional image, a sort chevron and draggable dividers,
// with item and event records in the shape of the list control's. GTK has no header control of
// its own in the toolkit, so the control keeps its items and draws them: with the native
// renderer's header buttons, or in the application's theme colours while it draws its own theme.

#include <memory>
#include <vector>

#include <wx/control.h>
#include <wx/event.h>

#include "orvo/orvo_string.h"

class wxImageList;

namespace orvo::gui::wx {

enum OrvoWxHeaderSort : int {
    HeaderSortNone = 0,
    HeaderSortAscending = 1,
    HeaderSortDescending = 2,
};

enum OrvoWxHeaderMask : int {
    HeaderMaskState = 0x1,
    HeaderMaskText = 0x2,
    HeaderMaskImage = 0x4,
    HeaderMaskData = 0x8,
    HeaderMaskWidth = 0x20,
    HeaderMaskFormat = 0x40,
};

struct OrvoWxHeaderItemAttributes
{
    wxColour text;
    wxColour background;
    wxFont font;
};

class OrvoWxHeaderItem : public wxObject
{
public:
    OrvoWxHeaderItem();
    OrvoWxHeaderItem(const OrvoWxHeaderItem& other);
    OrvoWxHeaderItem& operator=(const OrvoWxHeaderItem& other);
    ~OrvoWxHeaderItem() override;

    int mask = 0;
    int itemId = 0;
    int column = 0;
    int state = 0;
    int stateMask = 0;
    String text;
    int image = -1;
    int data = 0;
    /// 0 left, 1 right, 2 centred.
    int format = 2;
    int width = 0;
    int sort = HeaderSortNone;
    std::unique_ptr<OrvoWxHeaderItemAttributes> attributes;

private:
    wxDECLARE_DYNAMIC_CLASS(OrvoWxHeaderItem);
};

class OrvoWxHeaderEvent : public wxNotifyEvent
{
public:
    explicit OrvoWxHeaderEvent(wxEventType type = wxEVT_NULL, int id = 0);
    OrvoWxHeaderEvent(const OrvoWxHeaderEvent& other);
    wxEvent* Clone() const override;

    int code = 0;
    int itemIndex = 0;
    int column = 0;
    wxPoint dragPoint{0, 0};
    OrvoWxHeaderItem item;

private:
    wxDECLARE_DYNAMIC_CLASS(OrvoWxHeaderEvent);
};

wxDECLARE_EVENT(EVT_HEADER_ITEM_CLICK, OrvoWxHeaderEvent);
wxDECLARE_EVENT(EVT_HEADER_ITEM_RIGHT_CLICK, OrvoWxHeaderEvent);
wxDECLARE_EVENT(EVT_HEADER_BEGIN_TRACK, OrvoWxHeaderEvent);
wxDECLARE_EVENT(EVT_HEADER_TRACK, OrvoWxHeaderEvent);
wxDECLARE_EVENT(EVT_HEADER_END_TRACK, OrvoWxHeaderEvent);

class OrvoWxHeaderCtrl : public wxControl
{
public:
    OrvoWxHeaderCtrl();
    ~OrvoWxHeaderCtrl() override;

    bool Create(wxWindow* parent, const wxPoint& position, const wxSize& size, const wxString& name);

    /// An item without a width gets 80 pixels; -1 when the item cannot be inserted.
    int insertItem(int index, const OrvoWxHeaderItem& item);
    /// A left-aligned text item.
    int appendItem(int index, const String& text);
    bool removeFirstItem();
    bool getItem(int index, OrvoWxHeaderItem& item) const;
    bool setItem(int index, const OrvoWxHeaderItem& item);
    bool setItemText(int index, const String& text);
    int itemWidth(int index) const;
    bool setItemWidth(int index, int width);
    int itemImage(int index) const;
    bool setItemImage(int index, int image);
    OrvoWxHeaderSort sortIndicator(int index) const;
    void setSortIndicator(int index, OrvoWxHeaderSort sort);
    /// The sort on that column and none on every other.
    void setSortColumn(int column, OrvoWxHeaderSort sort);
    /// Not owned; an owned older list is deleted.
    void setImageList(wxImageList* list);
    void setScrollOffset(int x);
    /// The item under a point in client coordinates, -1 when none.
    int hitTestColumn(const wxPoint& point) const;
    int itemCount() const noexcept
    {
        return int(m_items.size());
    }
    int storedScrollOffset() const noexcept
    {
        return m_offset;
    }
    /// Where the row of items lies, as the last paint placed it.
    wxRect itemsRect() const noexcept
    {
        return m_itemsRect;
    }
    /// The item of the mouse press that may become a click, -1 when none.
    int pressedItem() const noexcept
    {
        return m_pressed;
    }
    /// The divider an item's drag follows, -1 while no divider is dragged.
    int trackedItem() const noexcept
    {
        return m_tracking;
    }

    wxVisualAttributes GetDefaultAttributes() const override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    wxSize DoGetBestSize() const override;

    /// Draws one item (owner drawing in the application's theme, the native button otherwise).
    virtual void drawItem(wxDC& dc, int index, const wxRect& rect, bool hot, bool pressed);

protected:
    /// Sends one header event; false when a handler vetoed it.
    bool sendHeaderEvent(wxEventType type, int column, int itemIndex, const wxPoint& point);
    wxRect itemRect(int index) const;
    void removeItemsFrom(int index);

private:
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    int dividerAt(int x) const;

    std::vector<OrvoWxHeaderItem> m_items;
    int m_offset = 0;
    int m_pressed = -1;
    int m_tracking = -1;
    int m_trackStart = 0;
    int m_trackWidth = 0;
    wxRect m_itemsRect;
    wxImageList* m_imageList = nullptr;
    bool m_ownsImageList = false;

    wxDECLARE_DYNAMIC_CLASS(OrvoWxHeaderCtrl);
};

} // namespace orvo::gui::wx
