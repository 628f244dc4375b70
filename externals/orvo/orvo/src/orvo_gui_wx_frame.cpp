#include "orvo/orvo_gui_wx_frame.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_menubar.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowgeometry.h"
#include "orvo/orvo_settingsproperties.h"

namespace orvo::gui::wx {

Frame::Frame(wxWindow* parent, const String& title, long style, wxWindowID id)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, style, "frame")
{
    init();
}

Frame::Frame(wxWindow* parent, const String& title, long style, const String& name, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, size, style, name)
{
    init();
}

Frame::Frame(wxWindow* parent, const String& title, const String& name, const wxPoint& position, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, position, size, kFloatingStyle, name)
{
    init();
}

Frame::~Frame() = default;

void Frame::init()
{
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    TrackNormalRect(this);
}

String Frame::geometrySettingKey() const
{
    if (m_settingsKey.empty())
        throw InternalException(L"geometrySettingKey: Must set a default via setSettingsKey first");
    return m_settingsKey + L"/geometry";
}

std::shared_ptr<SettingsProperty> Frame::geometrySetting(const String& key)
{
    return GeometrySetting(this, key.empty() ? geometrySettingKey() : key);
}

void Frame::SetMenuBar(wxMenuBar* menuBar)
{
    if (auto* old = dynamic_cast<MenuBar*>(GetMenuBar()))
        Unbind(wxEVT_MENU, &MenuBar::onMenu, old);
    wxFrame::SetMenuBar(menuBar);
    if (auto* bar = dynamic_cast<MenuBar*>(menuBar))
        Bind(wxEVT_MENU, &MenuBar::onMenu, bar);
}

} // namespace orvo::gui::wx
