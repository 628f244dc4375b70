#pragma once
// One user command: an id, a label with an optional accelerator after a tab, help texts,
// icons, the states enabled, checked, checkable and drop-down, and the signal that runs it.
// Every menu item and tool showing the action follows its changes; the refresh is coalesced
// by the ActionHandler into one posted event however many changes come before it.

#include <wx/accel.h>

#include <string>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxAuiToolBarItem;
class wxCommandEvent;
class wxMenu;
class wxToolBarToolBase;
class wxWindow;

namespace orvo {
struct HelpIdData;
}

namespace orvo::gui::wx {

class Action;
class MenuItem;
class MenuPopup;

struct ActionEventArgs
{
    /// Flag of a press on the drop-down arrow part of a tool.
    static constexpr int kDropDownArrow = 2;

    explicit ActionEventArgs(Action* action = nullptr) : action(action) {}
    ActionEventArgs(Action* action, wxCommandEvent* event) : action(action), commandEvent(event) {}
    ActionEventArgs(Action* action, wxAuiToolBarEvent* event);

    bool handled = false;
    Action* action = nullptr;
    wxCommandEvent* commandEvent = nullptr;
    wxAuiToolBarEvent* toolBarEvent = nullptr;
    int flags = 0;
};

class Action
{
public:
    enum Flags : unsigned {
        Enabled = 0x1,
        Checked = 0x2,
        Checkable = 0x4,
        DropDown = 0x8,
        FullRefreshPending = 0x10,
        EnabledRefreshPending = 0x20,
    };

    Action();
    Action(wxWindow* owner, const String& label, const String& help, const Icon& icon);
    template <class R, class M>
    Action(wxWindow* owner, const String& label, const String& help, const Icon& icon, R* receiver, M method)
        : Action(owner, label, help, icon)
    {
        triggered.connect(receiver, method);
    }
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    /// Fires when the action runs and when its checked state is set; the bool is a copy.
    Signal<bool&, ActionEventArgs&> triggered;

    void setup(wxWindow* owner, const String& label, const String& help, const Icon& icon);
    void setLabel(const String& text);
    void setHelp(const String& text);
    void setContextHelp(const String& text);
    void setToolTip(const String& text);
    void setHelpId(const HelpIdData& entry);
    void setIcon(const Icon& icon);
    void setCheckedIcon(const Icon& icon);
    /// There is no way back from either.
    void setCheckable();
    void setDropDown();
    void setAccelerator(int modifierFlags, int keyCode);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    void trigger(ActionEventArgs& args);

    int id() const
    {
        return m_id;
    }
    wxWindow* owner() const
    {
        return m_owner;
    }
    unsigned flags() const
    {
        return m_flags;
    }
    bool isEnabled() const
    {
        return m_flags & Enabled;
    }
    bool isChecked() const
    {
        return m_flags & Checked;
    }
    bool isCheckable() const
    {
        return m_flags & Checkable;
    }
    bool isDropDown() const
    {
        return m_flags & DropDown;
    }
    const String& label() const
    {
        return m_label;
    }
    const String& help() const
    {
        return m_help;
    }
    const String& contextHelp() const
    {
        return m_contextHelp;
    }
    const String& helpIdName() const
    {
        return m_helpIdName;
    }
    const std::string& helpId() const
    {
        return m_helpId;
    }
    const Icon& icon() const
    {
        return m_icon;
    }
    const Icon& disabledIcon() const
    {
        return m_disabledIcon;
    }
    const Icon& checkedIcon() const
    {
        return m_checkedIcon;
    }
    const wxAcceleratorEntry& accelerator() const
    {
        return m_accelerator;
    }
    const wxAcceleratorEntry& defaultAccelerator() const
    {
        return m_defaultAccelerator;
    }

    String plainLabel() const;
    String toolLabel() const;
    String acceleratorText() const;
    String toolTip() const;
    String menuText() const;

    /// For short-lived context menus: the item dispatches the action when chosen.
    MenuItem* appendToMenu(MenuPopup* popup);
    MenuItem* appendToMenu(MenuPopup* popup, std::function<void()> handler);
    /// For menus that live on: tracked under the owner so that they follow the action.
    MenuItem* addToMenu(MenuPopup* popup);
    void addToToolBar(wxAuiToolBar* toolBar);
    void removeFromToolBar(wxAuiToolBar* toolBar);
    void removeFromMenu(wxMenu* menu);

    void updateMenuItem(MenuItem* item);
    void updateToolItem(wxAuiToolBarItem* item, wxAuiToolBar* toolBar);
    void updateTool(wxToolBarToolBase* tool);

    void markChanged(bool changed);
    void markEnabledChanged(bool changed);

private:
    wxWindow* m_owner = nullptr;
    int m_id;
    wxAcceleratorEntry m_accelerator;
    wxAcceleratorEntry m_defaultAccelerator;
    String m_helpIdName;
    String m_label;
    mutable String m_plainLabel;
    mutable String m_toolLabel;
    String m_help;
    String m_toolTip;
    String m_contextHelp;
    Icon m_icon;
    Icon m_disabledIcon;
    Icon m_checkedIcon;
    std::string m_helpId;
    unsigned m_flags = Enabled | FullRefreshPending | EnabledRefreshPending;
};

} // namespace orvo::gui::wx
