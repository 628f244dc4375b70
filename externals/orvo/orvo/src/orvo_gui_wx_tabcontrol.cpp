#include "orvo/orvo_gui_wx_tabcontrol.h"

#include <wx/weakref.h>

#include "orvo/orvo_gui_wx_pagecontainer.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
void reparentSizerWindows(wxSizer* sizer, wxWindow* area)
{
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (wxWindow* w = item->GetWindow())
        {
            if (!IsDescendantOf(w, area))
                w->Reparent(area);
        }
        else if (wxSizer* inner = item->GetSizer())
            reparentSizerWindows(inner, area);
    }
}
} // namespace

TabControl::TabControl(wxWindow* parent, int style) : m_style(style)
{
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, L"panel");
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    m_tabBar = new TabBar(this);
    m_pageArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, L"panel");
    m_pageArea->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    m_pageSizer = new PageContainerSizer;
    if (style & Compact)
    {
        m_tabBar->setAllowNewGroup(false);
        m_tabBar->setAllowManageGroups(false);
        m_tabBar->setAllowReorder(false);
        m_tabBar->setShowCloseButton(false);
        m_tabBar->hideGroupButton();
        m_tabBar->hideScrollButtons();
        m_tabBar->hideWindowListButton();
    }
    auto* areaSizer = new wxBoxSizer(wxVERTICAL);
    areaSizer->Add(m_pageSizer, 1, wxEXPAND);
    m_pageArea->SetSizer(areaSizer);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabBar, 0, wxEXPAND);
    sizer->Add(m_pageArea, 1, wxEXPAND);
    SetSizer(sizer);
    if (style & Flat)
        setFlatStyle(true);

    m_tabBar->selectionChanged.connect(this, &TabControl::onBarSelection);
    m_tabBar->pageMovedToGroup.connect([this](TabContent& c) {
        pageMovedToGroup.emit(c);
        windowMovedToGroup.emit(c.window());
    });
    m_tabBar->closeRequested.connect(this, &TabControl::requestClose);
    m_tabBar->newGroupRequested.connect([this] { newGroupRequested.emit(); });
    m_tabBar->manageGroupsRequested.connect([this] { manageGroupsRequested.emit(); });
    m_tabBar->pagesMoved.connect([this] { pagesChanged.emit(); });
}

TabControl::~TabControl() = default;

void TabControl::onBarSelection(const TabContent& content)
{
    if (wxWindow* w = content.window())
        m_pageSizer->setCurrentWindow(w);
    else if (wxSizer* s = content.sizer())
        m_pageSizer->setCurrentSizer(s);
    else
        m_pageSizer->setCurrent(nullptr);
    selectionChanged.emit(content);
    selectedWindowChanged.emit(content.window());
}

void TabControl::requestClose(const TabContent& content)
{
    if (closeRequested.impl()->nodeCount() > 0)
        closeRequested.emit(content);
    else if (closeWindowRequested.impl()->nodeCount() > 0)
        closeWindowRequested.emit(content.window());
    else if (m_tabBar->pageInfo(content).closable)
        closePage(content);
}

void TabControl::insertPage(const TabPage& page, int index, const TabContent& content)
{
    if (content.isEmpty())
        return;
    if (wxWindow* w = content.window())
    {
        if (w->GetParent() != m_pageArea)
            w->Reparent(m_pageArea);
        m_pageSizer->addWindow(w);
    }
    else if (wxSizer* s = content.sizer())
    {
        reparentSizerWindows(s, m_pageArea);
        m_pageSizer->addSizer(s);
    }
    const bool nothingSelected = m_tabBar->selectedPage().isEmpty();
    m_tabBar->addPage(page, index, content);
    if (nothingSelected)
        m_tabBar->selectPage(content);
    Layout();
}

void TabControl::addPage(wxWindow* window, const TabPage& page)
{
    insertPage(page, m_tabBar->pageCount(), TabContent(window));
}

void TabControl::addPage(const TabPage& page, const TabContent& content)
{
    insertPage(page, -1, content);
}

bool TabControl::selectPage(const TabContent& content)
{
    const bool found = m_tabBar->selectPage(content);
    Layout();
    return found;
}

bool TabControl::selectWindow(wxWindow* window)
{
    return selectPage(TabContent(window));
}

void TabControl::setSelection(int index)
{
    m_tabBar->setSelection(index);
    Layout();
}

int TabControl::getSelection() const
{
    return m_tabBar->getSelection();
}

TabContent TabControl::selectedPage() const
{
    return m_tabBar->selectedPage();
}

wxWindow* TabControl::selectedWindow() const
{
    return m_tabBar->selectedWindow();
}

int TabControl::pageCount() const
{
    return m_tabBar->pageCount();
}

TabContent TabControl::pageAt(int index) const
{
    return m_tabBar->pageAt(index);
}

wxWindow* TabControl::pageWindowAt(int index) const
{
    return m_tabBar->pageAt(index).window();
}

int TabControl::indexOfPage(const TabContent& content) const
{
    return m_tabBar->indexOfPage(content);
}

const TabPage& TabControl::pageInfo(const TabContent& content) const
{
    return m_tabBar->pageInfo(content);
}

void TabControl::setPageInfo(const TabContent& content, const TabPage& page)
{
    m_tabBar->setPageInfo(page, content);
    pagesChanged.emit();
    Refresh();
}

void TabControl::setPageTitle(const TabContent& content, const String& title)
{
    m_tabBar->setPageTitle(title, content);
    pagesChanged.emit();
    Refresh();
}

void TabControl::setPageIcon(const TabContent& content, const Icon& icon)
{
    m_tabBar->setPageIcon(icon, content);
    pagesChanged.emit();
    Refresh();
}

void TabControl::setPageTitle(wxWindow* window, const String& title)
{
    setPageTitle(TabContent(window), title);
}

void TabControl::detachContent(const TabContent& content, bool deleteSizer)
{
    if (wxWindow* w = content.window())
        m_pageSizer->Detach(w);
    else if (wxSizer* s = content.sizer())
    {
        if (deleteSizer)
            m_pageSizer->Remove(s);
        else
            m_pageSizer->Detach(s);
    }
}

void TabControl::removePage(const TabContent& content)
{
    m_tabBar->removePage(content);
    detachContent(content, false);
    Layout();
}

void TabControl::removeAndDeletePage(const TabContent& content)
{
    m_tabBar->removePage(content);
    detachContent(content, true);
    Layout();
}

void TabControl::closePage(const TabContent& content)
{
    wxWeakRef<wxWindow> window = content.window();
    GuardedPtr<TabControl> self(this);
    m_tabBar->removePage(content);
    pageClosed.emit(content);
    windowClosed.emit(content.window());
    if (!self.get())
        return;
    if (content.isWindow)
    {
        if (wxWindow* w = window.get())
        {
            m_pageSizer->Detach(w);
            w->Destroy();
        }
    }
    else if (content.sizer())
        m_pageSizer->Remove(content.sizer());
    Layout();
}

void TabControl::clear()
{
    m_tabBar->clear();
    m_pageSizer->Clear(true);
    Layout();
}

void TabControl::movePages(const std::vector<TabContent>& list, const TabContent& before)
{
    m_tabBar->movePages(list, before);
}

void TabControl::movePageToGroup(const Uuid& groupId, int index, const TabContent& content)
{
    m_tabBar->movePageToGroup(groupId, index, content);
}

void TabControl::moveWindowToGroup(wxWindow* window, const Uuid& groupId)
{
    m_tabBar->movePageToGroup(groupId, -1, TabContent(window));
}

void TabControl::fitSizeHints()
{
    if (wxSizer* s = m_pageArea->GetSizer())
        s->SetSizeHints(m_pageArea);
    if (wxSizer* s = GetSizer())
        s->SetSizeHints(this);
}

Uuid TabControl::addGroup(const String& name)
{
    const Uuid id = m_tabBar->addGroup(name);
    groupsChanged.emit();
    return id;
}

bool TabControl::addGroupWithId(const String& name, const Uuid& id)
{
    if (!m_tabBar->addGroupWithId(name, id))
        return false;
    groupsChanged.emit();
    return true;
}

void TabControl::removeGroup(const Uuid& id)
{
    m_tabBar->removeGroup(id);
    groupsChanged.emit();
}

void TabControl::removeGroupAndPages(const Uuid& id)
{
    m_tabBar->removeGroupAndPages(id);
    groupsChanged.emit();
}

void TabControl::renameGroup(const Uuid& id, const String& name)
{
    m_tabBar->renameGroup(id, name);
    groupsChanged.emit();
}

void TabControl::selectGroup(const Uuid& id)
{
    m_tabBar->selectGroup(id);
}

void TabControl::selectGroupAt(int index)
{
    m_tabBar->selectGroupAt(index);
}

const TabBarGroup& TabControl::findGroup(const Uuid& id) const
{
    static const TabBarGroup empty;
    const TabBarGroup* group = m_tabBar->findGroup(id);
    return group ? *group : empty;
}

String TabControl::groupName(const Uuid& id) const
{
    const TabBarGroup* group = m_tabBar->findGroup(id);
    return group ? group->name : String();
}

TabBarGroup* TabControl::groupAt(int index) const
{
    return m_tabBar->groupAt(index);
}

int TabControl::groupCount() const
{
    return m_tabBar->groupCount();
}

int TabControl::groupIndex(const Uuid& id) const
{
    return m_tabBar->groupIndex(id);
}

Uuid TabControl::currentGroupId() const
{
    return m_tabBar->currentGroupId();
}

int TabControl::currentGroupIndex() const
{
    return m_tabBar->groupIndex(m_tabBar->currentGroupId());
}

const Uuid* TabControl::groupIdOfPage(const TabContent& content) const
{
    const TabBarGroup* group = m_tabBar->groupOfPage(content);
    return group ? &group->id : nullptr;
}

Uuid TabControl::ungroupedGroupId() const
{
    return m_tabBar->ungroupedId();
}

void TabControl::setAllowReorder(bool allow)
{
    m_tabBar->setAllowReorder(allow);
}

void TabControl::setShowCloseButton(bool show)
{
    m_tabBar->setShowCloseButton(show);
}

void TabControl::setAllowNewGroup(bool allow)
{
    m_tabBar->setAllowNewGroup(allow);
}

void TabControl::setAllowManageGroups(bool allow)
{
    m_tabBar->setAllowManageGroups(allow);
}

void TabControl::hideScrollButtons()
{
    m_tabBar->hideScrollButtons();
}

void TabControl::hideGroupButton()
{
    m_tabBar->hideGroupButton();
}

void TabControl::hideWindowListButton()
{
    m_tabBar->hideWindowListButton();
}

void TabControl::setPageTransformer(TabBarPageTransformer* transformer)
{
    m_tabBar->setPageTransformer(transformer);
}

void TabControl::setFlatStyle(bool flat)
{
    m_tabBar->setFlatStyle(flat);
    if (wxSizerItem* item = m_pageArea->GetSizer()->GetItem(m_pageSizer))
    {
        item->SetBorder(flat ? 1 : 0);
        item->SetFlag(flat ? (wxEXPAND | wxALL) : wxEXPAND);
    }
    Layout();
}

} // namespace orvo::gui::wx
