#pragma once
// The library's own tool tips in place of the system's: one service watches the mouse through
// the application's event filter and, paced by the shared animation timer, shows the tool-tip
// text of the window under the mouse in a click-through frame that holds an HTML view, so tips
// can carry light markup and follow the theme.

#include <wx/window.h>
#include <wx/weakref.h>

#include <chrono>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_transientframe.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class AnimTimer;
class HtmlView;

class ToolTip : public TransientFrame
{
public:
    explicit ToolTip(wxWindow* owner);
    ~ToolTip() override;

    void showFor(wxWindow* window, int mouseX, int mouseY);
    /// Markup after "<!--html-->" is used as it is; any other text is escaped, line breaks kept.
    void setText(const String& text);
    /// The laid-out size of the text (cached until the text changes).
    wxSize bestSize();
    void position(wxWindow* window, int mouseX, int mouseY);

    const String& text() const
    {
        return m_text;
    }
    /// The body of the page handed to the view.
    const String& body() const
    {
        return m_body;
    }
    wxWindow* target() const
    {
        return m_target;
    }
    HtmlView* view() const
    {
        return m_view;
    }

private:
    HtmlView* m_view = nullptr;
    String m_text;
    String m_body;
    wxSize m_bestSize{0, 0};
    wxWeakRef<wxWindow> m_target;
};

class ToolTipService : public GuardedObject
{
public:
    static ToolTipService& instance();

    /// Once per run: connects to the animation timer, turns the system's tips off and filters
    /// the application's events.
    void install();
    void uninstall();
    void setShowDelay(double seconds)
    {
        m_showDelay = seconds;
    }
    void setHideDelay(double seconds)
    {
        m_hideDelay = seconds;
    }
    double showDelay() const
    {
        return m_showDelay;
    }
    double hideDelay() const
    {
        return m_hideDelay;
    }

    /// The tip window, or null before its first need.
    ToolTip* tip() const
    {
        return m_tip.get();
    }
    bool tipShown() const;
    wxWindow* hovered() const
    {
        return m_hovered;
    }
    /// One frame of the animation timer.
    void onTick();
    void hideTip();

private:
    ToolTipService();
    static int filter(void* object, wxEvent& event);
    int filterEvent(wxEvent& event);
    double elapsedSeconds() const;
    void update();
    bool insideTip(const wxWindow* window) const;

    RefCountedGuardedPtr<AnimTimer> m_timer;
    SignalConnectionTemporary m_connection;
    bool m_installed = false;
    double m_showDelay = 0.5;
    double m_hideDelay = 5.0;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
    wxWeakRef<wxWindow> m_hovered;
    wxPoint m_mouse;
    GuardedPtr<ToolTip> m_tip;
};

} // namespace orvo::gui::wx
