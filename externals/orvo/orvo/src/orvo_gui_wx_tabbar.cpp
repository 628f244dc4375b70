#include "orvo/orvo_gui_wx_tabbar.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_bitmapsurface.h"
#include "orvo/orvo_gui_wx_dropshadow.h"
#include "orvo/orvo_gui_wx_menupopup.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

/// The ungrouped pages first, then every group in order.
template <class Groups>
std::vector<TabBarGroup*> withUngrouped(TabBarGroup& ungrouped, const Groups& groups)
{
    std::vector<TabBarGroup*> all{&ungrouped};
    for (const auto& g : groups)
        all.push_back(g.get());
    return all;
}

TabBarMenuEntry menuSeparator()
{
    TabBarMenuEntry separator;
    separator.separator = true;
    return separator;
}
const char* const kScrollLeftPath = "M 10,12 10,4 6,8 Z";
const char* const kScrollRightPath = "M 6,12 10,8 6,4 Z";
const char* const kListPath = "m 4,6 4,4 4,-4 z";
const char* const kClosePath =
    "M 4.7089844,3.2949219 3.2929688,4.7050781 6.5878906,8 3.2929688,11.291016 4.7089844,12.707031 8,9.4121094 "
    "11.294922,12.707031 12.705078,11.291016 9.4140625,8 12.705078,4.7050781 11.294922,3.2949219 8,6.5859375 Z";
constexpr double kSlideMs = 200.0;
constexpr double kHoldRepeatMs = 400.0;

wxColour grey(int v)
{
    return wxColour(v, v, v);
}

wxColour contrastText(const wxColour& c)
{
    const double luminance = 0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue();
    return 255 - luminance < 128 ? *wxBLACK : *wxWHITE;
}

int ease(int start, int target, float progress)
{
    if (progress >= 1)
        return target;
    const double pi = 3.14159265358979323846;
    return static_cast<int>(target + (start - target) * (1 + std::cos(pi / 2 * progress + pi / 2)));
}

int clampWidth(double width, int minimum, int maximum)
{
    if (minimum >= maximum)
        return static_cast<int>(std::max(width, double(minimum)));
    return static_cast<int>(std::clamp(width, double(minimum), double(maximum)));
}

template <class T>
bool eraseFrom(std::vector<T*>& list, const T* value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

wxBitmap menuBitmap(const wxBitmap& icon, bool selected)
{
    const int w = (icon.IsOk() ? icon.GetWidth() : 16) + 4;
    const int h = (icon.IsOk() ? icon.GetHeight() : 16) + 4;
    wxBitmap square(w, h, 32);
    square.UseAlpha();
    {
        PixelLease lease(square);
        BitmapSurface surface;
        if (surface.attach(lease, 0, 0, w, h))
        {
            surface.clear(ColourRgba{0, 0, 0, 0});
            if (selected)
            {
                surface.fillRect(0, 0, w, h, ColourRgba{25, 47, 84, 127});
                surface.outlineRect(0, 0, w - 1, h - 1, ColourRgba{51, 94, 168, 255});
            }
            surface.release();
        }
    }
    if (icon.IsOk())
    {
        wxMemoryDC dc(square);
        dc.DrawBitmap(icon, 2, 2, true);
    }
    return square;
}
} // namespace

TabBar::TabBar(wxWindow* parent) : Panel(parent, 0)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_maxTabWidth = 190;
    m_minTabWidth = 10;
    m_lastTick = std::chrono::steady_clock::now();
    const wxColour iconColour = GetSystemColour(wxSYS_COLOUR_BTNTEXT);
    m_scrollLeftButton.page = TabPage(IconFromSvgPath(kScrollLeftPath, iconColour));
    m_scrollRightButton.page = TabPage(IconFromSvgPath(kScrollRightPath, iconColour));
    m_windowListButton.page = TabPage(IconFromSvgPath(kListPath, iconColour));
    m_closeButton.page = TabPage(IconFromSvgPath(kClosePath, iconColour));
    m_groupButton.page = TabPage(translate(L"Group"));
    m_groupButton.page.icon = IconFromSvgPath(kListPath, iconColour);
    m_groupButton.page.iconOnRight = true;
    m_groupButton.emphasised = true;
    m_ungrouped.name = translate(L"Ungrouped");
    m_newGroupEntry.name = translate(L"New Group...");
    m_newGroupEntry.id = Uuid(Uuid::Generate);
    measure();
    m_windowListButton.action = &TabBar::windowListAction;
    m_closeButton.action = &TabBar::closeAction;
    m_groupButton.action = &TabBar::groupAction;
    for (TabBarItem* b : {&m_windowListButton, &m_closeButton, &m_groupButton})
        b->actionContext = this;
    measureButtons();
    m_groupButton.x = m_margin;
    m_groupButton.width = ScaleByDpi(this, 100);
    m_ungrouped.id = Uuid::fromString("00000000-0000-0000-0000-000000000001");
    m_currentGroup = &m_ungrouped;
    m_maxTabWidth = ScaleByDpi(this, m_maxTabWidth);
    m_minTabWidth = ScaleByDpi(this, m_minTabWidth);

    Bind(wxEVT_SIZE, &TabBar::onSize, this);
    Bind(wxEVT_LEFT_DOWN, &TabBar::onPress, this);
    Bind(wxEVT_LEFT_DCLICK, &TabBar::onPress, this);
    Bind(wxEVT_RIGHT_DOWN, &TabBar::onPress, this);
    Bind(wxEVT_MOTION, &TabBar::onMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &TabBar::onLeave, this);
}

TabBar::~TabBar()
{
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.disconnect(this);
}

// ---- pages ---------------------------------------------------------------------------------

TabBarItem* TabBar::find(const TabContent& content) const
{
    if (content.isEmpty())
        return nullptr;
    for (const auto& item : m_allPages)
        if (item->page.content == content)
            return item.get();
    return nullptr;
}

TabBarGroup* TabBar::groupHolding(const TabBarItem* item) const
{
    return item->group ? item->group : const_cast<TabBarGroup*>(&m_ungrouped);
}

void TabBar::addPage(const TabPage& page, int index, const TabContent& content)
{
    auto owned = std::make_unique<TabBarItem>();
    TabBarItem* item = owned.get();
    item->page = page;
    item->page.content = content;
    item->window = content.window();
    TabBarGroup* group = m_currentGroup;
    item->group = group == &m_ungrouped ? nullptr : group;
    auto& list = group->pages;
    const int at = index >= 0 && index <= static_cast<int>(list.size()) ? index : static_cast<int>(list.size());
    item->x = at > 0 ? list[size_t(at - 1)]->x + list[size_t(at - 1)]->width : tabAreaLeft();
    item->startX = item->targetX = item->x;
    item->width = item->startWidth = item->targetWidth = m_minTabWidth;
    list.insert(list.begin() + at, item);
    m_allPages.push_back(std::move(owned));
    renumber();
    pageAdded.emit(item->page.content);
    windowAdded.emit(content.window());
    layoutTabs(true);
}

void TabBar::addPage(wxWindow* window, const TabPage& page)
{
    addPage(page, -1, TabContent(window));
}

void TabBar::removePage(const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    int oldIndex = -1;
    if (m_selected)
    {
        const auto& list = m_currentGroup->pages;
        auto it = std::find(list.begin(), list.end(), m_selected);
        if (it != list.end())
            oldIndex = static_cast<int>(it - list.begin());
    }
    const TabContent key = item->page.content;
    wxWindow* window = item->window;
    for (auto& group : m_groups)
    {
        eraseFrom(group->pages, item);
        if (group->lastSelected == item)
            group->lastSelected = nullptr;
    }
    eraseFrom(m_ungrouped.pages, item);
    if (m_ungrouped.lastSelected == item)
        m_ungrouped.lastSelected = nullptr;
    if (m_selected == item)
        m_selected = nullptr;
    auto it = std::find_if(m_allPages.begin(), m_allPages.end(), [item](const auto& p) { return p.get() == item; });
    m_allPages.erase(it);
    renumber();
    setSelection(oldIndex);
    pageRemoved.emit(key);
    windowRemoved.emit(window);
    layoutTabs(true);
}

bool TabBar::selectPage(const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return false;
    TabBarGroup* group = groupHolding(item);
    if (group != m_currentGroup)
    {
        group->lastSelected = item;
        makeCurrent(group);
    }
    const auto& list = m_currentGroup->pages;
    setSelection(static_cast<int>(std::find(list.begin(), list.end(), item) - list.begin()));
    return true;
}

void TabBar::setSelection(int index)
{
    auto& list = m_currentGroup->pages;
    if (list.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    TabBarItem* tab = list[size_t(index)];
    tab->hoverFade = 0;
    m_currentGroup->lastSelected = tab;
    if (tab == m_selected)
        return;
    m_selected = tab;
    ensureVisible(tab->page.content);
    selectionChanged.emit(tab->page.content);
    selectedWindowChanged.emit(tab->window);
    Refresh(false);
}

int TabBar::getSelection() const
{
    const auto& list = m_currentGroup->pages;
    auto it = std::find(list.begin(), list.end(), m_selected);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TabContent TabBar::selectedPage() const
{
    return m_selected ? m_selected->page.content : TabContent();
}

wxWindow* TabBar::selectedWindow() const
{
    return m_selected ? m_selected->window : nullptr;
}

int TabBar::pageCount() const
{
    return static_cast<int>(m_allPages.size());
}

TabContent TabBar::pageAt(int index) const
{
    if (index < 0 || index >= pageCount())
        return TabContent();
    return m_allPages[size_t(index)]->page.content;
}

int TabBar::indexOfPage(const TabContent& content) const
{
    const TabBarItem* item = find(content);
    const auto& list = m_currentGroup->pages;
    auto it = std::find(list.begin(), list.end(), item);
    return item && it != list.end() ? static_cast<int>(it - list.begin()) : -1;
}

const TabPage& TabBar::pageInfo(const TabContent& content) const
{
    static const TabPage empty;
    const TabBarItem* item = find(content);
    return item ? item->page : empty;
}

void TabBar::setPageInfo(const TabPage& page, const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    item->page = page;
    item->page.content = content;
    layoutTabs(false);
    Refresh(false);
}

void TabBar::setPageTitle(const String& title, const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    item->page.title = title;
    layoutTabs(false);
    Refresh(false);
}

void TabBar::setPageIcon(const Icon& icon, const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    item->page.icon = icon;
    layoutTabs(false);
    Refresh(false);
}

void TabBar::ensureVisible(const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    TabBarGroup* group = groupHolding(item);
    if (group != m_currentGroup)
        makeCurrent(group);
    const auto& list = m_currentGroup->pages;
    const int index = static_cast<int>(std::find(list.begin(), list.end(), item) - list.begin());
    const int left = tabAreaLeft();
    const int right = tabAreaRight();
    if (item->targetX < left)
        m_currentGroup->firstVisible = index;
    else if (item->targetX + item->targetWidth > right)
    {
        int sum = item->targetWidth;
        int first = 0;
        for (int j = index - 1; j >= 0; --j)
        {
            sum += list[size_t(j)]->targetWidth;
            if (sum > right - left)
            {
                first = j + 1;
                break;
            }
        }
        m_currentGroup->firstVisible = first;
    }
    layoutTabs(true);
}

void TabBar::clear()
{
    m_selected = nullptr;
    m_groups.clear();
    m_ungrouped.pages.clear();
    m_ungrouped.lastSelected = nullptr;
    m_ungrouped.firstVisible = 0;
    m_allPages.clear();
    m_currentGroup = &m_ungrouped;
    m_groupButton.page.title = m_ungrouped.name;
    layoutTabs(false);
    Refresh(false);
}

void TabBar::setPageTransformer(TabBarPageTransformer* transformer)
{
    m_pageTransformer = transformer;
    Refresh(false);
}

void TabBar::setFlatStyle(bool flat)
{
    m_flatStyle = flat;
    measure();
    measureButtons();
    layoutButtons();
    Refresh(false);
}

void TabBar::setShowCloseButton(bool show)
{
    m_showCloseButton = show;
    measureButtons();
    layoutButtons();
}

void TabBar::hideScrollButtons()
{
    m_showScrollButtons = false;
    measureButtons();
    layoutButtons();
}

void TabBar::hideGroupButton()
{
    m_showGroupButton = false;
    measureButtons();
    layoutButtons();
}

void TabBar::hideWindowListButton()
{
    m_showWindowListButton = false;
    measureButtons();
    layoutButtons();
}

void TabBar::setSizeToContent(bool on)
{
    m_sizeToContent = on;
    layoutTabs(false);
}

// ---- groups --------------------------------------------------------------------------------

Uuid TabBar::addGroup(const String& name)
{
    auto group = std::make_unique<TabBarGroup>();
    group->name = name;
    group->id = Uuid(Uuid::Generate);
    const Uuid id = group->id;
    m_groups.push_back(std::move(group));
    return id;
}

bool TabBar::addGroupWithId(const String& name, const Uuid& id)
{
    if (findGroup(id) || id == m_newGroupEntry.id)
        return false;
    auto group = std::make_unique<TabBarGroup>();
    group->name = name;
    group->id = id;
    m_groups.push_back(std::move(group));
    return true;
}

void TabBar::renameGroup(const Uuid& id, const String& name)
{
    TabBarGroup* group = findGroup(id);
    if (!group)
        return;
    group->name = name;
    if (group == m_currentGroup)
        m_groupButton.page.title = name;
    Refresh(false);
}

void TabBar::removeGroup(const Uuid& id)
{
    auto it = std::find_if(m_groups.begin(), m_groups.end(), [&id](const auto& g) { return g->id == id; });
    if (it == m_groups.end())
        return;
    TabBarGroup* group = it->get();
    const int index = static_cast<int>(it - m_groups.begin()) + 1;
    const bool wasCurrent = group == m_currentGroup;
    for (TabBarItem* tab : group->pages)
    {
        tab->group = nullptr;
        m_ungrouped.pages.push_back(tab);
    }
    m_groups.erase(it);
    renumber();
    if (wasCurrent)
        selectGroupAt(index);
    layoutTabs(true);
    Refresh(false);
}

void TabBar::removeGroupAndPages(const Uuid& id)
{
    TabBarGroup* group = findGroup(id);
    if (!group || group == &m_ungrouped)
        return;
    std::vector<TabContent> contents;
    for (TabBarItem* tab : group->pages)
        contents.push_back(tab->page.content);
    removeGroup(id);
    for (const TabContent& c : contents)
        removePage(c);
}

int TabBar::groupCount() const
{
    return static_cast<int>(m_groups.size()) + 1;
}

TabBarGroup* TabBar::groupAt(int index) const
{
    if (index == 0)
        return const_cast<TabBarGroup*>(&m_ungrouped);
    if (index < 0 || index > static_cast<int>(m_groups.size()))
        return nullptr;
    return m_groups[size_t(index - 1)].get();
}

TabBarGroup* TabBar::findGroup(const Uuid& id) const
{
    if (id == m_ungrouped.id)
        return const_cast<TabBarGroup*>(&m_ungrouped);
    for (const auto& g : m_groups)
        if (g->id == id)
            return g.get();
    return nullptr;
}

int TabBar::groupIndex(const Uuid& id) const
{
    if (id == m_ungrouped.id)
        return 0;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i]->id == id)
            return static_cast<int>(i) + 1;
    return -1;
}

TabBarGroup* TabBar::groupOfPage(const TabContent& content) const
{
    const TabBarItem* item = find(content);
    return item ? item->group : nullptr;
}

Uuid TabBar::currentGroupId() const
{
    return m_currentGroup->id;
}

void TabBar::selectGroup(const Uuid& id)
{
    if (id == m_newGroupEntry.id)
    {
        newGroupRequested.emit();
        return;
    }
    if (TabBarGroup* group = findGroup(id))
        makeCurrent(group);
}

void TabBar::selectGroupAt(int index)
{
    if (index <= 0 || m_groups.empty())
        makeCurrent(&m_ungrouped);
    else if (index > static_cast<int>(m_groups.size()))
        makeCurrent(m_groups.back().get());
    else
        makeCurrent(m_groups[size_t(index - 1)].get());
}

void TabBar::makeCurrent(TabBarGroup* group)
{
    m_currentGroup = group;
    m_groupButton.page.title = group->name;
    auto& list = group->pages;
    TabBarItem* tab = group->lastSelected;
    if (!tab || std::find(list.begin(), list.end(), tab) == list.end())
        tab = list.empty() ? nullptr : list.front();
    layoutTabs(false);
    if (tab)
        setSelection(static_cast<int>(std::find(list.begin(), list.end(), tab) - list.begin()));
    Refresh(false);
}

void TabBar::movePageToGroup(const Uuid& groupId, int index, const TabContent& content)
{
    TabBarItem* item = find(content);
    if (!item)
        return;
    TabBarGroup* target = findGroup(groupId);
    if (!target)
        target = &m_ungrouped;
    TabBarGroup* old = groupHolding(item);
    if (old != target)
    {
        eraseFrom(old->pages, item);
        if (old->lastSelected == item)
            old->lastSelected = nullptr;
    }
    if (target != &m_ungrouped)
        eraseFrom(m_ungrouped.pages, item);
    auto& list = target->pages;
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
    item->group = target == &m_ungrouped ? nullptr : target;
    if (index >= 0 && index <= static_cast<int>(list.size()))
    {
        auto it = std::find(list.begin(), list.end(), item);
        list.erase(it);
        list.insert(list.begin() + std::min(index, static_cast<int>(list.size())), item);
    }
    renumber();
    layoutTabs(true);
    if (item == m_selected)
    {
        target->lastSelected = item;
        if (target != m_currentGroup)
            makeCurrent(target);
        ensureVisible(content);
    }
    pageMovedToGroup.emit(item->page.content);
}

void TabBar::movePages(const std::vector<TabContent>& list, const TabContent& before)
{
    TabBarItem* anchor = find(before);
    if (!anchor)
        return;
    TabBarGroup* anchorGroup = groupHolding(anchor);
    const auto& anchorList = anchorGroup->pages;
    const size_t at = size_t(std::find(anchorList.begin(), anchorList.end(), anchor) - anchorList.begin());
    std::vector<TabBarItem*> moving;
    for (const TabContent& c : list)
        if (TabBarItem* item = find(c); item && std::find(moving.begin(), moving.end(), item) == moving.end())
            moving.push_back(item);
    const std::vector<TabBarGroup*> all = withUngrouped(m_ungrouped, m_groups);
    for (TabBarGroup* g : all)
    {
        g->scratch = g->pages;
        for (TabBarItem*& slot : g->scratch)
            if (std::find(moving.begin(), moving.end(), slot) != moving.end())
                slot = nullptr;
    }
    anchorGroup->scratch.insert(anchorGroup->scratch.begin() + std::min(at, anchorGroup->scratch.size()),
                                moving.begin(), moving.end());
    for (TabBarGroup* g : all)
    {
        g->scratch.erase(std::remove(g->scratch.begin(), g->scratch.end(), nullptr), g->scratch.end());
        std::swap(g->scratch, g->pages);
        g->scratch.clear();
        for (TabBarItem* tab : g->pages)
            tab->group = g == &m_ungrouped ? nullptr : g;
        if (g->lastSelected && std::find(g->pages.begin(), g->pages.end(), g->lastSelected) == g->pages.end())
            g->lastSelected = nullptr;
    }
    renumber();
    if (m_selected && groupHolding(m_selected) != m_currentGroup)
    {
        groupHolding(m_selected)->lastSelected = m_selected;
        makeCurrent(groupHolding(m_selected));
    }
    layoutTabs(true);
    Refresh(false);
    Update();
    pagesMoved.emit();
}

void TabBar::renumber()
{
    int order = 0;
    for (TabBarItem* tab : m_ungrouped.pages)
        tab->order = order++;
    for (auto& g : m_groups)
        for (TabBarItem* tab : g->pages)
            tab->order = order++;
    std::stable_sort(m_allPages.begin(), m_allPages.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
}

// ---- menus and buttons ---------------------------------------------------------------------

void TabBar::windowListAction(void* context)
{
    static_cast<TabBar*>(context)->showWindowList();
}

void TabBar::closeAction(void* context)
{
    static_cast<TabBar*>(context)->closeSelectedPage();
}

void TabBar::groupAction(void* context)
{
    static_cast<TabBar*>(context)->showGroupMenu();
}

void TabBar::closeSelectedPage()
{
    if (!m_selected)
        return;
    if (closeRequested.impl()->nodeCount() > 0)
        closeRequested.emit(m_selected->page.content);
    else if (closeWindowRequested.impl()->nodeCount() > 0)
        closeWindowRequested.emit(m_selected->window);
}

std::vector<TabBarMenuEntry> TabBar::windowListEntries()
{
    std::vector<TabBarMenuEntry> entries;
    GuardedPtr<TabBar> self(this);
    auto selectAction = [self](const TabContent& content) {
        return [self, content] {
            if (TabBar* bar = self.get())
                bar->selectPage(content);
        };
    };
    for (TabBarItem* tab : m_currentGroup->pages)
    {
        TabBarMenuEntry e;
        e.label = tab->page.title;
        e.bitmap = menuBitmap(tab->page.icon.getBitmap(this), tab == m_selected);
        e.action = selectAction(tab->page.content);
        entries.push_back(std::move(e));
    }
    if (!m_groups.empty())
    {
        entries.push_back(menuSeparator());
        const std::vector<TabBarGroup*> all = withUngrouped(m_ungrouped, m_groups);
        for (TabBarGroup* g : all)
        {
            TabBarMenuEntry sub;
            sub.label = g->name;
            for (TabBarItem* tab : g->pages)
            {
                TabBarMenuEntry e;
                e.label = tab->page.title;
                e.bitmap = tab->page.icon.getBitmap(this);
                e.action = selectAction(tab->page.content);
                sub.submenu.push_back(std::move(e));
            }
            entries.push_back(std::move(sub));
        }
    }
    return entries;
}

std::vector<TabBarMenuEntry> TabBar::groupMenuEntries()
{
    std::vector<TabBarMenuEntry> entries;
    GuardedPtr<TabBar> self(this);
    auto selectGroupAction = [self](const Uuid& id) {
        return [self, id] {
            if (TabBar* bar = self.get())
                bar->selectGroup(id);
        };
    };
    if (m_allowNewGroup)
    {
        TabBarMenuEntry e;
        e.label = m_newGroupEntry.name;
        e.action = selectGroupAction(m_newGroupEntry.id);
        entries.push_back(std::move(e));
    }
    if (m_allowManageGroups)
    {
        TabBarMenuEntry e;
        e.label = translate(L"Manage...");
        e.action = [self] {
            if (TabBar* bar = self.get())
                bar->manageGroupsRequested.emit();
        };
        entries.push_back(std::move(e));
    }
    if (!entries.empty())
    {
        entries.push_back(menuSeparator());
    }
    const std::vector<TabBarGroup*> all = withUngrouped(m_ungrouped, m_groups);
    for (TabBarGroup* g : all)
    {
        TabBarMenuEntry e;
        e.label = g->name;
        e.checkable = true;
        e.checked = g == m_currentGroup;
        e.action = selectGroupAction(g->id);
        entries.push_back(std::move(e));
    }
    return entries;
}

void FillTabBarMenu(MenuPopup& menu, const std::vector<TabBarMenuEntry>& entries, std::function<void()>& chosen)
{
    for (const TabBarMenuEntry& e : entries)
    {
        if (e.separator)
        {
            menu.appendSeparator();
            continue;
        }
        if (!e.submenu.empty() || (!e.action && !e.checkable))
        {
            FillTabBarMenu(*menu.appendSubMenu(e.label, Icon()), e.submenu, chosen);
            continue;
        }
        MenuItem::Handler handler = [&chosen, action = e.action] { chosen = action; };
        if (e.checkable)
        {
            // GTK draws no bitmap on check items, and the kind is fixed when the item enters.
            auto* item = new MenuItem(&menu, wxID_ANY, e.label, String());
            item->SetCheckable(true);
            item->setHandler(std::move(handler));
            menu.Append(item);
            item->Check(e.checked);
        }
        else
            menu.append(e.label, e.bitmap.IsOk() ? Icon(e.bitmap) : Icon(), std::move(handler));
    }
}

void TabBar::showMenu(const std::vector<TabBarMenuEntry>& entries, const String& title, int x)
{
    std::function<void()> chosen;
    MenuPopup menu;
    FillTabBarMenu(menu, entries, chosen);
    menu.setTitle(title);
    PopupMenu(&menu, x, GetClientSize().y);
    if (chosen)
        chosen();
}

void TabBar::showWindowList()
{
    if (!m_showWindowListButton)
        return;
    showMenu(windowListEntries(), m_showGroupButton ? m_currentGroup->name : String(), m_windowListButton.x);
}

void TabBar::showGroupMenu()
{
    showMenu(groupMenuEntries(), String(), m_groupButton.x);
}

// ---- geometry ------------------------------------------------------------------------------

void TabBar::measure()
{
    m_margin = m_flatStyle ? 0 : 2;
    m_groupButton.x = m_margin;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    m_minHeight = m_margin + ScaleByDpi(this, 4) + std::max(16, dc.GetTextExtent(L"Ag").y + 2);
    SetMinSize(wxSize(-1, m_minHeight));
    InvalidateBestSize();
}

void TabBar::measureButtons()
{
    for (TabBarItem* b : {&m_windowListButton, &m_closeButton, &m_scrollLeftButton, &m_scrollRightButton})
        b->width = b->page.icon.getBitmapSize(this).x + ScaleByDpi(this, 4);
}

wxSize TabBar::DoGetBestClientSize() const
{
    return wxSize(ScaleByDpi(this, 200), m_minHeight);
}

void TabBar::layoutButtons()
{
    const int width = GetClientSize().x;
    int right = width - m_margin;
    if (m_showCloseButton)
    {
        m_closeButton.x = right - m_closeButton.width;
        right = m_closeButton.x;
    }
    if (m_showWindowListButton)
    {
        m_windowListButton.x = right - m_windowListButton.width;
        right = m_windowListButton.x;
    }
    {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        m_groupButton.width = dc.GetTextExtent(L"Ungrouped12345").x;
    }
    if (m_showScrollButtons)
    {
        m_scrollLeftButton.x = m_showGroupButton ? m_groupButton.x + m_groupButton.width : 0;
        m_scrollRightButton.x = right - m_scrollRightButton.width;
    }
    layoutTabs(false);
}

void TabBar::onSize(wxSizeEvent& event)
{
    event.Skip();
    layoutButtons();
    Refresh(false);
}

int TabBar::tabAreaLeft() const
{
    if (m_showScrollButtons)
        return m_scrollLeftButton.x + m_scrollLeftButton.width;
    if (m_showGroupButton)
        return m_groupButton.x + m_groupButton.width;
    return m_margin;
}

int TabBar::tabAreaRight() const
{
    if (m_showScrollButtons)
        return m_scrollRightButton.x;
    if (m_showWindowListButton)
        return m_windowListButton.x;
    return GetClientSize().x;
}

wxRect TabBar::itemRect(const TabBarItem& item) const
{
    const int height = GetClientSize().y;
    if (m_flatStyle)
        return wxRect(item.x, -1, item.width, height);
    return wxRect(item.x, 3, item.width - 1, height - 4);
}

wxRect TabBar::tabRect(int index) const
{
    const auto& list = m_currentGroup->pages;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return wxRect();
    return itemRect(*list[size_t(index)]);
}

String TabBar::displayedTitle(const TabBarItem& item) const
{
    String title = item.page.title;
    if (m_pageTransformer && &item != &m_groupButton)
        m_pageTransformer->transformTitle(item.page.content, title);
    return title;
}

int TabBar::naturalWidth(const TabBarItem& item) const
{
    wxScreenDC dc;
    dc.SetFont(GetFont());
    int width = dc.GetTextExtent(displayedTitle(item)).x;
    const wxBitmap icon = item.page.icon.getBitmap(this);
    if (icon.IsOk())
        width += icon.GetLogicalSize().x + 2;
    width += 2 * ScaleByDpi(this, 4) + 2 + (m_flatStyle ? 0 : 1);
    return clampWidth(width, m_minTabWidth, m_maxTabWidth);
}

int TabBar::firstVisible() const
{
    return m_currentGroup->firstVisible;
}

const TabBarItem& TabBar::button(int part) const
{
    return *const_cast<TabBar*>(this)->buttonOf(part);
}

TabBarItem* TabBar::buttonOf(int part)
{
    switch (part)
    {
    case PartWindowList:
        return &m_windowListButton;
    case PartClose:
        return &m_closeButton;
    case PartGroup:
        return &m_groupButton;
    case PartScrollLeft:
        return &m_scrollLeftButton;
    case PartScrollRight:
        return &m_scrollRightButton;
    default:
        return nullptr;
    }
}

std::vector<TabBarItem*> TabBar::shownButtons() const
{
    auto* self = const_cast<TabBar*>(this);
    std::vector<TabBarItem*> shown;
    if (m_showWindowListButton)
        shown.push_back(&self->m_windowListButton);
    if (m_showCloseButton)
        shown.push_back(&self->m_closeButton);
    if (m_showGroupButton)
        shown.push_back(&self->m_groupButton);
    if (m_showScrollButtons)
    {
        shown.push_back(&self->m_scrollLeftButton);
        shown.push_back(&self->m_scrollRightButton);
    }
    return shown;
}

void TabBar::computeScrollRange()
{
    const auto& list = m_currentGroup->pages;
    const int area = tabAreaRight() - tabAreaLeft();
    int sum = 0;
    m_maxFirstVisible = 0;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    {
        sum += naturalWidth(*list[size_t(i)]);
        if (sum > area)
        {
            m_maxFirstVisible = i + 1;
            break;
        }
    }
    m_currentGroup->firstVisible = std::clamp(m_currentGroup->firstVisible, 0, m_maxFirstVisible);
}

void TabBar::layoutTabs(bool animate)
{
    computeScrollRange();
    auto& list = m_currentGroup->pages;
    if (list.empty())
    {
        m_layoutAnimating = false;
        updateTimer();
        Refresh(false);
        return;
    }
    const int left = tabAreaLeft();
    const int right = tabAreaRight();
    const double uniform = clampWidth(double(right - left) / double(list.size()), m_minTabWidth, m_maxTabWidth);
    double e = left;
    if (m_sizeToContent)
        for (int i = 0; i < m_currentGroup->firstVisible && i < static_cast<int>(list.size()); ++i)
            e -= naturalWidth(*list[size_t(i)]);
    for (TabBarItem* tab : list)
    {
        const double d = m_sizeToContent ? naturalWidth(*tab) : uniform;
        const int tx = static_cast<int>(e);
        if (!tab->dragging && (tx != tab->targetX || tx != tab->x))
        {
            if (animate)
            {
                tab->startX = tab->x;
                tab->targetX = tx;
                tab->xProgress = 0;
            }
            else
            {
                tab->x = tab->startX = tab->targetX = tx;
                tab->xProgress = 1;
            }
        }
        e += d;
        const int tw = static_cast<int>(e) - tx;
        if (tw != tab->targetWidth || tw != tab->width)
        {
            if (animate)
            {
                tab->startWidth = tab->width;
                tab->targetWidth = tw;
                tab->widthProgress = 0;
            }
            else
            {
                tab->width = tab->startWidth = tab->targetWidth = tw;
                tab->widthProgress = 1;
            }
        }
    }
    m_layoutAnimating = std::any_of(list.begin(), list.end(), [](const TabBarItem* t) {
        return t->xProgress < 1 || t->widthProgress < 1;
    });
    updateTimer();
    Refresh(false);
}

void TabBar::scroll(int step)
{
    m_currentGroup->firstVisible = std::clamp(m_currentGroup->firstVisible + step, 0, m_maxFirstVisible);
    layoutTabs(true);
}

// ---- animation -----------------------------------------------------------------------------

bool TabBar::connectedToTimer() const
{
    return m_animTimer.get() != nullptr;
}

void TabBar::updateTimer()
{
    const bool need = m_hoverAnimating || m_layoutAnimating || m_scrollDirection != 0;
    if (need && !m_animTimer.get())
    {
        m_animTimer = AnimTimer::acquire();
        if (AnimTimer* timer = m_animTimer.get())
            timer->tick.connect(this, &TabBar::onTick);
        m_lastTick = std::chrono::steady_clock::now();
    }
    else if (!need && m_animTimer.get())
    {
        m_animTimer->tick.disconnect(this);
        m_animTimer = nullptr;
    }
}

void TabBar::onTick()
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - m_lastTick).count();
    m_lastTick = now;
    animate(ms);
}

void TabBar::animate(double elapsedMs)
{
    const float dt = static_cast<float>(elapsedMs / kSlideMs);
    auto& list = m_currentGroup->pages;
    auto fadeTarget = [this](const TabBarItem* item) {
        return item->hovered && item != m_selected && !item->pressed ? 1.0f : 0.0f;
    };
    if (m_hoverAnimating)
    {
        bool moving = false;
        std::vector<TabBarItem*> all(list.begin(), list.end());
        for (TabBarItem* b : shownButtons())
            all.push_back(b);
        for (TabBarItem* item : all)
        {
            const float target = fadeTarget(item);
            item->hoverFade = target > item->hoverFade ? std::min(target, item->hoverFade + dt)
                                                       : std::max(target, item->hoverFade - dt);
            moving = moving || item->hoverFade != target;
        }
        m_hoverAnimating = moving;
    }
    if (m_layoutAnimating)
    {
        bool moving = false;
        for (TabBarItem* tab : list)
        {
            if (tab->xProgress < 1 && !tab->dragging)
            {
                tab->xProgress = std::min(1.0f, tab->xProgress + dt);
                tab->x = ease(tab->startX, tab->targetX, tab->xProgress);
            }
            if (tab->widthProgress < 1)
            {
                tab->widthProgress = std::min(1.0f, tab->widthProgress + dt);
                tab->width = ease(tab->startWidth, tab->targetWidth, tab->widthProgress);
            }
            moving = moving || tab->widthProgress < 1 || (tab->xProgress < 1 && !tab->dragging);
        }
        m_layoutAnimating = moving;
    }
    if (m_scrollDirection != 0)
    {
        m_scrollHeldMs += elapsedMs;
        if (m_scrollHeldMs > kHoldRepeatMs)
        {
            m_scrollHeldMs -= kHoldRepeatMs;
            scroll(m_scrollDirection);
            if (m_scrollHeldMs > kHoldRepeatMs)
                m_scrollHeldMs = 0;
        }
    }
    updateTimer();
    Refresh(false);
    Update();
}

// ---- mouse ---------------------------------------------------------------------------------

TabBar::Hit TabBar::hitTest(const wxPoint& point) const
{
    Hit hit;
    auto test = [&](bool shown, const TabBarItem& b, int part) {
        if (shown && itemRect(b).Contains(point))
            hit.part = part;
    };
    test(m_showWindowListButton, m_windowListButton, PartWindowList);
    test(m_showCloseButton, m_closeButton, PartClose);
    test(m_showGroupButton, m_groupButton, PartGroup);
    test(m_showScrollButtons, m_scrollLeftButton, PartScrollLeft);
    test(m_showScrollButtons, m_scrollRightButton, PartScrollRight);
    if (hit.part != PartNone)
        return hit;
    if (point.x >= tabAreaLeft() && point.x < tabAreaRight())
    {
        const auto& list = m_currentGroup->pages;
        for (size_t i = 0; i < list.size(); ++i)
            if (itemRect(*list[i]).Contains(point))
            {
                hit.index = static_cast<int>(i);
                break;
            }
    }
    return hit;
}

void TabBar::onPress(wxMouseEvent& event)
{
    const Hit hit = hitTest(event.GetPosition());
    if (hit.index >= 0)
        setSelection(hit.index);
    const bool left = event.GetEventType() != wxEVT_RIGHT_DOWN;
    m_scrollDirection = 0;
    m_scrollHeldMs = 0;
    if (hit.part == PartScrollLeft || hit.part == PartScrollRight)
    {
        const int step = hit.part == PartScrollLeft ? -1 : 1;
        scroll(step);
        // Only a left press is held: nothing else ends the repetition.
        if (left)
            m_scrollDirection = step;
    }
    updateTimer();
    if (left)
    {
        if (m_pressedPart != hit.part)
            if (TabBarItem* old = buttonOf(m_pressedPart))
                old->pressed = false;
        m_pressedPart = hit.part;
        if (TabBarItem* b = buttonOf(hit.part))
            b->pressed = true;
        Refresh(false);
        m_pressedOnTab = hit.index >= 0;
        StartDrag(this, 1, ClientToScreen(event.GetPosition()), nullptr);
    }
    updateHover(hit);
}

void TabBar::onMotion(wxMouseEvent& event)
{
    updateHover(hitTest(event.GetPosition()));
}

void TabBar::onLeave(wxMouseEvent&)
{
    layoutTabs(true);
    updateHover(Hit{});
}

void TabBar::updateHover(const Hit& hit)
{
    auto& list = m_currentGroup->pages;
    for (size_t i = 0; i < list.size(); ++i)
    {
        TabBarItem* tab = list[i];
        tab->hovered = static_cast<int>(i) == hit.index;
        if (tab->hovered && tab == m_selected)
            tab->hoverFade = 0;
    }
    for (int part = PartWindowList; part <= PartScrollRight; ++part)
    {
        TabBarItem* b = buttonOf(part);
        b->hovered = hit.part == part;
        if (b->pressed)
            b->hoverFade = 0;
    }
    String text;
    if (hit.index >= 0)
    {
        const TabBarItem* tab = list[size_t(hit.index)];
        text = tab->page.toolTip;
        if (m_pageTransformer)
            m_pageTransformer->pageToolTip(tab->page.content, text);
    }
    else if (hit.part == PartWindowList)
        text = translate(L"Tabs...");
    else if (hit.part == PartScrollLeft)
        text = translate(L"Scroll Left");
    else if (hit.part == PartScrollRight)
        text = translate(L"Scroll Right");
    else if (hit.part == PartClose)
        text = translate(L"Close Selected Tab");
    if (text != m_toolTipText)
    {
        m_toolTipText = text;
        if (text.empty())
            UnsetToolTip();
        else
            SetToolTip(text);
    }
    auto short_ = [this](const TabBarItem* item) {
        const float target = item->hovered && item != m_selected && !item->pressed ? 1.0f : 0.0f;
        return item->hoverFade != target;
    };
    bool moving = std::any_of(list.begin(), list.end(), short_);
    for (TabBarItem* b : shownButtons())
        moving = moving || short_(b);
    m_hoverAnimating = moving;
    updateTimer();
    Refresh(false);
}

void TabBar::stopHeldScroll()
{
    m_scrollDirection = 0;
    m_scrollHeldMs = 0;
}

void TabBar::onDragEnter(DragInfo&)
{
    if (!m_allowReorder || !m_selected)
        return;
    m_dragOriginX = m_selected->x;
    if (m_pressedOnTab)
        m_selected->dragging = true;
}

void TabBar::onDragMove(DragInfo& info)
{
    if (!m_selected || !m_selected->dragging)
        return;
    TabBarItem* tab = m_selected;
    const int left = tabAreaLeft();
    const int right = tabAreaRight();
    tab->x = m_dragOriginX + info.position.x - info.start.x;
    if (tab->x < left)
        tab->x = left;
    else if (tab->x + tab->width > right)
        tab->x = right - tab->width;
    const int centre = tab->x + tab->width / 2;
    auto& list = m_currentGroup->pages;
    auto self = std::find(list.begin(), list.end(), tab);
    if (self != list.end())
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            TabBarItem* other = *it;
            if (other == tab)
                continue;
            if (centre >= other->targetX && centre < other->targetX + other->targetWidth)
            {
                std::iter_swap(self, it);
                renumber();
                layoutTabs(true);
                break;
            }
        }
    Refresh(false);
}

bool TabBar::onDrop(bool, DragInfo&)
{
    stopHeldScroll();
    if (m_selected)
        m_selected->dragging = false;
    layoutTabs(true);
    return true;
}

void TabBar::onDragLeave(bool, DragInfo& info)
{
    stopHeldScroll();
    for (auto& tab : m_allPages)
        tab->dragging = false;
    layoutTabs(true);
    TabBarItem* pressed = buttonOf(m_pressedPart);
    const int part = m_pressedPart;
    m_pressedPart = PartNone;
    if (pressed)
    {
        pressed->pressed = false;
        Refresh(false);
        const wxPoint release = ScreenToClient(info.position);
        if (itemRect(*pressed).Contains(release) && pressed->action)
        {
            (void)part;
            pressed->action(pressed->actionContext);
        }
    }
}

bool TabBar::isImmediate(DragInfo&)
{
    return false;
}

// ---- painting ------------------------------------------------------------------------------

void TabBar::onEraseBackground(wxEraseEvent&)
{
}

void TabBar::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

void TabBar::paint(wxDC& dc)
{
    dc.SetFont(GetFont());
    if (m_flatStyle)
        paintFlat(dc);
    else
        paintClassic(dc);
}

void TabBar::buildShadows(int height)
{
    if (height == m_shadowHeight && m_shadowLeft.IsOk())
        return;
    m_shadowHeight = height;
    m_shadowLeft = m_shadowRight = wxNullBitmap;
    if (height <= 0)
        return;
    const int itemHeight = height - 4;
    wxBitmap strip(18, height, 32);
    strip.UseAlpha();
    {
        PixelLease lease(strip);
        BitmapSurface surface;
        if (!surface.attach(lease, 0, 0, 18, height))
            return;
        surface.clear(ColourRgba{0, 0, 0, 0});
        surface.fillRect(6, (height - itemHeight) + 6, 12, height, ColourRgba{0, 0, 0, 255});
        StackBlur(surface.raw(), 6, 6);
        surface.release();
    }
    m_shadowLeft = strip.GetSubBitmap(wxRect(0, 0, 6, height));
    m_shadowRight = strip.GetSubBitmap(wxRect(11, 0, 6, height));
}

void TabBar::paintShadow(wxDC& dc, const TabBarItem& item)
{
    if (!m_shadowLeft.IsOk())
        return;
    dc.DrawBitmap(m_shadowLeft, item.x - 5, 0, true);
    dc.DrawBitmap(m_shadowRight, item.x + item.width - 1, 0, true);
}

void TabBar::paintItem(wxDC& dc, const TabBarItem& item, bool selected, const wxRect& clip)
{
    const wxRect rect = itemRect(item);
    if (!rect.Intersects(clip))
        return;
    const float h = item.hoverFade;
    wxColour textColour;
    if (m_flatStyle)
    {
        const wxColour p0 = backgroundColour();
        const wxColour p2 = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxColour p1 = BlendColours(p0, p2, 0.5);
        const wxColour p3 = GetSystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        const wxColour p5 = BlendColours(p0, *wxBLACK, 0.2), p6 = BlendColours(p1, *wxBLACK, 0.2),
                       p7 = BlendColours(p2, *wxBLACK, 0.2);
        wxColour fill;
        if (selected)
            fill = item.emphasised ? p7 : p2;
        else
            fill = item.emphasised ? BlendColours(p5, p6, h) : BlendColours(p0, p1, h);
        textColour = selected && !item.emphasised ? p3 : contrastText(fill);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(rect);
    }
    else
    {
        const int base = item.emphasised ? 5 : 0;
        wxColour palette[10] = {grey(204), grey(221), grey(221), grey(238), grey(255)};
        for (int i = 0; i < 5; ++i)
            palette[5 + i] = BlendColours(palette[i], *wxBLACK, 0.2);
        wxColour bottom, top;
        if (selected)
            bottom = top = palette[base + 4];
        else
        {
            bottom = BlendColours(palette[base + 0], palette[base + 2], h);
            top = BlendColours(palette[base + 1], palette[base + 3], h);
        }
        textColour = contrastText(BlendColours(bottom, top, 0.5));
        const wxRect inner = wxRect(rect).Deflate(1);
        if (inner.width > 0 && inner.height > 0)
            dc.GradientFillLinear(inner, bottom, top, wxNORTH);
        if (rect.height > 1)
        {
            dc.GradientFillLinear(wxRect(rect.x, rect.y + 1, 1, rect.height - 1), bottom, top, wxNORTH);
            dc.GradientFillLinear(wxRect(rect.GetRight(), rect.y + 1, 1, rect.height - 1), bottom, top, wxNORTH);
        }
    }
    wxRect content = rect;
    content.Deflate(ScaleByDpi(this, 4), ScaleByDpi(this, 2));
    wxRect text = content;
    const wxBitmap icon = item.page.icon.getBitmap(this);
    if (icon.IsOk())
    {
        const int iw = icon.GetLogicalSize().x;
        const int iy = rect.y + (rect.height - icon.GetLogicalSize().y) / 2;
        int ix;
        if (item.page.iconOnRight)
            ix = item.x + item.width - iw - 5;
        else
        {
            ix = content.x;
            text.x += iw + 4;
        }
        text.width -= iw + 4;
        if (item.iconVisible)
        {
            wxDCClipper clipper(dc, clip.Intersect(rect));
            dc.DrawBitmap(icon, ix, iy, true);
        }
    }
    if (text.width > 0)
    {
        const wxRect textClip = text.Intersect(clip);
        if (!textClip.IsEmpty())
        {
            wxDCClipper clipper(dc, textClip);
            dc.SetTextForeground(textColour);
            const String title = displayedTitle(item);
            if (m_flatStyle)
            {
                const int th = dc.GetTextExtent(title).y;
                dc.DrawText(title, text.x, text.GetBottom() - 1 - th + 1);
            }
            else
                dc.DrawText(title, text.x, text.y);
        }
    }
}

void TabBar::paintClassic(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxRect client(size);
    dc.GradientFillLinear(client, grey(187), grey(170), wxSOUTH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    buildShadows(size.y);
    const int left = tabAreaLeft();
    const int right = tabAreaRight();
    const wxRect area(left, 0, right - left + 1, size.y);
    const auto& list = m_currentGroup->pages;
    const bool selectedShown = m_selected && std::find(list.begin(), list.end(), m_selected) != list.end();
    {
        wxDCClipper clipper(dc, area);
        for (const TabBarItem* tab : list)
            if (tab != m_selected && itemRect(*tab).Intersects(area))
                paintShadow(dc, *tab);
    }
    for (const TabBarItem* tab : list)
        if (tab != m_selected)
            paintItem(dc, *tab, false, area);
    if (m_showGroupButton)
        paintShadow(dc, m_groupButton);
    if (m_showScrollButtons)
        paintShadow(dc, m_scrollLeftButton);
    if (selectedShown)
    {
        {
            wxDCClipper clipper(dc, area);
            paintShadow(dc, *m_selected);
        }
        paintItem(dc, *m_selected, true, area);
    }
    if (m_showWindowListButton)
        paintShadow(dc, m_windowListButton);
    if (m_showCloseButton)
        paintShadow(dc, m_closeButton);
    if (m_showScrollButtons)
        paintShadow(dc, m_scrollRightButton);
    if (m_showWindowListButton)
        paintItem(dc, m_windowListButton, m_windowListButton.pressed, client);
    if (m_showCloseButton)
        paintItem(dc, m_closeButton, m_closeButton.pressed, client);
    if (m_showGroupButton)
        paintItem(dc, m_groupButton, m_groupButton.pressed, client);
    if (m_showScrollButtons)
    {
        m_scrollLeftButton.iconVisible = m_currentGroup->firstVisible >= 1;
        m_scrollRightButton.iconVisible = m_currentGroup->firstVisible < m_maxFirstVisible;
        paintItem(dc, m_scrollLeftButton, m_scrollLeftButton.pressed, client);
        paintItem(dc, m_scrollRightButton, m_scrollRightButton.pressed, client);
    }
    dc.SetPen(wxPen(grey(255)));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    dc.SetPen(wxPen(grey(170)));
    if (selectedShown)
    {
        const int gapStart = std::max(left, m_selected->x);
        const int gapEnd = std::min(right, std::max(gapStart, m_selected->x + m_selected->width));
        dc.DrawLine(0, size.y - 2, gapStart, size.y - 2);
        dc.DrawLine(gapEnd, size.y - 2, size.x, size.y - 2);
    }
    else
        dc.DrawLine(0, size.y - 2, size.x, size.y - 2);
}

void TabBar::paintFlat(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxRect client(size);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int left = tabAreaLeft();
    const int right = tabAreaRight();
    const wxRect area(left, 0, right - left + 1, size.y);
    const auto& list = m_currentGroup->pages;
    for (const TabBarItem* tab : list)
        if (tab != m_selected)
            paintItem(dc, *tab, false, area);
    if (m_selected && std::find(list.begin(), list.end(), m_selected) != list.end())
        paintItem(dc, *m_selected, true, area);
    if (m_showWindowListButton)
        paintItem(dc, m_windowListButton, m_windowListButton.pressed, client);
    if (m_showCloseButton)
        paintItem(dc, m_closeButton, m_closeButton.pressed, client);
    if (m_showGroupButton)
        paintItem(dc, m_groupButton, m_groupButton.pressed, client);
    if (m_showScrollButtons)
    {
        m_scrollLeftButton.iconVisible = m_scrollRightButton.iconVisible = true;
        paintItem(dc, m_scrollLeftButton, m_scrollLeftButton.pressed, client);
        paintItem(dc, m_scrollRightButton, m_scrollRightButton.pressed, client);
    }
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
}

} // namespace orvo::gui::wx
