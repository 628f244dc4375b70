#pragma once
// What the program does with update checks: which manifest it asks for, whether the version it
// names is newer, what it tells the user after an automatic or a requested check, and where the
// installer goes. The windows (notification, toaster, task dialog, progress dialog) stand behind
// AppUpdaterView; the texts and choices they show are made here, so this builds and is tested
// without a display.

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_appupdatechecker.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo {
class ISettings;
}

namespace orvo::gui::wx {

enum class NotificationKind
{
    Error = 1,
    Information = 2,
    Custom = 3,
};

/// One message about a check, in both of its forms: for the notification area when the
/// application has one, and as a toaster otherwise.
struct UpdateMessage
{
    enum class Kind
    {
        CheckError,
        UpToDate,
        UpdateAvailable,
    };
    Kind kind = Kind::CheckError;

    NotificationKind notificationKind = NotificationKind::Information;
    String notificationText; ///< HTML
    String notificationIcon; ///< empty for the error and information kinds
    /// Labels of the notification's actions; the first one accepts the offer.
    std::vector<String> actions;

    String title;
    String toasterText;
    String toasterIcon;
    String linkLabel; ///< the toaster's link that accepts the offer; empty when none

    /// Downloads and installs the offered update; does nothing once the updater is gone.
    std::function<void()> accept;
};

/// The modal question after a requested check that found a newer version.
struct UpdateQuestion
{
    String caption;
    String icon;
    String mainInstruction;
    String content;
    int commandId = 5103;
    String commandLabel;
    String commandNote;
    String commandIcon;
    int cancelId = 5101;
    String cancelLabel;
    String verificationText;
    bool verificationChecked = true;
};

struct UpdateAnswer
{
    int id = 5101;
    bool verificationChecked = true;
};

/// The windows of the update checks; the GUI library implements it.
class AppUpdaterView
{
public:
    virtual ~AppUpdaterView();
    /// Shows the message where the application shows such messages (replacing any other).
    virtual void showMessage(const UpdateMessage& message) = 0;
    /// Closes the message still showing, if any.
    virtual void closeMessages() = 0;
    virtual UpdateAnswer askUpdateQuestion(const UpdateQuestion& question) = 0;
    /// Opens the progress dialog of the download (modeless).
    virtual void showProgress(const AppUpdateItem& item, const std::shared_ptr<AppUpdateProgressShared>& progress) = 0;
};

class AppUpdater : public GuardedObject
{
public:
    static constexpr const wchar_t* kEnabledKey = L"updates/enabled";
    static constexpr const wchar_t* kBetaChannelKey = L"update_use_beta_channel";
    /// Scheme and host of the update server, e.g. "https://updates.example"; empty: none.
    static constexpr const wchar_t* kServerKey = L"updates/server";
    static constexpr const char* kTestingVariable = "Tesk_UPDATES_TESTING_URL";
    static constexpr const wchar_t* kStablePath = L"/check/tesk.xml";
    static constexpr const wchar_t* kBetaPath = L"/check/beta/tesk.xml";

    AppUpdater(AppUpdaterView& view, ISettings& settings, const String& appTitle,
               const String& runningVersion = AppVersionText());
    ~AppUpdater() override;

    /// The manifest address of the channel the settings choose; empty without a server.
    String updateAddress() const;
    /// The address in Tesk_UPDATES_TESTING_URL, empty when it is unset.
    static String testingAddress();

    /// At start-up: a check only when "updates/enabled" is on; tells the user only of a newer version.
    void checkForUpdatesAuto(const String& address);
    /// Asked for by the user: every outcome is told.
    void checkForUpdates(const String& address);
    /// A requested check of the testing address, when there is one.
    void checkForUpdatesTesting();

    void onCheckFinished(const AppUpdateInfo& info);
    /// Names the installer in the Downloads folder, starts the download and opens the progress
    /// dialog; exceptions of starting the download go to the caller.
    void downloadAndInstall(const AppUpdateItem& item);
    void closeMessages();

    void showCheckError(const String& error);
    void showUpToDate();
    void showUpdateNotification(const AppUpdateItem& item);
    void showUpdateQuestion(const AppUpdateItem& item);

    /// "Setup <name> <version> Update.exe" with both cleaned.
    static String installerFileName(const AppUpdateItem& item);
    /// ASCII letters, digits and "." stay; a space stays after a character that is not a space.
    static String cleanFileNamePart(const String& text);

    AppUpdateChecker& checker()
    {
        return *m_checker;
    }
    /// Where installers go; the user's Downloads folder while empty.
    void setDownloadFolder(const String& folder)
    {
        m_downloadFolder = folder;
    }

private:
    void start(const String& address, bool manual);
    bool enabled() const;

    AppUpdaterView& m_view;
    ISettings& m_settings;
    String m_appTitle;
    String m_runningVersion;
    String m_downloadFolder;
    std::unique_ptr<AppUpdateChecker> m_checker;
};

} // namespace orvo::gui::wx
