#include "orvo/orvo_gui_wx_appupdaterwindows.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_htmlview.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_notification.h"
#include "orvo/orvo_gui_wx_progressbar.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_gui_wx_toaster.h"
#include "orvo/orvo_gui_wx_windowgeometry.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

String html(const wxColour& c)
{
    return AppUpdaterProgress::htmlColour(c.Red(), c.Green(), c.Blue());
}

/// Settings of the running application, none in a process without one.
ISettings* appSettings()
{
    try
    {
        return &GetAppSettings();
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

} // namespace

// ---- progress dialog -----------------------------------------------------------------------

AppUpdaterProgressDialog::AppUpdaterProgressDialog(wxWindow* parent, const AppUpdateItem& item,
                                                   const std::shared_ptr<AppUpdateProgressShared>& progress,
                                                   std::unique_ptr<InstallerLauncher> launcher)
    : Dialog(parent, AppUpdaterProgress::caption(AppTitle()), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_launcher(std::move(launcher))
{
    if (!m_launcher)
        m_launcher = std::make_unique<DetachedInstallerLauncher>([] {
            if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
                top->Close(false);
        });
    m_model = std::make_unique<AppUpdaterProgress>(item, progress, *m_launcher);

    m_whatsNewLabel = new Label(this, m_model->whatsNewLabel());
    m_whatsNewView = new HtmlView(this, wxID_ANY);
    m_whatsNewView->SetName("htmlWindow");
    m_stateLabel = new Label(this, m_model->stateLabel());
    m_detailLabel = new Label(this, m_model->detailLabel());
    m_progressBar = new ProgressBar(this, wxID_ANY, AppUpdaterProgress::kRange);
    m_installButton = new Button(this, translate(String(L"Install")), 0, wxID_OK);
    m_installButton->Enable(false);
    m_closeButton = CreateCancelButton(this);

    const int border = ScaleSize(this, 5, 5).x;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_whatsNewLabel, 0, wxEXPAND | wxBOTTOM, border);
    column->Add(m_whatsNewView, 1, wxEXPAND | wxBOTTOM, border);
    column->Add(m_progressBar, 0, wxEXPAND | wxBOTTOM, border);
    column->Add(m_stateLabel, 0, wxEXPAND | wxBOTTOM, border);
    column->Add(m_detailLabel, 0, wxEXPAND | wxBOTTOM, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_installButton, 0, wxRIGHT, border);
    buttons->Add(m_closeButton, 0);
    column->Add(buttons, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, border);
    SetSizer(outer);

    m_animTimer = AnimTimer::acquire();
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.connect(this, &AppUpdaterProgressDialog::onProgressTick);
    m_model->changed.connect(this, &AppUpdaterProgressDialog::showModel);

    const wxColour foreground = App::isDarkTheme() ? wxColour(200, 200, 200) : GetForegroundColour();
    m_whatsNewView->SetPage(AppUpdaterProgress::whatsNewPage(m_model->item().whats_new,
                                                             html(GetSystemColour(wxSYS_COLOUR_WINDOW)), html(foreground)));

    SetSize(ScaleSize(this, 480, 480));
    Centre(wxBOTH);
    if (ISettings* settings = appSettings())
        geometrySetting(kGeometryKey)->load(*settings);
    showModel();
}

AppUpdaterProgressDialog::~AppUpdaterProgressDialog()
{
    if (ISettings* settings = appSettings())
        geometrySetting(kGeometryKey)->save(*settings);
    if (AnimTimer* timer = m_animTimer.get())
        timer->tick.disconnect(this);
}

void AppUpdaterProgressDialog::onProgressTick()
{
    m_model->onProgressTick();
}

void AppUpdaterProgressDialog::showModel()
{
    const AppUpdaterProgress& m = *m_model;
    if (String(m_stateLabel->GetLabel()) != m.stateLabel())
        m_stateLabel->SetLabel(m.stateLabel());
    if (String(m_detailLabel->GetLabel()) != m.detailLabel())
        m_detailLabel->SetLabel(m.detailLabel());
    m_detailLabel->SetToolTip(m.detailToolTip());
    if (String(m_closeButton->GetLabel()) != m.cancelLabel())
        m_closeButton->SetLabel(m.cancelLabel());
    switch (m.barState())
    {
    case AppUpdaterProgress::BarState::Pulse:
        m_progressBar->Pulse();
        break;
    case AppUpdaterProgress::BarState::Error:
        m_progressBar->setState(2);
        break;
    case AppUpdaterProgress::BarState::Normal:
        m_progressBar->setState(1);
        if (m_progressBar->GetValue() != m.barValue())
            m_progressBar->SetValue(m.barValue());
        break;
    }
    if (m_installButton->IsEnabled() != m.installEnabled())
    {
        m_installButton->Enable(m.installEnabled());
        m_installButton->Show();
        Layout();
    }
    // The toolkit's request first yields to the running event loop, so it needs one.
    if (m.attentionRequested() && !m_attentionRequested && wxEventLoopBase::GetActive())
    {
        m_attentionRequested = true;
        RequestUserAttention(wxUSER_ATTENTION_INFO);
    }
}

void AppUpdaterProgressDialog::accept()
{
    m_model->accept();
    Dialog::accept();
}

// ---- the messages --------------------------------------------------------------------------

AppUpdaterWindows::AppUpdaterWindows() = default;

AppUpdaterWindows::~AppUpdaterWindows()
{
    closeMessages();
}

void AppUpdaterWindows::closeMessages()
{
    if (SimpleToaster* toaster = m_toaster.get())
        toaster->hide(0, 0);
    m_toaster = nullptr;
    if (m_notification)
        NotificationController::instance().remove(m_notification);
    m_notification.reset();
}

void AppUpdaterWindows::showMessage(const UpdateMessage& message)
{
    closeMessages();
    if (NotificationController::instance().hasMainWindow())
    {
        auto notification = std::make_shared<Notification>();
        switch (message.notificationKind)
        {
        case NotificationKind::Error:
            notification->level = 1;
            break;
        case NotificationKind::Information:
        case NotificationKind::Custom:
            notification->level = 3;
            break;
        }
        notification->text = message.notificationText;
        if (!message.notificationIcon.empty())
            notification->icon = FindPng(message.notificationIcon);
        for (size_t i = 0; i < message.actions.size(); ++i)
        {
            NotificationAction action;
            action.label = message.actions[i];
            // The first action accepts the offer; the others only close the notification.
            if (i == 0)
                action.callback = message.accept;
            action.dismiss = i == 0;
            notification->actions.push_back(std::move(action));
        }
        NotificationController::instance().add(notification);
        m_notification = notification;
        return;
    }
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!owner)
        return;
    auto* toaster = new SimpleToaster(owner);
    toaster->setDestroyOnClose();
    toaster->setPlacement(wxPoint(1, 1), wxRIGHT | wxBOTTOM);
    toaster->setTranslucent();
    toaster->setTexts(message.title, message.toasterText);
    toaster->setIcon(FindPng(message.toasterIcon));
    if (!message.linkLabel.empty())
    {
        toaster->setLink(message.linkLabel);
        auto accept = message.accept;
        toaster->linkClicked.connect([accept] {
            if (accept)
                accept();
        });
    }
    toaster->fit();
    toaster->show(300, 1);
    m_toaster = toaster;
}

UpdateAnswer AppUpdaterWindows::askUpdateQuestion(const UpdateQuestion& question)
{
    TaskDialogSpec spec;
    spec.caption = question.caption;
    spec.icon = FindPng(question.icon);
    spec.mainInstruction = question.mainInstruction;
    spec.content = question.content;
    spec.commandLinks.push_back(
        ButtonSpec(question.commandId, question.commandLabel, 0, 0x900, FindPng(question.commandIcon), question.commandNote));
    spec.buttons.push_back(ButtonSpec(question.cancelId, question.cancelLabel, 0, wxALIGN_CENTRE_HORIZONTAL));
    spec.verificationText = question.verificationText;
    spec.verificationChecked = question.verificationChecked;
    auto* dialog = new TaskDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, spec);
    UpdateAnswer answer;
    answer.id = dialog->ShowModal();
    answer.verificationChecked = dialog->isVerificationChecked();
    dialog->Destroy();
    return answer;
}

void AppUpdaterWindows::showProgress(const AppUpdateItem& item, const std::shared_ptr<AppUpdateProgressShared>& progress)
{
    auto* dialog = new AppUpdaterProgressDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, item, progress);
    dialog->setDestroyOnClose(true);
    dialog->Show();
    m_progress = dialog;
}

} // namespace orvo::gui::wx
