#pragma once
// Short messages in small floating frames at the lower right corner of the main window: an
// icon, a text that may carry links, a close button and optional action buttons. They fade in
// and out, may dismiss themselves after a time and stack upwards. Any code posts one with a
// level, keeps the shared pointer to change or dismiss it later, or finds it by its id.

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_string.h"

class wxHtmlLinkEvent;

namespace orvo::gui::wx {

class Button;
class HtmlView;
class ImageWidget;
class NotificationController;
class NotificationPanel;
class ShadowDecoratorFrame;

struct NotificationAction
{
    String label;
    String toolTip;
    std::function<void()> callback;
    /// The button first dismisses the notification and is drawn as the primary one.
    bool dismiss = false;
};

class Notification : public std::enable_shared_from_this<Notification>
{
public:
    Notification();

    /// Only while shown: the panel counts the time from now and fades out when it has passed.
    void setTimeout(int milliseconds);

    /// 1 error, 2 warning, 3 information.
    int level = 3;
    Icon icon;
    /// The body of an HTML page.
    String text;
    /// 32 upper-case hexadecimal digits of a new UUID.
    std::string id;
    std::vector<NotificationAction> actions;
    std::function<void(const String& target)> onLink;
    GuardedPtr<NotificationPanel> panel;
};

class NotificationPopupFrame : public wxFrame
{
public:
    explicit NotificationPopupFrame(wxWindow* parent);
};

class NotificationPanel : public Panel
{
public:
    NotificationPanel(NotificationPopupFrame* frame, NotificationController* controller,
                      const std::shared_ptr<Notification>& notification);
    ~NotificationPanel() override;

    void dismiss();
    void fadeIn();
    void fadeOut();
    void close();
    /// One step of the 30 ms timer.
    void onTimer();
    int alphaAt(long t) const;

    void setMaxAlpha(int alpha)
    {
        m_maxAlpha = alpha;
    }
    int maxAlpha() const
    {
        return m_maxAlpha;
    }
    int alpha() const
    {
        return m_alpha;
    }
    bool fading() const
    {
        return m_fading;
    }
    bool fadingIn() const
    {
        return m_fadeIn;
    }
    int timeout() const
    {
        return m_timeout;
    }
    bool timerRunning() const
    {
        return m_timer.IsRunning();
    }
    const std::shared_ptr<Notification>& notification() const
    {
        return m_notification;
    }
    NotificationPopupFrame* frame() const
    {
        return m_frame;
    }
    ImageWidget* iconWidget() const
    {
        return m_iconWidget;
    }
    HtmlView* htmlView() const
    {
        return m_htmlView;
    }
    Button* closeButton() const
    {
        return m_closeButton;
    }
    const std::vector<Button*>& actionButtons() const
    {
        return m_actionButtons;
    }
    ShadowDecoratorFrame* shadow() const
    {
        return m_shadow;
    }

private:
    friend class Notification;
    friend class NotificationController;
    void setAlpha(int alpha);
    void onLinkClicked(wxHtmlLinkEvent& event);

    NotificationController* m_controller;
    std::shared_ptr<Notification> m_notification;
    ImageWidget* m_iconWidget = nullptr;
    HtmlView* m_htmlView = nullptr;
    Button* m_closeButton = nullptr;
    std::vector<Button*> m_actionButtons;
    ShadowDecoratorFrame* m_shadow = nullptr;
    NotificationPopupFrame* m_frame = nullptr;
    int m_maxAlpha = 255;
    int m_alpha = 255;
    bool m_fading = false;
    bool m_fadeIn = false;
    int m_fadeDuration = 300;
    wxTimer m_timer;
    wxStopWatch m_stopwatch;
    bool m_destroyFrameOnClose = true;
    int m_timeout = 0;
    bool m_canBlend = false;
};

class NotificationController : public wxEvtHandler, public GuardedObject
{
public:
    static NotificationController& instance();

    /// Throws orvo::Exception "NotificationController: main window already set" while one is.
    void setMainWindow(wxWindow* window);
    bool hasMainWindow() const;
    wxWindow* mainWindow() const
    {
        return m_mainWindow.get();
    }
    std::shared_ptr<Notification> find(const std::string& id) const;
    void add(const std::shared_ptr<Notification>& notification);
    void remove(const std::shared_ptr<Notification>& notification);
    void layoutPanels();
    void postDeferredUpdate();
    const std::list<std::shared_ptr<Notification>>& notifications() const
    {
        return m_notifications;
    }

private:
    NotificationController() = default;
    void createPanel(const std::shared_ptr<Notification>& notification);

    wxWeakRef<wxWindow> m_mainWindow;
    std::list<std::shared_ptr<Notification>> m_notifications;
    bool m_layoutPending = false;
};

std::shared_ptr<Notification> ShowInfoNotification(const String& text,
                                                   const std::vector<NotificationAction>& actions = {});
std::shared_ptr<Notification> ShowWarningNotification(const String& text,
                                                      const std::vector<NotificationAction>& actions = {});
std::shared_ptr<Notification> ShowErrorNotification(const String& text,
                                                    const std::vector<NotificationAction>& actions = {});
std::shared_ptr<Notification> ShowNotification(int level, const Icon& icon, const String& text,
                                               const std::vector<NotificationAction>& actions = {});
void DismissNotification(const std::shared_ptr<Notification>& notification);
void DismissNotificationById(const std::string& id);
void DismissWeakNotification(const std::weak_ptr<Notification>& notification);

} // namespace orvo::gui::wx
