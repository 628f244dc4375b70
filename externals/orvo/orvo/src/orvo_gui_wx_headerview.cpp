#include "orvo/orvo_gui_wx_headerview.h"

#include <wx/wupdlock.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_model.h"

namespace orvo::gui::wx {

ModelSortMode ToModelSortMode(OrvoWxHeaderSort sort)
{
    switch (sort) {
    case HeaderSortAscending:
        return ModelSortMode::Ascending;
    case HeaderSortDescending:
        return ModelSortMode::Descending;
    default:
        return ModelSortMode::None;
    }
}

OrvoWxHeaderSort ToHeaderSort(ModelSortMode mode)
{
    switch (mode) {
    case ModelSortMode::Ascending:
        return HeaderSortAscending;
    case ModelSortMode::Descending:
        return HeaderSortDescending;
    default:
        return HeaderSortNone;
    }
}

OrvoWxHeaderSort NextHeaderSort(OrvoWxHeaderSort current, OrvoWxHeaderSort defaultOrder)
{
    switch (current) {
    case HeaderSortNone:
        return defaultOrder;
    case HeaderSortAscending:
        return defaultOrder == HeaderSortAscending ? HeaderSortDescending : HeaderSortNone;
    default:
        return HeaderSortNone;
    }
}

HeaderView::HeaderView(wxWindow* parent)
    : sortChanged(std::make_shared<Signal<int, OrvoWxHeaderSort>>()),
      sortModeChanged(std::make_shared<Signal<int, ModelSortMode>>())
{
    Create(parent, wxDefaultPosition, wxDefaultSize, "headerCtrl");
    Bind(wxEVT_SIZE, &HeaderView::onSize, this);
    Bind(EVT_HEADER_ITEM_CLICK, &HeaderView::onClick, this);
    Bind(EVT_HEADER_ITEM_RIGHT_CLICK, &HeaderView::onRightClick, this);
    Bind(EVT_HEADER_BEGIN_TRACK, &HeaderView::onBeginTrack, this);
    Bind(EVT_HEADER_TRACK, &HeaderView::onTrack, this);
    Bind(EVT_HEADER_END_TRACK, &HeaderView::onEndTrack, this);
    Bind(wxEVT_MOTION, &HeaderView::onMotion, this);
    if (App::isThemed()) {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
    }
}

HeaderView::~HeaderView()
{
    if (Model* m = m_model.get())
        m->changed.disconnect(this);
}

void HeaderView::setModel(Model* model)
{
    if (Model* old = m_model.get())
        old->changed.disconnect(this);
    m_model = model;
    if (Model* m = m_model.get()) {
        Refresh();
        m->changed.connect(this, &HeaderView::refreshItems);
    } else {
        detachModel();
    }
}

void HeaderView::detachModel()
{
    if (Model* old = m_model.get())
        old->changed.disconnect(this);
    m_model = nullptr;
    while (removeFirstItem()) {
    }
}

void HeaderView::refreshItems()
{
    Refresh();
}

void HeaderView::Refresh(bool eraseBackground, const wxRect* rect)
{
    // Renaming an item refreshes the control, which would come back here.
    if (Model* m = m_model.get(); m && !m_inRefresh) {
        m_inRefresh = true;
        const int columns = m->columnCount(ModelIndex::invalid());
        for (int i = 0; i < columns; ++i) {
            const String name = m->columnName(i, ModelIndex::invalid());
            if (i < itemCount())
                setItemText(i, name);
            else
                appendItem(i, name);
        }
        // Columns the model no longer has go too, so that no stale title stays.
        removeItemsFrom(columns);
        m_inRefresh = false;
    }
    OrvoWxHeaderCtrl::Refresh(eraseBackground, rect);
}

void HeaderView::setColumnWidth(int column, int width)
{
    if (m_inSetColumnWidth)
        return;
    if (itemWidth(column) == width || column < 0 || column >= itemCount())
        return;
    m_inSetColumnWidth = true;
    setItemWidth(column, width);
    GuardedPtr<HeaderView> self(this);
    columnResized.emit(column, width);
    if (self)
        m_inSetColumnWidth = false;
}

void HeaderView::reportResize(int column, int width)
{
    m_inSetColumnWidth = true;
    GuardedPtr<HeaderView> self(this);
    columnResized.emit(column, width);
    if (self)
        m_inSetColumnWidth = false;
}

void HeaderView::setSortIndicator(int column, OrvoWxHeaderSort sort)
{
    if (OrvoWxHeaderCtrl::sortIndicator(column) == sort)
        return;
    setSortColumn(column, sort);
    auto changed = sortChanged;
    auto modeChanged = sortModeChanged;
    changed->emit(column, sort);
    modeChanged->emit(column, ToModelSortMode(sort));
}

void HeaderView::setSortMode(int column, ModelSortMode mode)
{
    setSortIndicator(column, ToHeaderSort(mode));
}

void HeaderView::setDefaultSortOrder(int column, OrvoWxHeaderSort sort)
{
    m_defaultSortOrder[column] = sort;
}

void HeaderView::setDefaultSortMode(int column, ModelSortMode mode)
{
    setDefaultSortOrder(column, ToHeaderSort(mode));
}

OrvoWxHeaderSort HeaderView::defaultSortOrder(int column) const
{
    const auto it = m_defaultSortOrder.find(column);
    return it == m_defaultSortOrder.end() ? HeaderSortNone : it->second;
}

void HeaderView::autoFit()
{
    if (!autoFitLastColumn || itemCount() == 0)
        return;
    wxWindowUpdateLocker frozen(this);
    const int width = GetClientSize().x;
    const int last = itemCount() - 1;
    if (last == 0) {
        setItemWidth(0, width);
    } else {
        int others = 0;
        for (int i = 0; i < last; ++i)
            others += itemWidth(i);
        setItemWidth(last, std::max(1, width - others));
    }
    reportResize(last, itemWidth(last));
}

void HeaderView::onSize(wxSizeEvent& event)
{
    event.Skip();
    autoFit();
}

void HeaderView::onClick(OrvoWxHeaderEvent& event)
{
    const int column = event.column;
    GuardedPtr<HeaderView> self(this);
    if (sortOnClick == 1 && (sortColumn == -1 || sortColumn == column)) {
        OrvoWxHeaderSort defaultOrder = defaultSortOrder(column);
        if (defaultOrder == HeaderSortNone)
            defaultOrder = HeaderSortAscending;
        const OrvoWxHeaderSort next = NextHeaderSort(OrvoWxHeaderCtrl::sortIndicator(column), defaultOrder);
        setSortColumn(column, next);
        auto changed = sortChanged;
        auto modeChanged = sortModeChanged;
        changed->emit(column, next);
        if (!self)
            return;
        modeChanged->emit(column, ToModelSortMode(next));
        if (!self)
            return;
    }
    columnClicked.emit(column);
}

void HeaderView::onRightClick(OrvoWxHeaderEvent& event)
{
    columnRightClicked.emit(event.column);
}

void HeaderView::onBeginTrack(OrvoWxHeaderEvent&)
{
    tracking = true;
    autoFit();
}

void HeaderView::onTrack(OrvoWxHeaderEvent& event)
{
    reportResize(event.column, itemWidth(event.column));
}

void HeaderView::onEndTrack(OrvoWxHeaderEvent& event)
{
    tracking = false;
    GuardedPtr<HeaderView> self(this);
    reportResize(event.column, itemWidth(event.column));
    if (self)
        autoFit();
}

void HeaderView::onMotion(wxMouseEvent& event)
{
    event.Skip();
    Model* m = m_model.get();
    if (!m)
        return;
    const int column = hitTestColumn(event.GetPosition());
    const String tip = column >= 0 ? m->headerData(ModelIndex(0, column), 6).toString() : String();
    if (tip != GetToolTipText())
        SetToolTip(tip);
}

} // namespace orvo::gui::wx
