#pragma once
// The owner-drawn strip of tabs above a page area. Pages are kept in groups and only the tabs
// of the current group are shown; a group button switches groups, scroll buttons move through
// tabs that do not fit, a window-list button lists them and a close button asks to close the
// selected one. Tabs slide and fade with a short eased animation on the shared animation timer
// and can be reordered by dragging. The bar holds only the content and descriptor of each page
// and reports everything through signals.

#include <wx/bitmap.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_drageventhandler.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_tabpage.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_uuid.h"

namespace orvo::gui::wx {

class AnimTimer;
class MenuPopup;
struct TabBarGroup;

struct TabBarItem
{
    /// The content's window, or null for a sizer.
    wxWindow* window = nullptr;
    TabPage page;
    int x = 0;
    int width = 0;
    int startX = 0;
    int targetX = 0;
    int startWidth = 0;
    int targetWidth = 0;
    float xProgress = 1;
    float widthProgress = 1;
    bool hovered = false;
    float hoverFade = 0;
    bool dragging = false;
    bool pressed = false;
    TabBarGroup* group = nullptr;
    bool iconVisible = true;
    bool emphasised = false;
    int order = 0;
    void (*action)(void* context) = nullptr;
    void* actionContext = nullptr;
};

struct TabBarGroup
{
    String name;
    Uuid id;
    std::vector<TabBarItem*> pages;
    std::vector<TabBarItem*> scratch;
    TabBarItem* lastSelected = nullptr;
    int firstVisible = 0;
};

class TabBarPageTransformer
{
public:
    virtual ~TabBarPageTransformer() = default;
    virtual void transformTitle(const TabContent& content, String& title) = 0;
    virtual void pageToolTip(const TabContent& content, String& text) = 0;
};

/// One entry of the bar's window-list or group menu.
struct TabBarMenuEntry
{
    String label;
    wxBitmap bitmap;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    std::function<void()> action;
    std::vector<TabBarMenuEntry> submenu;
};

/// Fills menu with entries. A chosen item stores its action in chosen instead of running it:
/// the bar runs it once the popup has closed, as an action may change or remove the bar.
void FillTabBarMenu(MenuPopup& menu, const std::vector<TabBarMenuEntry>& entries, std::function<void()>& chosen);

class TabBar : public Panel, public IDragHandler
{
public:
    enum Part
    {
        PartNone = 0,
        PartWindowList = 1,
        PartClose = 2,
        PartGroup = 3,
        PartScrollLeft = 4,
        PartScrollRight = 5,
    };
    struct Hit
    {
        int index = -1;
        int part = PartNone;
    };

    explicit TabBar(wxWindow* parent);
    ~TabBar() override;

    // Pages
    void addPage(const TabPage& page, int index, const TabContent& content);
    void addPage(wxWindow* window, const TabPage& page);
    void removePage(const TabContent& content);
    bool selectPage(const TabContent& content);
    void setSelection(int index);
    int getSelection() const;
    TabContent selectedPage() const;
    wxWindow* selectedWindow() const;
    int pageCount() const;
    TabContent pageAt(int index) const;
    int indexOfPage(const TabContent& content) const;
    const TabPage& pageInfo(const TabContent& content) const;
    void setPageInfo(const TabPage& page, const TabContent& content);
    void setPageTitle(const String& title, const TabContent& content);
    void setPageIcon(const Icon& icon, const TabContent& content);
    void ensureVisible(const TabContent& content);
    void clear();
    void setPageTransformer(TabBarPageTransformer* transformer);
    void setFlatStyle(bool flat);
    bool flatStyle() const
    {
        return m_flatStyle;
    }

    void setAllowReorder(bool allow)
    {
        m_allowReorder = allow;
    }
    void setShowCloseButton(bool show);
    void setAllowNewGroup(bool allow)
    {
        m_allowNewGroup = allow;
    }
    void setAllowManageGroups(bool allow)
    {
        m_allowManageGroups = allow;
    }
    void hideScrollButtons();
    void hideGroupButton();
    void hideWindowListButton();
    void setSizeToContent(bool on);

    // Groups
    Uuid addGroup(const String& name);
    bool addGroupWithId(const String& name, const Uuid& id);
    void renameGroup(const Uuid& id, const String& name);
    void removeGroup(const Uuid& id);
    void removeGroupAndPages(const Uuid& id);
    int groupCount() const;
    TabBarGroup* groupAt(int index) const;
    TabBarGroup* findGroup(const Uuid& id) const;
    int groupIndex(const Uuid& id) const;
    TabBarGroup* groupOfPage(const TabContent& content) const;
    Uuid currentGroupId() const;
    TabBarGroup* currentGroup() const
    {
        return m_currentGroup;
    }
    void selectGroup(const Uuid& id);
    void selectGroupAt(int index);
    void movePageToGroup(const Uuid& groupId, int index, const TabContent& content);
    void movePages(const std::vector<TabContent>& list, const TabContent& before);
    const Uuid& ungroupedId() const
    {
        return m_ungrouped.id;
    }
    const Uuid& newGroupId() const
    {
        return m_newGroupEntry.id;
    }

    // Menus and the close button
    void showWindowList();
    void showGroupMenu();
    void closeSelectedPage();
    std::vector<TabBarMenuEntry> windowListEntries();
    std::vector<TabBarMenuEntry> groupMenuEntries();

    // Geometry, for the owner and for tests
    Hit hitTest(const wxPoint& point) const;
    wxRect itemRect(const TabBarItem& item) const;
    /// The rectangle of tab i of the current group.
    wxRect tabRect(int index) const;
    int tabAreaLeft() const;
    int tabAreaRight() const;
    int naturalWidth(const TabBarItem& item) const;
    int firstVisible() const;
    int maxFirstVisible() const
    {
        return m_maxFirstVisible;
    }
    const TabBarItem& button(int part) const;
    bool animating() const
    {
        return m_hoverAnimating || m_layoutAnimating || m_scrollDirection != 0;
    }
    bool connectedToTimer() const;
    const String& toolTipText() const
    {
        return m_toolTipText;
    }
    /// All tabs in the bar's overall order.
    const std::vector<std::unique_ptr<TabBarItem>>& items() const
    {
        return m_allPages;
    }
    /// Paints the bar into a device context (the window's own painting goes through here).
    void paint(wxDC& dc);
    /// One frame of the animation, dt in milliseconds.
    void animate(double elapsedMs);

    Signal<wxWindow*> selectedWindowChanged;
    Signal<wxWindow*> windowRemoved;
    Signal<wxWindow*> windowAdded;
    Signal<wxWindow*> closeWindowRequested;
    Signal<TabContent> selectionChanged;
    Signal<TabContent> pageMovedToGroup;
    Signal<TabContent> pageRemoved;
    Signal<TabContent> pageAdded;
    Signal<TabContent> closeRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> pagesMoved;

    void onEraseBackground(wxEraseEvent& event) override;
    void onPaint(wxPaintEvent& event) override;

    void onDragEnter(DragInfo& info) override;
    void onDragMove(DragInfo& info) override;
    bool onDrop(bool cancelled, DragInfo& info) override;
    void onDragLeave(bool cancelled, DragInfo& info) override;
    bool isImmediate(DragInfo& info) override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    TabBarItem* find(const TabContent& content) const;
    TabBarGroup* groupHolding(const TabBarItem* item) const;
    void measure();
    void measureButtons();
    void layoutButtons();
    void layoutTabs(bool animate);
    void computeScrollRange();
    void scroll(int step);
    void renumber();
    void makeCurrent(TabBarGroup* group);
    void updateTimer();
    void onTick();
    void updateHover(const Hit& hit);
    void onSize(wxSizeEvent& event);
    void onPress(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void stopHeldScroll();
    String displayedTitle(const TabBarItem& item) const;
    std::vector<TabBarItem*> shownButtons() const;
    TabBarItem* buttonOf(int part);
    void paintClassic(wxDC& dc);
    void paintFlat(wxDC& dc);
    void paintItem(wxDC& dc, const TabBarItem& item, bool selected, const wxRect& clip);
    void paintShadow(wxDC& dc, const TabBarItem& item);
    void buildShadows(int height);
    void showMenu(const std::vector<TabBarMenuEntry>& entries, const String& title, int x);
    static void windowListAction(void* context);
    static void closeAction(void* context);
    static void groupAction(void* context);

    std::vector<std::unique_ptr<TabBarItem>> m_allPages;
    RefCountedGuardedPtr<AnimTimer> m_animTimer;
    int m_maxTabWidth = 190;
    int m_minTabWidth = 10;
    TabBarItem* m_selected = nullptr;
    int m_dragOriginX = 0;
    bool m_flatStyle = false;
    bool m_hoverAnimating = false;
    bool m_layoutAnimating = false;
    std::chrono::steady_clock::time_point m_lastTick;
    TabBarItem m_scrollLeftButton;
    TabBarItem m_scrollRightButton;
    TabBarItem m_windowListButton;
    TabBarItem m_closeButton;
    int m_pressedPart = PartNone;
    TabBarPageTransformer* m_pageTransformer = nullptr;
    wxBitmap m_shadowLeft;
    wxBitmap m_shadowRight;
    int m_shadowHeight = -1;
    int m_margin = 2;
    int m_maxFirstVisible = 0;
    int m_scrollDirection = 0;
    double m_scrollHeldMs = 0;
    bool m_allowReorder = true;
    bool m_showCloseButton = true;
    bool m_allowNewGroup = true;
    bool m_allowManageGroups = true;
    bool m_showGroupButton = true;
    bool m_showScrollButtons = true;
    bool m_showWindowListButton = true;
    bool m_sizeToContent = true;
    bool m_pressedOnTab = false;
    TabBarItem m_groupButton;
    TabBarGroup m_ungrouped;
    TabBarGroup m_newGroupEntry;
    std::vector<std::unique_ptr<TabBarGroup>> m_groups;
    TabBarGroup* m_currentGroup = nullptr;
    String m_toolTipText;
    int m_minHeight = 0;
};

} // namespace orvo::gui::wx
