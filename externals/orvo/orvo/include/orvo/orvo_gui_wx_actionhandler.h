#pragma once
// The process-wide keeper of actions: every live action sorted by id, the menus and tool bars
// that show them (weakly), the windows whose command events become action triggers, and the
// accelerator tables of the windows that own actions. Changes are coalesced into one posted
// refresh event: a full pass (labels, icons, accelerators) or the cheap enabled-state pass.
// GUI thread only.

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/weakref.h>

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxMenu;
class wxToolBar;
class wxWindow;

namespace orvo::gui::wx {

class Action;
struct ActionEventArgs;

class ActionHandler : public wxEvtHandler
{
public:
    static ActionHandler& instance();

    void addAction(Action* action);
    void removeAction(Action* action);
    Action* findAction(int id) const;
    /// Triggers args.action with handled preset to true; the result is the slots' verdict.
    bool dispatch(ActionEventArgs& args);

    void trackMenu(wxMenu* menu, wxWindow* owner);
    void trackToolBar(wxToolBar* toolBar, wxWindow* owner);
    void trackAuiToolBar(wxAuiToolBar* toolBar, wxWindow* owner);
    void untrackAuiToolBar(wxAuiToolBar* toolBar);
    /// Also forgets the submenus.
    void untrackMenu(wxMenu* menu);

    /// Registrations nest: a window stays bound until its last unregistration.
    void registerWindow(wxWindow* window);
    void unregisterWindow(wxWindow* window);
    /// The window also answers the top window's accelerators (its own win).
    void shareAccelerators(wxWindow* window);

    void requestFullRefresh();
    void requestEnabledRefresh();
    /// The refresh routine of the posted event; also callable directly.
    void update();
    void refreshToolBars();
    void refreshEnabledStates();
    void clear();

    bool refreshPending() const
    {
        return m_refreshPending;
    }
    bool eventQueued() const
    {
        return m_eventQueued;
    }
    /// The last dispatched action's id and whether it was handled; callers reset them before
    /// a key or a popup menu and read them afterwards.
    int lastId = -1;
    bool lastHandled = false;

    /// Counters of the two passes and of posted events, for callers that measure refreshes.
    int fullPasses() const
    {
        return m_fullPasses;
    }
    int enabledPasses() const
    {
        return m_enabledPasses;
    }
    int postedEvents() const
    {
        return m_postedEvents;
    }
    int registrationCount(const wxWindow* window) const;
    const std::vector<wxAcceleratorEntry>* acceleratorsOf(const wxWindow* window) const;
    std::size_t actionCount() const
    {
        return m_actions.size();
    }

private:
    ActionHandler();
    ~ActionHandler() override;

    void post();
    void onRefreshEvent(wxCommandEvent& event);
    void onCommand(wxCommandEvent& event);
    void onToolDropDown(wxAuiToolBarEvent& event);
    void refreshAction(Action& action);
    void refreshEnabled(Action& action);
    void pruneDeadControls();
    void updateToolBarsOf(Action& action);

    std::vector<wxWindow*> m_windows;
    std::vector<Action*> m_actions;
    std::vector<wxWeakRef<wxMenu>> m_menus;
    std::vector<wxWeakRef<wxToolBar>> m_toolBars;
    std::vector<wxWeakRef<wxAuiToolBar>> m_auiToolBars;
    bool m_refreshPending = true;
    bool m_eventQueued = false;
    std::unordered_map<wxWindow*, std::vector<wxAcceleratorEntry>> m_accelerators;
    std::unordered_map<wxWindow*, wxWeakRef<wxWindow>> m_tableWindows;
    std::unordered_set<wxWindow*> m_sharedAcceleratorWindows;
    std::map<wxWindow*, std::vector<wxEvtHandler*>> m_controlsByOwner;
    int m_fullPasses = 0;
    int m_enabledPasses = 0;
    int m_postedEvents = 0;
};

void RegisterActionWindow(wxWindow* window);
void UnregisterActionWindow(wxWindow* window);
void ShareActionAccelerators(wxWindow* window);
void UpdateActions();
void RefreshActionToolBars();

} // namespace orvo::gui::wx
