#include "orvo/orvo_gui_wx_action.h"

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "orvo/orvo_gui_wx_actionhandler.h"
#include "orvo/orvo_gui_wx_actionicons.h"
#include "orvo/orvo_gui_wx_menupopup.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_gui_wx_helpidmap.h"
#include "orvo/orvo_menulabel.h"

namespace orvo::gui::wx {

namespace {

void dispatchById(int id)
{
    ActionHandler& handler = ActionHandler::instance();
    // A drop-down action runs from its tool only, as commands of other sources do.
    if (Action* action = handler.findAction(id); action && !action->isDropDown())
    {
        ActionEventArgs args(action);
        args.handled = true;
        handler.dispatch(args);
    }
}

} // namespace

ActionEventArgs::ActionEventArgs(Action* action, wxAuiToolBarEvent* event)
    : action(action), commandEvent(event), toolBarEvent(event)
{
}

Action::Action() : m_id(wxNewId())
{
    m_accelerator.Set(0, 0, m_id);
    m_defaultAccelerator = m_accelerator;
    ActionHandler::instance().addAction(this);
    ActionHandler::instance().requestFullRefresh();
}

Action::Action(wxWindow* owner, const String& label, const String& help, const Icon& icon) : Action()
{
    setup(owner, label, help, icon);
}

Action::~Action()
{
    ActionHandler::instance().removeAction(this);
}

void Action::setup(wxWindow* owner, const String& label, const String& help, const Icon& icon)
{
    m_owner = owner;
    setLabel(label);
    setHelp(help);
    setIcon(icon);
    String accelText;
    if (LabelAcceleratorPart(label, accelText))
    {
        wxAcceleratorEntry parsed;
        if (parsed.FromString(String(L"\t") + accelText))
            m_accelerator.Set(parsed.GetFlags(), parsed.GetKeyCode(), m_id);
    }
    m_defaultAccelerator = m_accelerator;
}

void Action::setLabel(const String& text)
{
    if (text == m_label)
        return;
    m_label = text;
    m_plainLabel.clear();
    m_toolLabel.clear();
    markChanged(true);
}

void Action::setHelp(const String& text)
{
    if (text == m_help)
        return;
    m_help = text;
    markChanged(true);
}

void Action::setContextHelp(const String& text)
{
    if (text == m_contextHelp)
        return;
    m_contextHelp = text;
    markChanged(true);
}

void Action::setToolTip(const String& text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    markChanged(true);
}

void Action::setHelpId(const HelpIdData& entry)
{
    setContextHelp(entry.help);
    setHelp(entry.tip);
    m_helpIdName = FromUtf8(entry.name);
    m_helpId = entry.name;
}

void Action::setIcon(const Icon& icon)
{
    m_icon = icon;
    m_disabledIcon = icon.isEmpty() ? Icon() : icon.disabled();
    markChanged(true);
}

void Action::setCheckedIcon(const Icon& icon)
{
    m_checkedIcon = icon;
    markChanged(true);
}

void Action::setCheckable()
{
    if (m_flags & Checkable)
        return;
    m_flags |= Checkable;
    markChanged(true);
}

void Action::setDropDown()
{
    if (m_flags & DropDown)
        return;
    m_flags |= DropDown;
    markChanged(true);
}

void Action::setAccelerator(int modifierFlags, int keyCode)
{
    m_accelerator.Set(modifierFlags, keyCode, m_id);
    m_toolLabel.clear();
    markChanged(true);
}

void Action::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    m_flags = enabled ? (m_flags | Enabled) : (m_flags & ~Enabled);
    markEnabledChanged(true);
}

void Action::setChecked(bool checked)
{
    if (checked == isChecked())
        return;
    m_flags = checked ? (m_flags | Checked) : (m_flags & ~Checked);
    markChanged(true);
    bool copy = checked;
    ActionEventArgs args(this);
    triggered.emit(copy, args);
}

void Action::trigger(ActionEventArgs& args)
{
    if (isCheckable())
    {
        m_flags ^= Checked;
        markChanged(true);
    }
    bool checked = isChecked();
    triggered.emit(checked, args);
}

String Action::plainLabel() const
{
    if (m_plainLabel.empty())
        m_plainLabel = PlainLabel(m_label);
    return m_plainLabel;
}

String Action::acceleratorText() const
{
    if (m_accelerator.GetKeyCode() == 0)
        return String();
    return String(m_accelerator.ToString());
}

String Action::toolLabel() const
{
    if (m_toolLabel.empty())
        m_toolLabel = ToolLabel(plainLabel(), acceleratorText());
    return m_toolLabel;
}

String Action::toolTip() const
{
    return m_toolTip.empty() ? toolLabel() : m_toolTip;
}

String Action::menuText() const
{
    return MenuAcceleratorText(acceleratorText());
}

MenuItem* Action::appendToMenu(MenuPopup* popup)
{
    const int id = m_id;
    return appendToMenu(popup, [id] { dispatchById(id); });
}

MenuItem* Action::appendToMenu(MenuPopup* popup, std::function<void()> handler)
{
    auto* item = popup->appendItem(m_id, m_label, m_contextHelp, std::move(handler));
    item->helpId = m_helpId;
    updateMenuItem(item);
    return item;
}

MenuItem* Action::addToMenu(MenuPopup* popup)
{
    if (m_owner)
        ActionHandler::instance().trackMenu(popup, m_owner);
    return appendToMenu(popup);
}

void Action::addToToolBar(wxAuiToolBar* toolBar)
{
    if (!m_owner)
        return;
    ActionHandler::instance().trackAuiToolBar(toolBar, m_owner);
    wxAuiToolBarItem* item = toolBar->AddTool(m_id, toolLabel(), m_icon.bitmapBundle(), toolTip(),
                                              isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    if (item)
        updateToolItem(item, toolBar);
}

void Action::removeFromToolBar(wxAuiToolBar* toolBar)
{
    toolBar->DeleteTool(m_id);
}

void Action::removeFromMenu(wxMenu* menu)
{
    if (wxMenuItem* item = menu->FindItem(m_id))
        if (wxMenu* holder = item->GetMenu())
            holder->Destroy(item);
}

void Action::updateMenuItem(MenuItem* item)
{
    item->SetItemLabel(m_label);
    item->SetAccel(m_accelerator.GetKeyCode() != 0 ? &m_accelerator : nullptr);
    item->SetCheckable(false);
    item->Enable(isEnabled());
    item->SetHelp(m_help);

    // Out of the menu and back in: the native menu takes kind and bitmap only on insertion.
    wxMenu* menu = item->GetMenu();
    int position = -1;
    if (menu)
    {
        const wxMenuItemList& items = menu->GetMenuItems();
        int index = 0;
        for (const wxMenuItem* it : items)
        {
            if (it == item)
            {
                position = index;
                break;
            }
            ++index;
        }
        if (position >= 0)
            menu->Remove(item);
    }

    if (isCheckable())
    {
        item->SetCheckable(true);
        if (!m_icon.isEmpty())
            item->setIcon(m_icon);
        if (!m_checkedIcon.isEmpty())
            item->setCheckedIcon(m_checkedIcon);
        else if (!m_icon.isEmpty())
            item->setCheckedIcon(m_icon.withBackground(GetSystemColour(wxSYS_COLOUR_HIGHLIGHT)));
    }
    else if (!m_icon.isEmpty())
        item->setIcon(m_icon);

    if (position >= 0)
    {
        menu->Insert(size_t(position), item);
        item->Enable(true);
        item->Enable(isEnabled());
        if (item->IsCheckable())
            item->Check(isChecked());
    }
}

void Action::updateToolItem(wxAuiToolBarItem* item, wxAuiToolBar*)
{
    // The item's window stays unset: the AUI tool bar takes it for a control of the item.
    item->SetLabel(toolLabel());
    item->SetShortHelp(toolTip());
    item->SetLongHelp(m_help);
    item->SetKind(isCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
    item->SetHasDropDown(isDropDown());
    int state = item->GetState();
    if (isCheckable())
        state = isChecked() ? (state | wxAUI_BUTTON_STATE_CHECKED) : (state & ~wxAUI_BUTTON_STATE_CHECKED);
    const Icon& shown = (isCheckable() && isChecked() && !m_checkedIcon.isEmpty()) ? m_checkedIcon : m_icon;
    item->SetBitmap(shown.bitmapBundle());
    item->SetDisabledBitmap(m_disabledIcon.bitmapBundle());
    state = isEnabled() ? (state & ~wxAUI_BUTTON_STATE_DISABLED) : (state | wxAUI_BUTTON_STATE_DISABLED);
    item->SetState(state);
}

void Action::updateTool(wxToolBarToolBase* tool)
{
    tool->SetLabel(toolLabel());
    tool->SetShortHelp(toolTip());
    tool->SetLongHelp(m_help);
    tool->SetToggle(isCheckable());
    if (isCheckable())
        tool->Toggle(isChecked());
    const Icon& shown = (isCheckable() && isChecked() && !m_checkedIcon.isEmpty()) ? m_checkedIcon : m_icon;
    const wxBitmap bitmap = shown.isEmpty() ? wxBitmap() : shown.getBitmap(tool->GetToolBar());
    tool->SetNormalBitmap(bitmap);
    tool->SetDisabledBitmap(GreyBitmap(bitmap));
    tool->Enable(isEnabled());
}

void Action::markChanged(bool changed)
{
    if (changed)
    {
        m_flags |= FullRefreshPending | EnabledRefreshPending;
        ActionHandler::instance().requestFullRefresh();
    }
    else
        m_flags &= ~(FullRefreshPending | EnabledRefreshPending);
}

void Action::markEnabledChanged(bool changed)
{
    if (changed)
    {
        m_flags |= EnabledRefreshPending;
        ActionHandler::instance().requestEnabledRefresh();
    }
    else
        m_flags &= ~EnabledRefreshPending;
}

} // namespace orvo::gui::wx
