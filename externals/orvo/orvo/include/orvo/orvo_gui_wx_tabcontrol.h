#pragma once
// A tab bar above a page area: each tab owns a page (a window or a sizer), selecting a tab
// shows its page and hides the others, and the bar's close button closes pages. The control
// forwards the bar's groups and signals.

#include <wx/panel.h>

#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_tabbar.h"

namespace orvo::gui::wx {

class PageContainerSizer;

class TabControl : public wxPanel, public GuardedObject
{
public:
    enum Style
    {
        /// No new-group or manage entries, no reordering, no buttons.
        Compact = 2,
        Flat = 4,
    };

    explicit TabControl(wxWindow* parent, int style = 0);
    ~TabControl() override;

    void insertPage(const TabPage& page, int index, const TabContent& content);
    void addPage(wxWindow* window, const TabPage& page);
    void addPage(const TabPage& page, const TabContent& content);
    bool selectPage(const TabContent& content);
    bool selectWindow(wxWindow* window);
    void setSelection(int index);
    int getSelection() const;
    TabContent selectedPage() const;
    wxWindow* selectedWindow() const;
    int pageCount() const;
    TabContent pageAt(int index) const;
    wxWindow* pageWindowAt(int index) const;
    int indexOfPage(const TabContent& content) const;
    const TabPage& pageInfo(const TabContent& content) const;
    void setPageInfo(const TabContent& content, const TabPage& page);
    void setPageTitle(const TabContent& content, const String& title);
    void setPageTitle(wxWindow* window, const String& title);
    void setPageIcon(const TabContent& content, const Icon& icon);
    /// Removes the tab; the page stays (detached from the page area).
    void removePage(const TabContent& content);
    /// Removes the tab; a window is detached and kept, a sizer deleted.
    void removeAndDeletePage(const TabContent& content);
    /// Removes the tab, tells the owner, then destroys the page.
    void closePage(const TabContent& content);
    /// What the bar's close button does: asks the owner through closeRequested (or, without
    /// a connection there, closeWindowRequested), else closes a closable page.
    void requestClose(const TabContent& content);
    void clear();
    void movePages(const std::vector<TabContent>& list, const TabContent& before);
    void movePageToGroup(const Uuid& groupId, int index, const TabContent& content);
    void moveWindowToGroup(wxWindow* window, const Uuid& groupId);
    void fitSizeHints();

    Uuid addGroup(const String& name);
    bool addGroupWithId(const String& name, const Uuid& id);
    /// Removes the group; its tabs go back to "Ungrouped".
    void removeGroup(const Uuid& id);
    void removeGroupAndPages(const Uuid& id);
    void renameGroup(const Uuid& id, const String& name);
    void selectGroup(const Uuid& id);
    void selectGroupAt(int index);
    const TabBarGroup& findGroup(const Uuid& id) const;
    /// Empty for an identifier no group bears.
    String groupName(const Uuid& id) const;
    TabBarGroup* groupAt(int index) const;
    int groupCount() const;
    int groupIndex(const Uuid& id) const;
    Uuid currentGroupId() const;
    int currentGroupIndex() const;
    /// Null when the page is in no user group.
    const Uuid* groupIdOfPage(const TabContent& content) const;
    Uuid ungroupedGroupId() const;

    void setAllowReorder(bool allow);
    void setShowCloseButton(bool show);
    void setAllowNewGroup(bool allow);
    void setAllowManageGroups(bool allow);
    void hideScrollButtons();
    void hideGroupButton();
    void hideWindowListButton();
    void setPageTransformer(TabBarPageTransformer* transformer);
    void setFlatStyle(bool flat);

    TabBar* tabBar() const
    {
        return m_tabBar;
    }
    wxPanel* pageArea() const
    {
        return m_pageArea;
    }
    PageContainerSizer* pageSizer() const
    {
        return m_pageSizer;
    }
    int style() const
    {
        return m_style;
    }

    Signal<wxWindow*> selectedWindowChanged;
    Signal<wxWindow*> windowClosed;
    Signal<wxWindow*> windowMovedToGroup;
    Signal<wxWindow*> closeWindowRequested;
    Signal<TabContent> selectionChanged;
    Signal<TabContent> pageClosed;
    Signal<TabContent> pageMovedToGroup;
    Signal<TabContent> closeRequested;
    Signal<> newGroupRequested;
    Signal<> manageGroupsRequested;
    Signal<> groupsChanged;
    Signal<> pagesChanged;

private:
    void onBarSelection(const TabContent& content);
    void detachContent(const TabContent& content, bool deleteSizer);

    TabBar* m_tabBar = nullptr;
    wxPanel* m_pageArea = nullptr;
    PageContainerSizer* m_pageSizer = nullptr;
    int m_style = 0;
};

} // namespace orvo::gui::wx
