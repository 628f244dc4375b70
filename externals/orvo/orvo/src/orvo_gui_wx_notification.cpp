#include "orvo/orvo_gui_wx_notification.h"

#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_shadowdecoratorframe.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_uuid.h"

namespace orvo::gui::wx {

namespace {
const char* const kCrossPath =
    "M 4.7089844,3.2949219 3.2929688,4.7050781 6.5878906,8 3.2929688,11.291016 4.7089844,12.707031 8,9.4121094 "
    "11.294922,12.707031 12.705078,11.291016 9.4140625,8 12.705078,4.7050781 11.294922,3.2949219 8,6.5859375 Z";

std::shared_ptr<Notification> post(int level, const Icon& icon, const String& text,
                                   const std::vector<NotificationAction>& actions)
{
    auto n = std::make_shared<Notification>();
    n->level = level;
    n->icon = icon;
    n->text = text;
    n->actions = actions;
    NotificationController::instance().add(n);
    return n;
}
} // namespace

Notification::Notification() : id(Uuid(Uuid::Generate).toPackedString())
{
}

void Notification::setTimeout(int milliseconds)
{
    NotificationPanel* p = panel.get();
    if (!p)
        return;
    p->m_timeout = milliseconds;
    p->m_stopwatch.Start();
    if (!p->m_timer.IsRunning())
        p->m_timer.Start(30);
}

NotificationPopupFrame::NotificationPopupFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, L"NotificationPanel", wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR,
              L"NotificationPanel")
{
    MakeFloating(this, false);
}

NotificationPanel::NotificationPanel(NotificationPopupFrame* frame, NotificationController* controller,
                                     const std::shared_ptr<Notification>& n)
    : Panel(frame, 0), m_controller(controller), m_notification(n), m_frame(frame), m_timer(this)
{
    m_stopwatch.Start();
    m_canBlend = CanBlendWindows();
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTimer(); });
    setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    const int p = WindowScalePercent(this);

    Icon icon = n->icon;
    if (icon.isEmpty())
        icon = FindThemedPng(std::string(n->level == 1 ? "error.png" : n->level == 2 ? "warning.png" : "info.png"));
    if (!icon.isEmpty())
    {
        m_iconWidget = new ImageWidget(this, icon);
        m_iconWidget->SetBackgroundColour(backgroundColour());
    }
    m_htmlView = new HtmlView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxHSCROLL, L"htmlWindow");
    m_htmlView->SetBackgroundColour(backgroundColour());
    m_htmlView->SetHTMLBackgroundColour(backgroundColour());

    m_closeButton = new Button(this, IconFromSvgPath(kCrossPath, GetSystemColour(wxSYS_COLOUR_WINDOWTEXT)), String(),
                               wxBORDER_NONE);
    m_closeButton->setBackground(SmartColour(wxSYS_COLOUR_WINDOW));
    m_closeButton->setIconColour(SmartColour(wxSYS_COLOUR_BTNFACE));
    m_closeButton->SetMinSize(ScaleSize(this, 24, 24));
    m_closeButton->SetSize(ScaleSize(this, 24, 24));
    m_closeButton->clicked.connect(this, &NotificationPanel::dismiss);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->AddStretchSpacer();
    GuardedPtr<NotificationPanel> self(this);
    for (const NotificationAction& action : n->actions)
    {
        auto* button = new Button(this, action.label);
        button->SetToolTip(action.toolTip);
        if (action.dismiss)
        {
            button->setBackground(SystemTintColour(wxSYS_COLOUR_WINDOW, 0.8, wxSYS_COLOUR_HIGHLIGHT));
            button->setForeground(SmartColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
            button->setIconColour(SmartColour(wxSYS_COLOUR_HIGHLIGHT));
        }
        std::weak_ptr<Notification> weak = n;
        const auto callback = action.callback;
        const bool dismissing = action.dismiss;
        button->clicked.connect([self, weak, callback, dismissing] {
            if (dismissing)
            {
                if (std::shared_ptr<Notification> alive = weak.lock())
                {
                    NotificationPanel* shown = alive->panel.get();
                    NotificationController::instance().remove(alive);
                    if (shown && self.get())
                        shown->dismiss();
                }
                if (callback)
                    callback();
            }
            else if (callback)
                callback();
        });
        buttonRow->Add(button, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, ScaleByPercent(p, 5));
        m_actionButtons.push_back(button);
    }

    const int border = DefaultMargin();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (m_iconWidget)
        row->Add(m_iconWidget, 0, wxTOP | wxBOTTOM | wxLEFT, border);
    row->Add(m_htmlView, 1, wxEXPAND | wxALL, border);
    row->Add(m_closeButton, 0, wxALL, border);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND);
    sizer->Add(buttonRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(sizer);
    m_htmlView->Bind(wxEVT_HTML_LINK_CLICKED, &NotificationPanel::onLinkClicked, this);

    const int w =
        FontScreenDC(GetFont()).GetTextExtent(L"1234567890 1234567890 1234567890 1234567890 1234567890 1234567890").x;
    SetMinSize(wxSize(w, -1));
    SetSize(w, -1);
    Layout();
    m_htmlView->SetPage(ThemedHtmlPage(n->text, backgroundColour(), GetSystemColour(wxSYS_COLOUR_WINDOWTEXT),
                                       GetSystemColour(wxSYS_COLOUR_HIGHLIGHT)));
    if (wxHtmlContainerCell* cell = m_htmlView->GetInternalRepresentation())
    {
        cell->Layout(m_htmlView->GetClientSize().x);
        m_htmlView->SetMinSize(wxSize(-1, cell->GetHeight()));
        const wxSize best = GetBestSize();
        SetSize(std::max(best.x, w), best.y);
        Layout();
    }
    m_shadow = new ShadowDecoratorFrame(this, ShadowPainter(ScaleByPercent(p, 16), 1.0));
}

NotificationPanel::~NotificationPanel()
{
    m_timer.Stop();
}

int NotificationPanel::alphaAt(long t) const
{
    if (t < m_fadeDuration)
        return static_cast<int>(double(m_fadeIn ? t : m_fadeDuration - t) * m_maxAlpha / m_fadeDuration);
    return m_fadeIn ? m_maxAlpha : 0;
}

void NotificationPanel::setAlpha(int alpha)
{
    if (alpha == m_alpha)
        return;
    if (m_canBlend)
        m_frame->SetTransparent(static_cast<wxByte>(alpha));
    m_alpha = alpha;
}

void NotificationPanel::fadeIn()
{
    Show();
    m_frame->SetClientSize(GetSize());
    m_fading = m_fadeIn = true;
    m_fadeDuration = 300;
    setAlpha(0);
    m_frame->ShowWithoutActivating();
    m_stopwatch.Start();
    m_timer.Start(30);
}

void NotificationPanel::fadeOut()
{
    m_fading = true;
    m_fadeIn = false;
    m_fadeDuration = 300;
    m_stopwatch.Start();
    m_timer.Start(30);
}

void NotificationPanel::onTimer()
{
    if (m_fading)
    {
        const long t = m_stopwatch.Time();
        setAlpha(alphaAt(t));
        if (t >= m_fadeDuration)
        {
            if (m_timeout == 0)
                m_timer.Stop();
            m_fading = false;
            m_stopwatch.Start();
            if (!m_fadeIn)
            {
                m_timer.Stop();
                close();
            }
        }
        return;
    }
    if (m_timeout)
    {
        if (!m_timer.IsRunning())
            m_timer.Start(30);
        else if (m_stopwatch.Time() > m_timeout)
        {
            // The time is up: the notification goes from the list as by its own dismissal.
            dismiss();
        }
    }
}

void NotificationPanel::close()
{
    m_timer.Stop();
    Hide();
    m_frame->Hide();
    if (m_destroyFrameOnClose)
    {
        wxWeakRef<wxWindow> frame(m_frame);
        MessageDelegateServer::instance().post(makeMessageDelegate([frame] {
            if (wxWindow* f = frame.get())
                f->Destroy();
        }));
    }
}

void NotificationPanel::dismiss()
{
    std::shared_ptr<Notification> n = std::move(m_notification);
    if (n)
    {
        n->panel = nullptr;
        m_controller->remove(n);
    }
    if (IsShown() && m_frame->IsShown())
        fadeOut();
    else
    {
        m_fading = false;
        close();
    }
}

void NotificationPanel::onLinkClicked(wxHtmlLinkEvent& event)
{
    if (m_notification && m_notification->onLink)
        m_notification->onLink(String(event.GetLinkInfo().GetHref()));
}

NotificationController& NotificationController::instance()
{
    static NotificationController* controller = new NotificationController();
    return *controller;
}

void NotificationController::setMainWindow(wxWindow* window)
{
    if (hasMainWindow())
        throw Exception(L"NotificationController: main window already set");
    m_mainWindow = window;
    if (!window)
        return;
    GuardedPtr<NotificationController> self(this);
    window->Bind(wxEVT_SIZE, [self](wxSizeEvent& e) {
        e.Skip();
        if (NotificationController* c = self.get())
            c->postDeferredUpdate();
    });
    auto now = [self, window](wxEvent& e) {
        e.Skip();
        NotificationController* c = self.get();
        if (c && c->m_mainWindow.get() == window)
            c->layoutPanels();
    };
    window->Bind(wxEVT_SIZING, now);
    window->Bind(wxEVT_MOVE, now);
    window->Bind(wxEVT_ACTIVATE, now);
    window->Bind(wxEVT_PAINT, now);
}

bool NotificationController::hasMainWindow() const
{
    return m_mainWindow.get() != nullptr;
}

std::shared_ptr<Notification> NotificationController::find(const std::string& id) const
{
    for (const auto& n : m_notifications)
        if (n->id == id)
            return n;
    return nullptr;
}

void NotificationController::add(const std::shared_ptr<Notification>& n)
{
    if (!n)
        return;
    if (m_notifications.size() >= 268435455)
        throw std::length_error("list too long");
    m_notifications.push_back(n);
    if (!n->panel.get())
        createPanel(n);
}

void NotificationController::createPanel(const std::shared_ptr<Notification>& n)
{
    wxWindow* main = m_mainWindow.get();
    if (!main)
        return;
    auto* frame = new NotificationPopupFrame(main);
    auto* panel = new NotificationPanel(frame, this, n);
    n->panel = panel;
    panel->setMaxAlpha(248);
    if (!panel->fading() && frame->IsShown())
        panel->setAlpha(248);
    frame->SetClientSize(panel->GetSize());
    layoutPanels();
    panel->fadeIn();
}

void NotificationController::remove(const std::shared_ptr<Notification>& n)
{
    if (!n)
        return;
    std::shared_ptr<Notification> keep = n;
    m_notifications.remove(keep);
    if (NotificationPanel* panel = keep->panel.get())
        panel->dismiss();
}

void NotificationController::layoutPanels()
{
    m_layoutPending = false;
    wxWindow* main = m_mainWindow.get();
    if (!main)
        return;
    const int p = WindowScalePercent(main);
    const int inset = (p * 10) / 100;
    const int gap = (p * 10) / 100;
    const wxSize client = main->GetClientSize();
    const wxPoint corner = main->ClientToScreen(wxPoint(client.x - 1, client.y - 1));
    const int right = corner.x - inset;
    int y = corner.y - inset;
    for (const auto& n : m_notifications)
    {
        NotificationPanel* panel = n->panel.get();
        if (!panel || !panel->frame())
            continue;
        const wxSize size = panel->frame()->GetSize();
        const wxPoint at(right - size.x, y - size.y);
        if (panel->frame()->GetPosition() != at)
            panel->frame()->Move(at);
        y -= size.y + gap;
    }
}

void NotificationController::postDeferredUpdate()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    GuardedPtr<NotificationController> self(this);
    MessageDelegateServer::instance().post(makeMessageDelegate([self] {
        if (NotificationController* c = self.get())
            c->layoutPanels();
    }));
}

std::shared_ptr<Notification> ShowInfoNotification(const String& text, const std::vector<NotificationAction>& actions)
{
    return post(3, Icon(), text, actions);
}

std::shared_ptr<Notification> ShowWarningNotification(const String& text, const std::vector<NotificationAction>& actions)
{
    return post(2, Icon(), text, actions);
}

std::shared_ptr<Notification> ShowErrorNotification(const String& text, const std::vector<NotificationAction>& actions)
{
    return post(1, Icon(), text, actions);
}

std::shared_ptr<Notification> ShowNotification(int level, const Icon& icon, const String& text,
                                               const std::vector<NotificationAction>& actions)
{
    return post(level, icon, text, actions);
}

void DismissNotification(const std::shared_ptr<Notification>& notification)
{
    NotificationController::instance().remove(notification);
}

void DismissNotificationById(const std::string& id)
{
    if (std::shared_ptr<Notification> n = NotificationController::instance().find(id))
        NotificationController::instance().remove(n);
}

void DismissWeakNotification(const std::weak_ptr<Notification>& notification)
{
    if (std::shared_ptr<Notification> n = notification.lock())
        NotificationController::instance().remove(n);
}

} // namespace orvo::gui::wx
