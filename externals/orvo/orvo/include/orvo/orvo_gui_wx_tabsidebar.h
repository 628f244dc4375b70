#pragma once
// The vertical list of work pages at the left edge of a window: one row per page (icon and
// title); selecting a row shows its page beside the list. The list is narrow (icons only) or
// wide; a narrow, unlocked list widens for a moment as an overlay while the pointer rests on it.
// Rows are reordered by dragging, and a right click is offered to the owner as a context-menu
// request. The view puts the list beside a page container and binds rows to pages.

#include <wx/sizer.h>
#include <wx/weakref.h>

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_gui_wx_animation.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_tabpage.h"
#include "orvo/orvo_modelproxyhide.h"
#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_signal.h"

class wxContextMenuEvent;

namespace orvo::gui::wx {

class Button;
class PageContainerSizer;

/// The description of one page of the sidebar.
class TabSidebarItem : public TabPage
{
public:
    using TabPage::TabPage;
    TabSidebarItem() = default;
    TabSidebarItem(const TabPage& page) : TabPage(page) {}
};

struct TabSidebarItemTraits : FieldTraits<TabSidebarItem>
{
    TabSidebarItemTraits();
};

class TabSidebarItemModel : public VectorModel<TabSidebarItem, TabSidebarItemTraits>
{
public:
    TabSidebarItemModel();
    ~TabSidebarItemModel() override;

    using VectorModel::isItemRow;
    using VectorModel::itemCount;
};

/// Draws one row: the icon centred in a square at the left, a warning over it, the title.
class TabSidebarItemRenderer
{
public:
    explicit TabSidebarItemRenderer(TabSidebarItemModel* model);
    void draw(wxDC& dc, const wxWindow& window, const wxRect& cell, const Model& shown, int row, bool selected,
              bool hovered) const;
    /// Twice the character height of the window's font.
    int preferredRowHeight(const wxWindow& window) const;

private:
    GuardedPtr<TabSidebarItemModel> m_model;
    Icon m_overlay;
};

/// The rows of the sidebar: the shown model's rows, the current one and the one under the
/// pointer highlighted, and a drop marker while rows are dragged.
class TabSidebarList : public Panel
{
public:
    explicit TabSidebarList(wxWindow* parent);
    ~TabSidebarList() override;

    void setModel(Model* model);
    void setRenderer(const TabSidebarItemRenderer* renderer);
    int rowHeight() const;
    int rowCount() const;
    /// The row at a point of the list, or -1.
    int rowAt(const wxPoint& point) const;
    wxRect cellRect(int row) const;
    int currentRow() const
    {
        return m_current;
    }
    /// Emits selectionChanged when the row changes.
    void setCurrentRow(int row);
    void setDropMarker(int row, bool above);
    void clearDropMarker();
    int dropRow() const
    {
        return m_dropRow;
    }
    /// The row drawn at the top; the wheel, the current row and drags near an edge move it.
    int topRow() const
    {
        return m_top;
    }
    void setTopRow(int row);
    /// Rows that fit the list's height completely.
    int visibleRowCount() const;
    /// Scrolls one row towards an edge the point (list coordinates) is near.
    void scrollNearEdge(const wxPoint& point);
    bool dropAbove() const
    {
        return m_dropAbove;
    }
    int hoverRow() const
    {
        return m_hover;
    }
    void paint(wxDC& dc);

    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;

    Signal<> selectionChanged;
    /// A left, middle or right drag began on a row (carries the mouse event).
    Signal<wxMouseEvent&> dragStarted;

private:
    void onMouse(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onModelChanged();
    void showRow(int row);

    GuardedPtr<Model> m_model;
    const TabSidebarItemRenderer* m_renderer = nullptr;
    int m_current = -1;
    int m_top = 0;
    int m_wheelRotation = 0;
    int m_hover = -1;
    int m_dropRow = -1;
    bool m_dropAbove = false;
    wxPoint m_pressAt{-1, -1};
};

class TabSidebar : public Panel, public IDragSource, public IDragHandler
{
public:
    /// The model argument is not stored: setModel sets the model.
    TabSidebar(wxWindow* parent, TabSidebarItemModel* model);
    ~TabSidebar() override;

    void setModel(TabSidebarItemModel* model);
    TabSidebarItemModel* model() const
    {
        return m_model.get();
    }
    void setExpanded(bool expanded);
    bool isExpanded() const
    {
        return m_expanded;
    }
    void setLocked(bool locked);
    bool isLocked() const
    {
        return m_locked;
    }
    void setCollapsible(bool collapsible);
    bool isCollapsible() const;
    bool Show(bool show = true) override;
    bool Reparent(wxWindowBase* parent) override;
    void updateLayoutDeferred();
    void updateLayout();
    TabSidebarItem* currentItem() const;
    TabContent currentKey() const;
    void selectKey(const TabContent& key);
    int rowOfKey(const TabContent& key) const;
    TabSidebarItem* itemOfKey(const TabContent& key) const;
    void refreshHelpIds();
    bool isDragActive() const
    {
        return !m_dragSource.isEmpty();
    }
    void resetDrag()
    {
        m_dragSource = TabContent();
    }
    void setDragEnabled(bool enabled)
    {
        m_dragEnabled = enabled;
    }
    virtual bool isTabSidebar() const
    {
        return true;
    }

    void toggleExpanded();
    void toggleLocked();
    void collapseHover();
    void onHoverStep(double progress);

    int iconSize() const;
    int expandedWidth() const;
    bool hoverActive() const
    {
        return m_hoverActive;
    }
    bool layoutPending() const
    {
        return m_layoutPending;
    }
    Panel* overlay() const
    {
        return m_overlay;
    }
    TabSidebarList* grid() const
    {
        return m_grid;
    }
    Button* lockButton() const
    {
        return m_lockButton;
    }
    Button* expandButton() const
    {
        return m_expandButton;
    }
    const Animation& animation() const
    {
        return m_animation;
    }
    int hoverDelay() const
    {
        return m_hoverDelay;
    }

    Signal<TabSidebarItem*> itemSelected;
    Signal<wxContextMenuEvent&> contextMenuRequested;

    // Drag and drop of rows.
    void onDragFinished(bool cancelled) override;
    void onDragEnter(DragInfo& info) override;
    void onDragMove(DragInfo& info) override;
    bool onDrop(bool cancelled, DragInfo& info) override;
    void onDragLeave(bool cancelled, DragInfo& info) override;

private:
    static int filter(void* object, wxEvent& event);
    int filterEvent(wxEvent& event);
    void enterHover();
    void positionOverlay();
    void onMouseMotion(wxMouseEvent& event);
    void onSelectionChanged();
    void onContextMenu(wxContextMenuEvent& event);
    void onCellDrag(wxMouseEvent& event);
    int sourceRowOfListRow(int row) const;
    int listRowOfSourceRow(int row) const;

    GuardedPtr<TabSidebarItemModel> m_model;
    ModelProxyHide m_hideProxy;
    Panel* m_overlay = nullptr;
    TabSidebarList* m_grid = nullptr;
    Button* m_lockButton = nullptr;
    Button* m_expandButton = nullptr;
    bool m_expanded = true;
    bool m_locked = true;
    Animation m_animation;
    wxRect m_startRect;
    wxRect m_endRect;
    EventFilterEntry m_hoverFilter;
    bool m_hoverActive = false;
    wxPoint m_lastMouse{-1, -1};
    int m_hoverDelay = 100;
    TabContent m_dragSource;
    TabContent m_dropTarget;
    bool m_dropBefore = false;
    bool m_dragEnabled = true;
    bool m_layoutPending = false;
    std::unique_ptr<TabSidebarItemRenderer> m_renderer;
    SignalConnectionTemporary m_modelConnection;
};

class TabSidebarView : public wxBoxSizer, public GuardedObject
{
public:
    explicit TabSidebarView(wxWindow* parent);
    ~TabSidebarView() override;

    void insertItem(bool isWindow, void* page, const TabSidebarItem& item, int position);
    void showItem(TabSidebarItem* item);
    void showItemAt(int row);
    void showPage(const TabContent& content);
    void removePage(const TabContent& content);
    void deletePage(const TabContent& content);
    void clearPages();
    TabContent currentContent() const;
    int currentIndex() const;
    int indexOfPage(const TabContent& content) const;
    const TabSidebarItem& itemForPage(const TabContent& content) const;
    void setItemForPage(const TabSidebarItem& item, const TabContent& content);
    void setItemTitle(const String& title, const TabContent& content);
    int itemCount() const;
    TabContent contentAt(int row) const;
    void movePages(const std::vector<TabContent>& contents, const TabContent& before);

    TabSidebar* sidebar() const
    {
        return m_sidebar.get();
    }
    PageContainerSizer* pages() const
    {
        return m_pages;
    }
    wxWindow* placeholder() const
    {
        return m_placeholder.get();
    }

    Signal<TabContent> pageShown;
    /// Kept with the view; nothing here emits it.
    Signal<TabContent> pageHidden;

    bool Remove(wxSizer* sizer) override;
    bool Detach(wxSizer* sizer) override;
    bool Detach(wxWindow* window) override;
    using wxBoxSizer::Detach;
    using wxBoxSizer::Remove;
    void Clear(bool deleteWindows = false) override;
    void DeleteWindows() override;

private:
    wxSizerItem* findOrAddPage(const TabContent& content);
    TabSidebarItemModel* model() const;

    wxWeakRef<TabSidebar> m_sidebar;
    PageContainerSizer* m_pages = nullptr;
    wxWeakRef<Panel> m_placeholder;
};

class TabSidebarWidget : public TabSidebarView
{
public:
    explicit TabSidebarWidget(wxWindow* parent);
    ~TabSidebarWidget() override;

    TabSidebarItemModel& itemModel()
    {
        return m_model;
    }

private:
    TabSidebarItemModel m_model;
};

} // namespace orvo::gui::wx
