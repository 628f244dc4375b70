#include "orvo/orvo_appupdater.h"

#include <cstdlib>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_installersignature.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_variant.h"

namespace orvo::gui::wx {

namespace {

// Error texts are plain text, the notification area shows HTML.
String escapeHtml(const String& text)
{
    String out;
    for (wchar_t c : text.ToStdWstring()) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += String(1, c);
        }
    }
    return out;
}

String threeNumbers(const String& version)
{
    const auto n = ParseVersionNumbers(version);
    return String(L"%0.%1.%2").arg(n[0]).arg(n[1]).arg(n[2]);
}

} // namespace

AppUpdaterView::~AppUpdaterView() = default;

AppUpdater::AppUpdater(AppUpdaterView& view, ISettings& settings, const String& appTitle, const String& runningVersion)
    : m_view(view)
    , m_settings(settings)
    , m_appTitle(appTitle)
    , m_runningVersion(runningVersion)
    , m_checker(std::make_unique<AppUpdateChecker>())
{
    m_checker->updateChecked().connect(this, &AppUpdater::onCheckFinished);
}

AppUpdater::~AppUpdater()
{
    closeMessages();
}

bool AppUpdater::enabled() const
{
    return m_settings.valueForKey(kEnabledKey, Variant(true)).toBool();
}

String AppUpdater::updateAddress() const
{
    String server = m_settings.valueForKey(kServerKey, Variant(String())).toString();
    server.trimRight();
    while (EndsWith(server, L"/"))
        server.RemoveLast();
    if (server.empty())
        return String();
    const bool beta = m_settings.valueForKey(kBetaChannelKey, Variant(false)).toBool();
    return server + (beta ? kBetaPath : kStablePath);
}

String AppUpdater::testingAddress()
{
    const char* value = std::getenv(kTestingVariable);
    return value ? FromUtf8(value) : String();
}

void AppUpdater::checkForUpdatesAuto(const String& address)
{
    if (!enabled()) {
        logging::logInfo(L"Check for updates is disabled");
        return;
    }
    logging::logInfo(L"Checking for updates (auto): " + address);
    start(address, false);
}

void AppUpdater::checkForUpdates(const String& address)
{
    logging::logInfo(L"Checking for updates: " + address);
    start(address, true);
}

void AppUpdater::checkForUpdatesTesting()
{
    const String address = testingAddress();
    if (!address.empty())
        checkForUpdates(address);
}

void AppUpdater::start(const String& address, bool manual)
{
    // A check that cannot start fails like one that could not finish: at start-up nothing may
    // escape, and the user who asked hears why.
    try {
        m_checker->checkForUpdates(address, manual);
    } catch (const Exception& e) {
        logging::logError(L"Update check exception: " + e.message());
        if (manual)
            showCheckError(e.message());
    }
}

void AppUpdater::onCheckFinished(const AppUpdateInfo& info)
{
    if (info.items.empty())
        return;
    const AppUpdateItem& item = info.items.front();
    const bool manual = info.userInitiated;
    try {
        if (!item.error.empty()) {
            logging::logError(L"Update check fail: " + item.error);
            if (manual)
                showCheckError(item.error);
        } else if (IsNewerVersion(item, m_runningVersion)) {
            if (manual)
                showUpdateQuestion(item);
            else
                showUpdateNotification(item);
        } else if (manual) {
            showUpToDate();
        }
    } catch (const Exception& e) {
        logging::logError(L"Update check exception: " + e.message());
        if (manual)
            showCheckError(e.message());
    }
}

void AppUpdater::closeMessages()
{
    m_view.closeMessages();
}

void AppUpdater::showCheckError(const String& error)
{
    closeMessages();
    UpdateMessage m;
    m.kind = UpdateMessage::Kind::CheckError;
    m.notificationKind = NotificationKind::Error;
    m.notificationText =
        translate(String("<b>Update Check Error</b><br/>An error occurred whilst checking for updates:<br/>%0"))
            .arg(escapeHtml(error));
    m.title = translate(String("Update Check Error"));
    m.toasterText = translate(String("An error occurred whilst checking for updates:\n\n%0")).arg(error);
    m.toasterIcon = L"error.48x48.png";
    m_view.showMessage(m);
}

void AppUpdater::showUpToDate()
{
    closeMessages();
    UpdateMessage m;
    m.kind = UpdateMessage::Kind::UpToDate;
    m.notificationKind = NotificationKind::Information;
    m.notificationText = translate(String("<b>No Updates Available</b><br/>You are already up to date.<br/>%0 %1"))
                             .arg(escapeHtml(m_appTitle))
                             .arg(escapeHtml(m_runningVersion));
    m.title = translate(String("No Updates Available"));
    m.toasterText = translate(String("You are already up to date.\n\n%0 %1")).arg(m_appTitle).arg(m_runningVersion);
    m.toasterIcon = L"tick.48x48.png";
    m_view.showMessage(m);
}

void AppUpdater::showUpdateNotification(const AppUpdateItem& item)
{
    closeMessages();
    UpdateMessage m;
    m.kind = UpdateMessage::Kind::UpdateAvailable;
    m.notificationKind = NotificationKind::Custom;
    m.notificationText = translate(String("<b>Update Available</b><br/>%0 version %1 is available to download."))
                             .arg(escapeHtml(m_appTitle))
                             .arg(escapeHtml(item.version));
    m.notificationIcon = L"app-update.png";
    m.actions = {translate(String("Download & Install Update...")), translate(String("Remind Me Later"))};
    m.title = translate(String("Update Available"));
    m.toasterText = translate(String("%0 version %2 available to download.")).arg(m_appTitle).arg(item.version);
    m.linkLabel = translate(String("Download & Install Update..."));
    m.toasterIcon = L"app-update.48x48.png";
    GuardedPtr<AppUpdater> self(this);
    m.accept = [self, item] {
        if (AppUpdater* updater = self.get())
            updater->downloadAndInstall(item);
    };
    m_view.showMessage(m);
}

void AppUpdater::showUpdateQuestion(const AppUpdateItem& item)
{
    closeMessages();
    UpdateQuestion q;
    q.caption = m_appTitle;
    q.icon = L"app-update.48x48.png";
    q.mainInstruction = translate(String("Update %0?")).arg(m_appTitle);
    q.content = translate(String("An newer version is available to download."));
    q.commandLabel = translate(String("Update to version %0")).arg(item.version);
    q.commandNote = translate(String("You are currently running version %0")).arg(threeNumbers(m_runningVersion));
    q.commandIcon = L"go.png";
    q.cancelLabel = translate(String("Cancel"));
    q.verificationText = translate(String("Check for updates automatically"));
    q.verificationChecked = enabled();
    const UpdateAnswer answer = m_view.askUpdateQuestion(q);
    m_settings.setValueForKey(kEnabledKey, Variant(answer.verificationChecked));
    if (answer.id == q.commandId)
        downloadAndInstall(item);
}

String AppUpdater::cleanFileNamePart(const String& text)
{
    String out;
    wchar_t previous = 0;
    for (wchar_t c : text.ToStdWstring()) {
        const bool keep = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                          c == L'.' || (c == L' ' && previous != L' ');
        if (keep)
            out += String(1, c);
        previous = c;
    }
    return out;
}

String AppUpdater::installerFileName(const AppUpdateItem& item)
{
    return L"Setup " + cleanFileNamePart(item.name) + L" " + cleanFileNamePart(item.version) + L" Update.exe";
}

void AppUpdater::downloadAndInstall(const AppUpdateItem& offered)
{
    closeMessages();
    AppUpdateItem item = offered;
    const String folder = m_downloadFolder.empty() ? GetSpecialFolder(FolderDownloads) : m_downloadFolder;
    CreateDirectories(folder);
    item.localPath() = AppendPath(folder, installerFileName(item));
    SetInstallerTrustedCertificates(
        ToUtf8(m_settings.valueForKey(kInstallerCertificatesKey, Variant(String())).toString()));
    const auto progress = m_checker->downloadAndCheckUpdate(item);
    m_view.showProgress(item, progress);
}

} // namespace orvo::gui::wx
