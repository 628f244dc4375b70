#pragma once
// The windows of the update checks: a message in the notification area (or a toaster at the
// main window's corner where there is none), the modal update question, and the modeless
// progress dialog of an installer download with its release notes and Install button. GUI
// thread.

#include <memory>

#include "orvo/orvo_appupdater.h"
#include "orvo/orvo_appupdaterprogress.h"
#include "orvo/orvo_gui_wx_dialog.h"

namespace orvo::gui::wx {

class AnimTimer;
class Button;
class HtmlView;
class Label;
class Notification;
class ProgressBar;
class SimpleToaster;

class AppUpdaterProgressDialog : public Dialog
{
public:
    static constexpr const wchar_t* kGeometryKey = L"AppUpdaterProgressDialog/geometry";

    /// The launcher starts the verified installer; the default one starts it detached and
    /// closes the top window.
    AppUpdaterProgressDialog(wxWindow* parent, const AppUpdateItem& item,
                             const std::shared_ptr<AppUpdateProgressShared>& progress,
                             std::unique_ptr<InstallerLauncher> launcher = nullptr);
    ~AppUpdaterProgressDialog() override;

    /// Install.
    void accept() override;

    const AppUpdaterProgress& model() const
    {
        return *m_model;
    }
    /// One animation tick's work, for a caller that drives it.
    void onProgressTick();

    Label* whatsNewLabel() const
    {
        return m_whatsNewLabel;
    }
    HtmlView* whatsNewView() const
    {
        return m_whatsNewView;
    }
    Label* stateLabel() const
    {
        return m_stateLabel;
    }
    Label* detailLabel() const
    {
        return m_detailLabel;
    }
    ProgressBar* progressBar() const
    {
        return m_progressBar;
    }
    Button* installButton() const
    {
        return m_installButton;
    }
    Button* closeButton() const
    {
        return m_closeButton;
    }

private:
    void showModel();

    std::unique_ptr<InstallerLauncher> m_launcher;
    std::unique_ptr<AppUpdaterProgress> m_model;
    Label* m_whatsNewLabel = nullptr;
    HtmlView* m_whatsNewView = nullptr;
    Label* m_stateLabel = nullptr;
    Label* m_detailLabel = nullptr;
    ProgressBar* m_progressBar = nullptr;
    Button* m_installButton = nullptr;
    Button* m_closeButton = nullptr;
    RefCountedGuardedPtr<AnimTimer> m_animTimer;
    bool m_attentionRequested = false;
};

class AppUpdaterWindows : public AppUpdaterView
{
public:
    AppUpdaterWindows();
    ~AppUpdaterWindows() override;

    void showMessage(const UpdateMessage& message) override;
    void closeMessages() override;
    UpdateAnswer askUpdateQuestion(const UpdateQuestion& question) override;
    void showProgress(const AppUpdateItem& item, const std::shared_ptr<AppUpdateProgressShared>& progress) override;

    SimpleToaster* toaster() const
    {
        return m_toaster.get();
    }
    const std::shared_ptr<Notification>& notification() const
    {
        return m_notification;
    }
    AppUpdaterProgressDialog* progressDialog() const
    {
        return m_progress.get();
    }

private:
    GuardedPtr<SimpleToaster> m_toaster;
    std::shared_ptr<Notification> m_notification;
    GuardedPtr<AppUpdaterProgressDialog> m_progress;
};

} // namespace orvo::gui::wx
