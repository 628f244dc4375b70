#pragma once
// The base of settings pages: a panel that tells its dialog when the user changed a value.

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

class wxEvent;

namespace orvo::gui::wx {

class SettingsPanel : public Panel
{
public:
    explicit SettingsPanel(wxWindow* parent);
    ~SettingsPanel() override;

    Signal<> changed;

    void notifyChanged();
    /// Pages bind their controls' change events here; the event goes on to other handlers.
    void onChanged(wxEvent& event);
};

} // namespace orvo::gui::wx
