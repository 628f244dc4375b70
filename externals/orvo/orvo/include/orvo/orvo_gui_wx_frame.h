#pragma once
// The base of every top-level frame: observable, coloured by the theme, with a settings key
// under which it stores its geometry ("<key>/geometry"). GTK draws the frame's title bar,
// borders and menu bar; the menu bar's commands reach the library's menu items' handlers.

#include <wx/frame.h>

#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo {
class SettingsProperty;
}

namespace orvo::gui::wx {

class Frame : public wxFrame, public GuardedObject
{
public:
    /// The borderless floating form takes this style.
    static constexpr long kFloatingStyle = wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR;

    Frame(wxWindow* parent, const String& title, long style = wxDEFAULT_FRAME_STYLE, wxWindowID id = wxID_ANY);
    Frame(wxWindow* parent, const String& title, long style, const String& name, const wxSize& size);
    Frame(wxWindow* parent, const String& title, const String& name, const wxPoint& position, const wxSize& size);
    ~Frame() override;

    void setSettingsKey(const String& key)
    {
        m_settingsKey = key;
    }
    const String& settingsKey() const
    {
        return m_settingsKey;
    }
    /// Throws InternalException without a settings key.
    String geometrySettingKey() const;
    std::shared_ptr<SettingsProperty> geometrySetting(const String& key = String());

    void SetMenuBar(wxMenuBar* menuBar) override;

    /// Painting over the line under the menu bar in the themed mode has no GTK counterpart;
    /// the flag is kept for callers.
    bool fixMenuSeparator = true;

private:
    void init();
    String m_settingsKey;
};

} // namespace orvo::gui::wx
