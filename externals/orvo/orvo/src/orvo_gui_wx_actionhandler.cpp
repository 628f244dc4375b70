#include "orvo/orvo_gui_wx_actionhandler.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_action.h"
#include "orvo/orvo_gui_wx_menuitem.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

wxDEFINE_EVENT(ORVO_EVT_ACTION_REFRESH, wxCommandEvent);

wxWindow* topWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

template <class T>
void pruneDead(std::vector<wxWeakRef<T>>& refs)
{
    refs.erase(std::remove_if(refs.begin(), refs.end(), [](const wxWeakRef<T>& r) { return !r.get(); }), refs.end());
}

template <class T>
bool isTracked(const std::vector<wxWeakRef<T>>& refs, const T* object)
{
    return std::any_of(refs.begin(), refs.end(), [object](const wxWeakRef<T>& r) { return r.get() == object; });
}

template <class T>
void forget(std::vector<wxWeakRef<T>>& refs, const wxEvtHandler* object)
{
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [object](const wxWeakRef<T>& r) {
                                  return !r.get() || static_cast<const wxEvtHandler*>(r.get()) == object;
                              }),
               refs.end());
}

} // namespace

ActionHandler& ActionHandler::instance()
{
    static ActionHandler handler;
    return handler;
}

ActionHandler::ActionHandler()
{
    Bind(ORVO_EVT_ACTION_REFRESH, &ActionHandler::onRefreshEvent, this);
}

ActionHandler::~ActionHandler()
{
    // Pending refresh events die with the handler; nothing else outlives the toolkit here.
    DeletePendingEvents();
}

void ActionHandler::addAction(Action* action)
{
    const auto it = std::lower_bound(m_actions.begin(), m_actions.end(), action,
                                     [](const Action* a, const Action* b) { return a->id() < b->id(); });
    if (it != m_actions.end() && *it == action)
        return;
    m_actions.insert(it, action);
    m_refreshPending = true;
}

void ActionHandler::removeAction(Action* action)
{
    m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), action), m_actions.end());
    m_refreshPending = true;
}

Action* ActionHandler::findAction(int id) const
{
    const auto it = std::lower_bound(m_actions.begin(), m_actions.end(), id,
                                     [](const Action* a, int value) { return a->id() < value; });
    return it != m_actions.end() && (*it)->id() == id ? *it : nullptr;
}

bool ActionHandler::dispatch(ActionEventArgs& args)
{
    if (args.action)
    {
        lastId = args.action->id();
        args.handled = true;
        args.action->trigger(args);
    }
    lastHandled = args.handled;
    return lastHandled;
}

void ActionHandler::trackMenu(wxMenu* menu, wxWindow* owner)
{
    if (isTracked(m_menus, menu))
        return;
    m_controlsByOwner[owner].push_back(menu);
    m_menus.emplace_back(menu);
    m_refreshPending = true;
}

void ActionHandler::trackToolBar(wxToolBar* toolBar, wxWindow* owner)
{
    if (isTracked(m_toolBars, toolBar))
        return;
    m_controlsByOwner[owner].push_back(toolBar);
    m_toolBars.emplace_back(toolBar);
    m_refreshPending = true;
}

void ActionHandler::trackAuiToolBar(wxAuiToolBar* toolBar, wxWindow* owner)
{
    if (isTracked(m_auiToolBars, toolBar))
        return;
    registerWindow(toolBar);
    m_controlsByOwner[owner].push_back(toolBar);
    m_auiToolBars.emplace_back(toolBar);
    m_refreshPending = true;
}

void ActionHandler::untrackAuiToolBar(wxAuiToolBar* toolBar)
{
    if (!isTracked(m_auiToolBars, toolBar))
        return;
    unregisterWindow(toolBar);
    forget(m_auiToolBars, toolBar);
    m_refreshPending = true;
}

void ActionHandler::untrackMenu(wxMenu* menu)
{
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu())
            untrackMenu(sub);
    forget(m_menus, menu);
    m_refreshPending = true;
}

void ActionHandler::registerWindow(wxWindow* window)
{
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
    {
        window->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onToolDropDown, this);
        window->Bind(wxEVT_MENU, &ActionHandler::onCommand, this);
        m_windows.push_back(window);
        update();
        return;
    }
    m_windows.push_back(window);
}

void ActionHandler::unregisterWindow(wxWindow* window)
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), window);
    if (it != m_windows.end())
        m_windows.erase(it);
    m_sharedAcceleratorWindows.erase(window);
    if (std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
        return;
    window->Unbind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onToolDropDown, this);
    window->Unbind(wxEVT_MENU, &ActionHandler::onCommand, this);
    const auto owned = m_controlsByOwner.find(window);
    if (owned == m_controlsByOwner.end())
        return;
    for (const wxEvtHandler* control : owned->second)
    {
        forget(m_menus, control);
        forget(m_toolBars, control);
        forget(m_auiToolBars, control);
    }
    m_controlsByOwner.erase(owned);
}

int ActionHandler::registrationCount(const wxWindow* window) const
{
    return int(std::count(m_windows.begin(), m_windows.end(), window));
}

const std::vector<wxAcceleratorEntry>* ActionHandler::acceleratorsOf(const wxWindow* window) const
{
    const auto it = m_accelerators.find(const_cast<wxWindow*>(window));
    return it == m_accelerators.end() ? nullptr : &it->second;
}

void ActionHandler::shareAccelerators(wxWindow* window)
{
    m_sharedAcceleratorWindows.insert(window);
    m_refreshPending = true;
    update();
}

void ActionHandler::post()
{
    m_eventQueued = true;
    ++m_postedEvents;
    AddPendingEvent(wxCommandEvent(ORVO_EVT_ACTION_REFRESH, 0));
}

void ActionHandler::requestFullRefresh()
{
    if (!m_refreshPending)
    {
        m_refreshPending = true;
        post();
    }
    else if (!m_eventQueued)
        post();
}

void ActionHandler::requestEnabledRefresh()
{
    if (!m_eventQueued)
        post();
}

void ActionHandler::onRefreshEvent(wxCommandEvent&)
{
    update();
}

void ActionHandler::pruneDeadControls()
{
    pruneDead(m_menus);
    pruneDead(m_toolBars);
    pruneDead(m_auiToolBars);
}

void ActionHandler::update()
{
    if (m_refreshPending)
    {
        ++m_fullPasses;
        wxWindow* top = topWindow();
        wxMenuBar* bar = nullptr;
        if (auto* frame = wxDynamicCast(top, wxFrame))
            bar = frame->GetMenuBar();
        FreezeGuard freeze(bar);
        LockWindowUpdateGuard lock(top);
        m_refreshPending = false;
        m_eventQueued = false;
        pruneDeadControls();

        for (auto& entry : m_accelerators)
            entry.second.clear();
        for (Action* action : m_actions)
        {
            refreshAction(*action);
            if (action->owner() && action->accelerator().GetKeyCode() != 0)
            {
                m_accelerators[action->owner()].push_back(action->accelerator());
                m_tableWindows.try_emplace(action->owner(), action->owner());
            }
        }
        for (wxWindow* window : m_sharedAcceleratorWindows)
        {
            const std::vector<wxAcceleratorEntry> shared = m_accelerators[top];
            std::vector<wxAcceleratorEntry>& own = m_accelerators[window];
            m_tableWindows.try_emplace(window, window);
            if (own.empty())
            {
                own = shared;
                continue;
            }
            for (const wxAcceleratorEntry& entry : shared)
            {
                const bool taken = std::any_of(own.begin(), own.end(), [&entry](const wxAcceleratorEntry& e) {
                    return e.GetFlags() == entry.GetFlags() && e.GetKeyCode() == entry.GetKeyCode();
                });
                if (!taken)
                    own.push_back(entry);
            }
        }
        for (auto it = m_accelerators.begin(); it != m_accelerators.end();)
        {
            // A window whose last accelerator went must not keep answering it; a window
            // that is gone gets nothing.
            const auto weak = m_tableWindows.find(it->first);
            wxWindow* alive = weak == m_tableWindows.end() ? nullptr : weak->second.get();
            if (it->second.empty())
            {
                if (alive)
                    alive->SetAcceleratorTable(wxNullAcceleratorTable);
                if (weak != m_tableWindows.end())
                    m_tableWindows.erase(weak);
                it = m_accelerators.erase(it);
                continue;
            }
            if (alive)
                alive->SetAcceleratorTable(wxAcceleratorTable(int(it->second.size()), it->second.data()));
            ++it;
        }
        for (const auto& toolBar : m_toolBars)
            toolBar->Realize();
        for (const auto& toolBar : m_auiToolBars)
            toolBar->Realize();
        return;
    }
    if (m_eventQueued)
    {
        ++m_enabledPasses;
        LockWindowUpdateGuard lock(topWindow());
        m_eventQueued = false;
        pruneDeadControls();
        for (Action* action : m_actions)
            refreshEnabled(*action);
    }
}

void ActionHandler::refreshAction(Action& action)
{
    if (!(action.flags() & Action::FullRefreshPending))
    {
        refreshEnabled(action);
        return;
    }
    action.markChanged(false);
    for (const auto& menu : m_menus)
        if (auto* item = dynamic_cast<MenuItem*>(menu->FindItem(action.id())))
            action.updateMenuItem(item);
    updateToolBarsOf(action);
}

void ActionHandler::updateToolBarsOf(Action& action)
{
    for (const auto& toolBar : m_toolBars)
        if (wxToolBarToolBase* tool = toolBar->FindById(action.id()))
            action.updateTool(tool);
    for (const auto& toolBar : m_auiToolBars)
        if (wxAuiToolBarItem* item = toolBar->FindTool(action.id()))
            action.updateToolItem(item, toolBar.get());
}

void ActionHandler::refreshEnabled(Action& action)
{
    if (!(action.flags() & Action::EnabledRefreshPending))
        return;
    action.markEnabledChanged(false);
    const bool enabled = action.isEnabled();
    for (const auto& menu : m_menus)
        if (wxMenuItem* item = menu->FindItem(action.id()))
            item->Enable(enabled);
    for (const auto& toolBar : m_toolBars)
        if (toolBar->FindById(action.id()))
            toolBar->EnableTool(action.id(), enabled);
    for (const auto& toolBar : m_auiToolBars)
    {
        if (toolBar->FindTool(action.id()))
            toolBar->EnableTool(action.id(), enabled);
        toolBar->Refresh();
    }
}

void ActionHandler::refreshToolBars()
{
    if (!m_refreshPending)
        return;
    LockWindowUpdateGuard lock(topWindow());
    m_refreshPending = false;
    pruneDeadControls();
    for (Action* action : m_actions)
        updateToolBarsOf(*action);
    for (const auto& toolBar : m_toolBars)
        toolBar->Realize();
    for (const auto& toolBar : m_auiToolBars)
        toolBar->Realize();
}

void ActionHandler::refreshEnabledStates()
{
    if (!m_eventQueued)
        return;
    LockWindowUpdateGuard lock(topWindow());
    m_eventQueued = false;
    pruneDeadControls();
    for (Action* action : m_actions)
        refreshEnabled(*action);
}

void ActionHandler::clear()
{
    m_windows.clear();
    m_actions.clear();
    m_menus.clear();
    m_toolBars.clear();
    m_auiToolBars.clear();
}

void ActionHandler::onToolDropDown(wxAuiToolBarEvent& event)
{
    Action* action = findAction(event.GetId());
    if (!action)
    {
        event.Skip();
        return;
    }
    lastId = event.GetId();
    ActionEventArgs args(action, &event);
    args.flags = event.IsDropDownClicked() ? ActionEventArgs::kDropDownArrow : 0;
    lastHandled = dispatch(args);
    if (!lastHandled)
        event.Skip();
}

void ActionHandler::onCommand(wxCommandEvent& event)
{
    Action* action = findAction(event.GetId());
    if (!action)
    {
        event.Skip();
        return;
    }
    if (action->isDropDown())
        return;
    lastId = event.GetId();
    ActionEventArgs args(action, &event);
    lastHandled = dispatch(args);
    if (!lastHandled)
        event.Skip();
}

void RegisterActionWindow(wxWindow* window)
{
    ActionHandler::instance().registerWindow(window);
}

void UnregisterActionWindow(wxWindow* window)
{
    ActionHandler::instance().unregisterWindow(window);
}

void ShareActionAccelerators(wxWindow* window)
{
    ActionHandler::instance().shareAccelerators(window);
}

void UpdateActions()
{
    ActionHandler::instance().update();
}

void RefreshActionToolBars()
{
    ActionHandler::instance().refreshToolBars();
}

} // namespace orvo::gui::wx
