#include "orvo/orvo_gui_wx_tabsidebar.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_helpidmap.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

namespace {
constexpr int kRoleWarning = 9;
constexpr int kRoleIcon = 10;
const char* const kLockPath = "M 5,7 V 5 A 3,3 0 0 1 11,5 V 7 H 12 V 13 H 4 V 7 Z M 6.5,7 H 9.5 V 5 A 1.5,1.5 0 0 0 6.5,5 Z";
const char* const kExpandPath = "M 6,12 10,8 6,4 Z";
const char* const kCollapsePath = "M 10,12 10,4 6,8 Z";

String ellipsized(wxDC& dc, const String& text, int width)
{
    if (width <= 0)
        return String();
    if (dc.GetTextExtent(text).x <= width)
        return text;
    String shown = text;
    while (!shown.empty() && dc.GetTextExtent(shown + L"...").x > width)
        shown.RemoveLast();
    return shown + L"...";
}
} // namespace

TabSidebarItemTraits::TabSidebarItemTraits()
{
    auto& c = addColumn(String());
    c.text = [](const TabSidebarItem& item) { return item.title; };
    c.dataByRole[kRoleIcon] = [](const TabSidebarItem& item) { return Variant(item.icon); };
    c.dataByRole[kRoleWarning] = [](const TabSidebarItem& item) { return Variant(item.warning); };
}

TabSidebarItemModel::TabSidebarItemModel() = default;
TabSidebarItemModel::~TabSidebarItemModel() = default;

// ---- renderer ------------------------------------------------------------------------------

TabSidebarItemRenderer::TabSidebarItemRenderer(TabSidebarItemModel* model)
    : m_model(model), m_overlay(FindThemedPng(std::string("warning-overlay.png")))
{
}

int TabSidebarItemRenderer::preferredRowHeight(const wxWindow& window) const
{
    FontScreenDC dc(window.GetFont());
    return 2 * dc.GetCharHeight();
}

void TabSidebarItemRenderer::draw(wxDC& dc, const wxWindow& window, const wxRect& cell, const Model& shown, int row,
                                  bool selected, bool hovered) const
{
    wxColour back = window.GetBackgroundColour();
    wxColour text = GetSystemColour(wxSYS_COLOUR_WINDOWTEXT);
    if (selected)
    {
        back = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
        text = GetSystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    }
    else if (hovered)
        back = BlendColours(back, GetSystemColour(wxSYS_COLOUR_HIGHLIGHT), 0.25);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(cell);
    const ModelIndex index = shown.createIndex(row, 0);
    Icon icon;
    shown.data(index, kRoleIcon).getIcon(icon);
    const Variant warning = shown.data(index, kRoleWarning);
    const bool warn = !warning.isEmpty() && warning.toBool();
    const int h = cell.height;
    const wxBitmap bitmap = icon.getBitmap(&window);
    wxPoint at(cell.x, cell.y);
    if (bitmap.IsOk())
    {
        const wxSize size = bitmap.GetLogicalSize();
        at = wxPoint(cell.x + (h - size.x) / 2, cell.y + (h - size.y) / 2);
    }
    wxRect textRect(cell.x + h, cell.y, cell.width - h, cell.height);
    dc.SetFont(window.GetFont());
    dc.SetTextForeground(text);
    const String title = shown.text(index);
    const String shownTitle = ellipsized(dc, title, textRect.width - 4);
    if (!shownTitle.empty())
    {
        wxDCClipper clip(dc, textRect);
        dc.DrawText(shownTitle, textRect.x, textRect.y + (textRect.height - dc.GetCharHeight()) / 2);
    }
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, at, true);
    if (warn)
    {
        const wxBitmap overlay = m_overlay.getBitmap(&window);
        if (overlay.IsOk())
            dc.DrawBitmap(overlay, at, true);
        else
        {
            // No overlay art: a small warning dot in the icon's corner.
            dc.SetBrush(wxBrush(wxColour(230, 160, 0)));
            dc.SetPen(wxPen(wxColour(120, 70, 0)));
            dc.DrawCircle(cell.x + h - h / 4, cell.y + h - h / 4, std::max(3, h / 8));
        }
    }
}

// ---- list ----------------------------------------------------------------------------------

TabSidebarList::TabSidebarList(wxWindow* parent) : Panel(parent, wxBORDER_NONE | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN,
                                                  wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
        Bind(t, &TabSidebarList::onMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &TabSidebarList::onWheel, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        setTopRow(m_top);
        e.Skip();
    });
}

TabSidebarList::~TabSidebarList()
{
    if (Model* model = m_model.get())
        model->changed.disconnect(this);
}

void TabSidebarList::setModel(Model* model)
{
    if (Model* old = m_model.get())
        old->changed.disconnect(this);
    m_model = model;
    if (model)
        model->changed.connect(this, &TabSidebarList::onModelChanged);
    onModelChanged();
}

void TabSidebarList::setRenderer(const TabSidebarItemRenderer* renderer)
{
    m_renderer = renderer;
    Refresh();
}

void TabSidebarList::onModelChanged()
{
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    setTopRow(m_top);
    Refresh();
}

int TabSidebarList::visibleRowCount() const
{
    return std::max(1, GetClientSize().y / rowHeight());
}

void TabSidebarList::setTopRow(int row)
{
    const int top = std::clamp(row, 0, std::max(0, rowCount() - visibleRowCount()));
    if (top == m_top)
        return;
    m_top = top;
    Refresh();
}

void TabSidebarList::showRow(int row)
{
    if (row < 0)
        return;
    if (row < m_top)
        setTopRow(row);
    else if (row >= m_top + visibleRowCount())
        setTopRow(row - visibleRowCount() + 1);
}

void TabSidebarList::onWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    m_wheelRotation += event.GetWheelRotation();
    const int notches = m_wheelRotation / delta;
    m_wheelRotation -= notches * delta;
    if (notches != 0)
        setTopRow(m_top - notches * std::max(1, event.GetLinesPerAction()));
}

void TabSidebarList::scrollNearEdge(const wxPoint& point)
{
    // The margin of the grids' auto-scrolling.
    constexpr int kMargin = 20;
    if (point.y < kMargin)
        setTopRow(m_top - 1);
    else if (point.y >= GetClientSize().y - kMargin)
        setTopRow(m_top + 1);
}

int TabSidebarList::rowHeight() const
{
    FontScreenDC dc(GetFont());
    return 2 * dc.GetCharHeight();
}

int TabSidebarList::rowCount() const
{
    const Model* model = m_model.get();
    return model ? model->rowCount() : 0;
}

int TabSidebarList::rowAt(const wxPoint& point) const
{
    if (point.y < 0)
        return -1;
    const int row = m_top + point.y / rowHeight();
    return row < rowCount() ? row : -1;
}

wxRect TabSidebarList::cellRect(int row) const
{
    return wxRect(0, (row - m_top) * rowHeight(), GetClientSize().x, rowHeight());
}

void TabSidebarList::setCurrentRow(int row)
{
    if (row < -1 || row >= rowCount())
        return;
    showRow(row);
    if (row == m_current)
        return;
    m_current = row;
    Refresh();
    selectionChanged.emit();
}

void TabSidebarList::setDropMarker(int row, bool above)
{
    m_dropRow = row;
    m_dropAbove = above;
    Refresh();
}

void TabSidebarList::clearDropMarker()
{
    if (m_dropRow < 0)
        return;
    m_dropRow = -1;
    Refresh();
}

void TabSidebarList::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const int row = rowAt(event.GetPosition());
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN)
    {
        if (row >= 0)
            setCurrentRow(row);
        m_pressAt = event.GetPosition();
        event.Skip();
        return;
    }
    if (type == wxEVT_RIGHT_DOWN)
    {
        m_pressAt = event.GetPosition();
        event.Skip();
        return;
    }
    if (type == wxEVT_LEFT_UP)
    {
        m_pressAt = wxPoint(-1, -1);
        event.Skip();
        return;
    }
    if (type == wxEVT_MOTION)
    {
        if (row != m_hover)
        {
            m_hover = row;
            Refresh();
        }
        if (m_pressAt.x >= 0 && event.ButtonIsDown(wxMOUSE_BTN_ANY))
        {
            const wxPoint d = event.GetPosition() - m_pressAt;
            if (std::abs(d.x) > 2 || std::abs(d.y) > 2)
            {
                m_pressAt = wxPoint(-1, -1);
                dragStarted.emit(event);
            }
        }
        event.Skip();
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW && m_hover != -1)
    {
        m_hover = -1;
        Refresh();
    }
    event.Skip();
}

void TabSidebarList::onEraseBackground(wxEraseEvent&)
{
}

void TabSidebarList::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void TabSidebarList::paint(wxDC& dc)
{
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    const Model* model = m_model.get();
    if (!model || !m_renderer)
        return;
    const int rows = model->rowCount();
    for (int row = m_top; row < rows; ++row)
    {
        const wxRect cell = cellRect(row);
        if (cell.y > GetClientSize().y)
            break;
        m_renderer->draw(dc, *this, cell, *model, row, row == m_current, row == m_hover);
    }
    if (m_dropRow >= 0)
    {
        const wxRect cell = cellRect(m_dropRow);
        const int y = m_dropAbove ? cell.y : cell.GetBottom();
        dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_HIGHLIGHT), 2));
        dc.DrawLine(0, y, cell.width, y);
    }
}

// ---- sidebar -------------------------------------------------------------------------------

TabSidebar::TabSidebar(wxWindow* parent, TabSidebarItemModel*) : Panel(parent, 0)
{
    m_animation.duration = 150;
    m_animation.onProgress = [this](double p) { onHoverStep(p); };
    m_hoverFilter = EventFilterEntry{this, &TabSidebar::filter};
    m_overlay = new Panel(parent, 0);
    SetClipSiblings(m_overlay);
    SetClipSiblings(this);
    m_overlay->setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    m_overlay->Raise();

    m_grid = new TabSidebarList(m_overlay);
    m_hideProxy.setHidePredicate([this](const Model&, int row) {
        TabSidebarItemModel* model = m_model.get();
        return model && model->isItemRow(row) && !model->item(row).shown;
    });
    m_hideProxy.setHideEnabled(true);
    m_grid->setModel(&m_hideProxy);
    SmartColour background(String(L"Preferences/VerticalTabBackground"));
    m_grid->setBackground(background.isValid() ? background : SmartColour(wxSYS_COLOUR_WINDOW));
    wxFont bold = m_grid->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_grid->SetFont(bold);

    const int side = m_grid->rowHeight();
    m_lockButton = new Button(m_grid, FindThemedPngOr("lock.png", kLockPath), String(), wxBORDER_NONE);
    m_expandButton = new Button(m_grid, FindThemedPngOr("expand-right.png", kExpandPath), String(), wxBORDER_NONE);
    for (Button* b : {m_lockButton, m_expandButton})
    {
        b->SetMinSize(wxSize(side, side));
        b->SetMaxSize(wxSize(side, side));
        b->SetSize(side, side);
        b->setBackground(m_grid->background());
    }
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_expandButton, 0);
    buttons->Add(m_lockButton, 0);
    m_grid->SetSizer(buttons);
    auto* overlaySizer = new wxBoxSizer(wxVERTICAL);
    overlaySizer->Add(m_grid, 1, wxEXPAND);
    m_overlay->SetSizer(overlaySizer);

    m_expandButton->clicked.connect(this, &TabSidebar::toggleExpanded);
    m_lockButton->clicked.connect(this, &TabSidebar::toggleLocked);
    m_grid->selectionChanged.connect(this, &TabSidebar::onSelectionChanged);
    m_grid->Bind(wxEVT_CONTEXT_MENU, &TabSidebar::onContextMenu, this);
    m_grid->Bind(wxEVT_MOTION, &TabSidebar::onMouseMotion, this);
    m_expandButton->Bind(wxEVT_MOTION, &TabSidebar::onMouseMotion, this);
    m_lockButton->Bind(wxEVT_MOTION, &TabSidebar::onMouseMotion, this);
    updateLayout();
    refreshHelpIds();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        positionOverlay();
    });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
        e.Skip();
        positionOverlay();
    });
    m_grid->dragStarted.connect(this, &TabSidebar::onCellDrag);
}

TabSidebar::~TabSidebar()
{
    if (m_hoverActive)
        if (App* app = App::instance())
            app->removeEventFilter(m_hoverFilter);
    m_hoverActive = false;
    m_animation.stop();
    if (TabSidebarItemModel* model = m_model.get())
        model->changed.disconnect(this);
    m_grid->setModel(nullptr);
    if (m_overlay && !m_overlay->IsBeingDeleted())
        m_overlay->Destroy();
}

void TabSidebar::setModel(TabSidebarItemModel* model)
{
    if (TabSidebarItemModel* old = m_model.get())
        old->changed.disconnect(this);
    m_model = model;
    m_hideProxy.setSourceModel(model);
    if (model)
    {
        m_renderer = std::make_unique<TabSidebarItemRenderer>(model);
        m_grid->setRenderer(m_renderer.get());
        model->changed.connect(this, &TabSidebar::updateLayoutDeferred);
        if (m_grid->currentRow() < 0 && m_grid->rowCount() > 0)
            m_grid->setCurrentRow(0);
    }
    else
    {
        m_grid->setRenderer(nullptr);
        m_renderer.reset();
    }
    updateLayoutDeferred();
}

void TabSidebar::setExpanded(bool expanded)
{
    m_expanded = expanded;
    collapseHover();
    updateLayoutDeferred();
}

void TabSidebar::setLocked(bool locked)
{
    m_locked = locked;
    collapseHover();
    updateLayoutDeferred();
}

void TabSidebar::setCollapsible(bool collapsible)
{
    m_expandButton->Show(collapsible);
    m_lockButton->Show(collapsible);
    m_grid->Layout();
    updateLayoutDeferred();
}

bool TabSidebar::isCollapsible() const
{
    return m_expandButton->IsShown();
}

bool TabSidebar::Show(bool show)
{
    if (m_overlay)
        m_overlay->Show(show);
    return Panel::Show(show);
}

bool TabSidebar::Reparent(wxWindowBase* parent)
{
    const bool result = Panel::Reparent(parent);
    if (m_overlay)
        m_overlay->Reparent(parent);
    return result;
}

int TabSidebar::iconSize() const
{
    return m_grid->rowHeight();
}

int TabSidebar::expandedWidth() const
{
    FontScreenDC dc(m_grid->GetFont());
    int widest = dc.GetTextExtent(L"Tab Sidebar Item").x;
    if (const TabSidebarItemModel* model = m_model.get())
        for (int row = 0; row < model->itemCount(); ++row)
            widest = std::max(widest, dc.GetTextExtent(model->item(row).title).x);
    return widest + (3 * iconSize()) / 2;
}

void TabSidebar::updateLayout()
{
    const int w = m_expanded ? expandedWidth() : iconSize();
    SetMinSize(wxSize(w + 1, -1));
    SetMaxSize(wxSize(w + 1, -1));
    const int side = iconSize();
    for (Button* b : {m_lockButton, m_expandButton})
    {
        b->SetMinSize(wxSize(side, side));
        b->SetMaxSize(wxSize(side, side));
    }
    m_expandButton->setIcon(m_expanded ? FindThemedPngOr("collapse-left.png", kCollapsePath)
                                       : FindThemedPngOr("expand-right.png", kExpandPath));
    m_lockButton->setBackground(m_locked ? SmartColour(wxSYS_COLOUR_BTNSHADOW) : m_grid->background());
    positionOverlay();
}

void TabSidebar::positionOverlay()
{
    if (!m_overlay)
        return;
    const wxRect r = GetRect();
    const int width = m_hoverActive ? m_overlay->GetSize().x : r.width;
    m_overlay->SetSize(r.x, r.y, width, r.height);
}

void TabSidebar::updateLayoutDeferred()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    GuardedPtr<TabSidebar> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        TabSidebar* sidebar = self.get();
        if (!sidebar)
            return;
        sidebar->m_layoutPending = false;
        sidebar->updateLayout();
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
        {
            FreezeGuard freeze(top);
            top->Layout();
        }
        sidebar->positionOverlay();
    }));
}

TabSidebarItem* TabSidebar::currentItem() const
{
    TabSidebarItemModel* model = m_model.get();
    const int row = sourceRowOfListRow(m_grid->currentRow());
    return model && model->isItemRow(row) ? &model->item(row) : nullptr;
}

TabContent TabSidebar::currentKey() const
{
    const TabSidebarItem* item = currentItem();
    return item ? item->content : TabContent();
}

void TabSidebar::selectKey(const TabContent& key)
{
    if (key == currentKey())
        return;
    const int row = rowOfKey(key);
    if (row < 0)
        return;
    m_grid->setCurrentRow(listRowOfSourceRow(row));
}

int TabSidebar::rowOfKey(const TabContent& key) const
{
    const TabSidebarItemModel* model = m_model.get();
    if (!model || key.isEmpty())
        return -1;
    for (int row = 0; row < model->itemCount(); ++row)
        if (model->item(row).content == key)
            return row;
    return -1;
}

TabSidebarItem* TabSidebar::itemOfKey(const TabContent& key) const
{
    const int row = rowOfKey(key);
    return row >= 0 ? &m_model.get()->item(row) : nullptr;
}

int TabSidebar::sourceRowOfListRow(int row) const
{
    if (row < 0)
        return -1;
    return m_hideProxy.mapToSource(m_hideProxy.createIndex(row, 0)).row();
}

int TabSidebar::listRowOfSourceRow(int row) const
{
    const TabSidebarItemModel* model = m_model.get();
    if (!model || row < 0)
        return -1;
    return m_hideProxy.mapFromSource(model->createIndex(row, 0)).row();
}

void TabSidebar::refreshHelpIds()
{
    // The keys are known to the program even before its help index names them.
    AssignHelpId(RegisterHelpId("TabSidebar/lock"), m_lockButton);
    AssignHelpId(RegisterHelpId("TabSidebar/expand"), m_expandButton);
}

void TabSidebar::toggleExpanded()
{
    m_expanded = !m_expanded;
    if (m_expanded)
        collapseHover();
    updateLayoutDeferred();
}

void TabSidebar::toggleLocked()
{
    m_locked = !m_locked;
    if (m_locked)
        collapseHover();
    updateLayoutDeferred();
}

void TabSidebar::onMouseMotion(wxMouseEvent& event)
{
    if (!IsShown())
        return;
    event.Skip();
    if (m_expanded || m_locked || m_hoverActive)
        return;
    const wxRect r = GetRect();
    m_startRect = wxRect(r.x, r.y, r.width + 1, r.height);
    m_endRect = wxRect(r.x, r.y, expandedWidth() + 1, r.height);
    m_animation.start();
}

void TabSidebar::onHoverStep(double p)
{
    const wxPoint mouse = wxGetMousePosition();
    if (!m_overlay->GetScreenRect().Contains(mouse) && !GetScreenRect().Contains(mouse))
    {
        collapseHover();
        return;
    }
    const double c = double(m_hoverDelay) / double(m_animation.duration);
    if (p < c)
        return;
    const double g = (p - c) / (1 - c);
    const int width = static_cast<int>(m_startRect.width + (m_endRect.width - m_startRect.width) * g * g);
    m_overlay->SetSize(m_startRect.x, m_startRect.y, width, m_startRect.height, wxSIZE_AUTO);
    enterHover();
}

void TabSidebar::enterHover()
{
    m_overlay->Raise();
    if (!m_hoverActive)
    {
        if (App* app = App::instance())
            app->addEventFilter(m_hoverFilter);
        m_hoverActive = true;
    }
}

void TabSidebar::collapseHover()
{
    m_animation.stop();
    if (App* app = App::instance())
        app->removeEventFilter(m_hoverFilter);
    m_hoverActive = false;
    positionOverlay();
}

int TabSidebar::filter(void* object, wxEvent& event)
{
    return static_cast<TabSidebar*>(object)->filterEvent(event);
}

int TabSidebar::filterEvent(wxEvent& event)
{
    if (!IsShown() || IsBeingDeleted())
        return -1;
    m_overlay->Raise();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
    {
        if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        {
            if (!IsDescendantOf(window, this) && !IsDescendantOf(window, m_overlay))
            {
                const wxPoint screen = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
                if (!m_overlay->GetScreenRect().Contains(screen))
                {
                    collapseHover();
                    return -1;
                }
            }
        }
    }
    if (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive())
    {
        collapseHover();
        return -1;
    }
    const wxPoint mouse = wxGetMousePosition();
    if (mouse == m_lastMouse)
        return -1;
    m_lastMouse = mouse;
    if (!m_overlay->GetScreenRect().Contains(mouse))
        collapseHover();
    return -1;
}

void TabSidebar::onSelectionChanged()
{
    TabSidebarItem* item = currentItem();
    if (!item)
        return;
    itemSelected.emit(item);
    m_overlay->Raise();
    if (!GetScreenRect().Contains(wxGetMousePosition()))
        collapseHover();
}

void TabSidebar::onContextMenu(wxContextMenuEvent& event)
{
    wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        window = m_grid;
    wxPoint screen = event.GetPosition();
    if (screen == wxDefaultPosition)
        screen = wxGetMousePosition();
    const int row = m_grid->rowAt(m_grid->ScreenToClient(screen));
    if (row >= 0)
        m_grid->setCurrentRow(row);
    if (contextMenuRequested.impl()->nodeCount() > 0)
        contextMenuRequested.emit(event);
    else
        event.Skip();
}

void TabSidebar::onCellDrag(wxMouseEvent& event)
{
    if (!m_dragEnabled)
        return;
    int kind = 0;
    if (event.LeftIsDown())
        kind = 1;
    else if (event.MiddleIsDown())
        kind = 2;
    else if (event.RightIsDown())
        kind = 3;
    if (kind != 0)
        StartDrag(this, kind, m_grid->ClientToScreen(event.GetPosition()), this);
}

void TabSidebar::onDragFinished(bool)
{
}

void TabSidebar::onDragEnter(DragInfo& info)
{
    if (!m_dragEnabled)
        return;
    m_dragSource = currentKey();
    onDragMove(info);
}

void TabSidebar::onDragMove(DragInfo& info)
{
    wxWindow* window = wxFindWindowAtPoint(info.position);
    const bool over = !m_dragSource.isEmpty() && window && IsDescendantOf(window, m_grid);
    m_grid->clearDropMarker();
    if (over)
    {
        const wxPoint p = m_grid->ScreenToClient(info.position);
        m_grid->scrollNearEdge(p);
        const int row = m_grid->rowAt(p);
        if (row >= 0)
        {
            const wxRect rect = m_grid->cellRect(row);
            TabSidebarItemModel* model = m_model.get();
            const int source = sourceRowOfListRow(row);
            m_dropTarget = model && model->isItemRow(source) ? model->item(source).content : TabContent();
            m_dropBefore = p.y < rect.y + (rect.height - 1) / 2;
            m_grid->setDropMarker(row, m_dropBefore);
        }
        wxSetCursor(wxCursor(wxCURSOR_ARROW));
    }
    else
    {
        m_dropTarget = TabContent();
        wxSetCursor(wxCursor(wxCURSOR_NO_ENTRY));
    }
}

bool TabSidebar::onDrop(bool cancelled, DragInfo&)
{
    if (cancelled || m_dragSource.isEmpty() || m_dropTarget.isEmpty())
        return false;
    TabSidebarItemModel* model = m_model.get();
    const int source = rowOfKey(m_dragSource);
    int destination = rowOfKey(m_dropTarget);
    if (!model || source < 0 || destination < 0)
        return false;
    if (!m_dropBefore)
        ++destination;
    const TabContent moved = m_dragSource;
    model->moveRowsTo(ModelSelection(model->createIndex(source, 0)), destination);
    m_grid->setCurrentRow(listRowOfSourceRow(rowOfKey(moved)));
    return true;
}

void TabSidebar::onDragLeave(bool, DragInfo&)
{
    wxSetCursor(wxCursor(wxCURSOR_ARROW));
    m_grid->clearDropMarker();
    m_dragSource = TabContent();
}

// ---- view ----------------------------------------------------------------------------------

TabSidebarView::TabSidebarView(wxWindow* parent) : wxBoxSizer(wxHORIZONTAL)
{
    m_sidebar = new TabSidebar(parent, nullptr);
    m_pages = new PageContainerSizer;
    auto* placeholder = new Panel(parent, 0);
    placeholder->setBackground(SmartColour(wxSYS_COLOUR_APPWORKSPACE));
    m_placeholder = placeholder;
    m_pages->Add(placeholder, 1, wxEXPAND);
    m_pages->setCurrentWindow(placeholder);
    Add(m_sidebar.get(), 0, wxEXPAND);
    Add(m_pages, 1, wxEXPAND);
    m_sidebar->itemSelected.connect(this, &TabSidebarView::showItem);
}

TabSidebarView::~TabSidebarView()
{
    if (TabSidebar* sidebar = m_sidebar.get())
        sidebar->itemSelected.disconnect(this);
}

TabSidebarItemModel* TabSidebarView::model() const
{
    TabSidebar* sidebar = m_sidebar.get();
    return sidebar ? sidebar->model() : nullptr;
}

wxSizerItem* TabSidebarView::findOrAddPage(const TabContent& content)
{
    if (!m_pages || content.isEmpty())
        return nullptr;
    for (wxSizerItem* item : m_pages->GetChildren())
        if ((content.isWindow && item->GetWindow() == content.window()) ||
            (!content.isWindow && item->GetSizer() == content.sizer()))
            return item;
    if (wxWindow* w = content.window())
        return m_pages->Add(w, 0, 0, 0);
    return m_pages->Add(content.sizer(), 0, 0, 0);
}

void TabSidebarView::insertItem(bool isWindow, void* page, const TabSidebarItem& item, int position)
{
    TabSidebarItemModel* m = model();
    if (!m)
        return;
    TabContent content;
    content.isWindow = isWindow;
    content.pointer = page;
    findOrAddPage(content);
    TabSidebarItem copy = item;
    copy.content = content;
    if (m->isItemRow(position))
        m->insertItem(position, copy);
    else
        m->append(copy);
}

void TabSidebarView::showItem(TabSidebarItem* item)
{
    TabSidebar* sidebar = m_sidebar.get();
    if (!item || !sidebar)
        return;
    FreezeGuard freeze(sidebar->GetParent());
    if (item->content.isEmpty() && item->handler)
        item->content = item->handler();
    const TabContent content = item->content;
    if (wxSizerItem* page = findOrAddPage(content))
    {
        m_pages->setCurrent(page);
        sidebar->selectKey(content);
    }
    pageShown.emit(content);
}

void TabSidebarView::showItemAt(int row)
{
    TabSidebarItemModel* m = model();
    if (m && m->isItemRow(row))
        showItem(&m->item(row));
}

void TabSidebarView::showPage(const TabContent& content)
{
    TabSidebar* sidebar = m_sidebar.get();
    if (TabSidebarItem* item = sidebar ? sidebar->itemOfKey(content) : nullptr)
        showItem(item);
}

void TabSidebarView::removePage(const TabContent& content)
{
    TabSidebarItemModel* m = model();
    TabSidebar* sidebar = m_sidebar.get();
    if (!m || !sidebar)
        return;
    if (sidebar->currentKey() == content && m_placeholder.get())
        m_pages->setCurrentWindow(m_placeholder.get());
    const int row = sidebar->rowOfKey(content);
    if (m->isItemRow(row))
        m->eraseRow(row);
    if (wxWindow* w = content.window())
        m_pages->Detach(w);
    else if (wxSizer* s = content.sizer())
        m_pages->Detach(s);
    if (row < 0)
        return;
    if (m->isItemRow(row))
        showItemAt(row);
    else if (row >= 1)
        showItemAt(row - 1);
}

void TabSidebarView::deletePage(const TabContent& content)
{
    removePage(content);
    if (wxWindow* w = content.window())
        w->Destroy();
    else if (wxSizer* s = content.sizer())
    {
        if (auto* view = dynamic_cast<TabSidebarView*>(s))
            view->clearPages();
        s->Clear(true);
        delete s;
    }
}

void TabSidebarView::clearPages()
{
    if (!m_pages)
        return;
    if (TabSidebarItemModel* m = model())
        m->clear();
    m_pages->setCurrent(nullptr);
    if (wxWindow* placeholder = m_placeholder.get())
        m_pages->Detach(placeholder);
    m_pages->Clear(true);
    if (wxWindow* placeholder = m_placeholder.get())
    {
        m_pages->Add(placeholder, 1, wxEXPAND);
        m_pages->setCurrentWindow(placeholder);
    }
}

TabContent TabSidebarView::currentContent() const
{
    TabSidebar* sidebar = m_sidebar.get();
    return sidebar ? sidebar->currentKey() : TabContent();
}

int TabSidebarView::currentIndex() const
{
    return indexOfPage(currentContent());
}

int TabSidebarView::indexOfPage(const TabContent& content) const
{
    TabSidebar* sidebar = m_sidebar.get();
    return sidebar ? sidebar->rowOfKey(content) : -1;
}

const TabSidebarItem& TabSidebarView::itemForPage(const TabContent& content) const
{
    static const TabSidebarItem empty;
    TabSidebar* sidebar = m_sidebar.get();
    const TabSidebarItem* item = sidebar ? sidebar->itemOfKey(content) : nullptr;
    return item ? *item : empty;
}

void TabSidebarView::setItemForPage(const TabSidebarItem& item, const TabContent& content)
{
    TabSidebarItemModel* m = model();
    TabSidebar* sidebar = m_sidebar.get();
    if (!m || !sidebar)
        return;
    const int row = sidebar->rowOfKey(content);
    if (row < 0)
        return;
    m->item(row) = item;
    m->notifyChanged(ModelSelection(m->createIndex(row, 0)));
}

void TabSidebarView::setItemTitle(const String& title, const TabContent& content)
{
    if (indexOfPage(content) < 0)
        return;
    TabSidebarItem copy = itemForPage(content);
    copy.title = title;
    setItemForPage(copy, content);
}

int TabSidebarView::itemCount() const
{
    const TabSidebarItemModel* m = model();
    return m ? m->itemCount() : 0;
}

TabContent TabSidebarView::contentAt(int row) const
{
    const TabSidebarItemModel* m = model();
    return m && m->isItemRow(row) ? m->item(row).content : TabContent();
}

void TabSidebarView::movePages(const std::vector<TabContent>& contents, const TabContent& before)
{
    TabSidebarItemModel* m = model();
    TabSidebar* sidebar = m_sidebar.get();
    if (!m || !sidebar)
        return;
    ModelSelection selection;
    for (const TabContent& c : contents)
    {
        const int row = sidebar->rowOfKey(c);
        if (row >= 0)
            selection.addRange(m->createIndex(row, 0), m->createIndex(row, 0));
    }
    m->moveRowsTo(selection, sidebar->rowOfKey(before));
}

bool TabSidebarView::Remove(wxSizer* sizer)
{
    if (sizer == m_pages)
    {
        m_pages = nullptr;
        return wxBoxSizer::Remove(sizer);
    }
    if (m_pages && m_pages->Remove(sizer))
        return true;
    return wxBoxSizer::Remove(sizer);
}

bool TabSidebarView::Detach(wxSizer* sizer)
{
    if (sizer == m_pages)
        m_pages = nullptr;
    return wxBoxSizer::Detach(sizer);
}

bool TabSidebarView::Detach(wxWindow* window)
{
    if (window == m_sidebar.get())
        m_sidebar = nullptr;
    if (window == m_placeholder.get())
        m_placeholder = nullptr;
    return wxBoxSizer::Detach(window);
}

void TabSidebarView::Clear(bool deleteWindows)
{
    if (TabSidebar* sidebar = m_sidebar.get())
    {
        wxBoxSizer::Detach(sidebar);
        m_sidebar = nullptr;
        sidebar->Destroy();
    }
    if (m_pages)
    {
        m_pages->Clear(deleteWindows);
        PageContainerSizer* pages = m_pages;
        m_pages = nullptr;
        wxBoxSizer::Remove(pages);
    }
    m_placeholder = nullptr;
    wxBoxSizer::Clear(true);
}

void TabSidebarView::DeleteWindows()
{
    if (TabSidebar* sidebar = m_sidebar.get())
    {
        wxBoxSizer::Detach(sidebar);
        m_sidebar = nullptr;
        sidebar->Destroy();
    }
    if (m_pages)
    {
        m_pages->Clear(true);
        PageContainerSizer* pages = m_pages;
        m_pages = nullptr;
        wxBoxSizer::Remove(pages);
    }
    m_placeholder = nullptr;
}

TabSidebarWidget::TabSidebarWidget(wxWindow* parent) : TabSidebarView(parent)
{
    if (TabSidebar* s = sidebar())
        s->setModel(&m_model);
}

TabSidebarWidget::~TabSidebarWidget()
{
    // The sidebar window may outlive the sizer; it must not keep watching this model.
    if (TabSidebar* s = sidebar())
        s->setModel(nullptr);
}

} // namespace orvo::gui::wx
