#include "orvo/orvo_appupdaterprogress.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_process.h"

namespace orvo::gui::wx {

InstallerLauncher::~InstallerLauncher() = default;

DetachedInstallerLauncher::DetachedInstallerLauncher(std::function<void()> closeApplication)
    : m_closeApplication(std::move(closeApplication))
{
}

void DetachedInstallerLauncher::launch(const String& path)
{
    auto close = m_closeApplication;
    MessageDelegateServer::instance().post(makeMessageDelegate([path, close] {
        // A downloaded file carries no execute permission here.
        std::error_code ec;
        std::filesystem::permissions(std::filesystem::path(ToUtf8(path)), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add, ec);
        LaunchProcess(L"\"" + path + L"\"");
        if (close)
            close();
    }));
}

AppUpdaterProgress::AppUpdaterProgress(const AppUpdateItem& item, std::shared_ptr<AppUpdateProgressShared> progress,
                                       InstallerLauncher& launcher)
    : m_item(item), m_progress(std::move(progress)), m_launcher(launcher)
{
    m_stateLabel = translate(String("Updating to %0")).arg(m_item.version);
    m_detailLabel = translate(String("Connecting..."));
    m_cancelLabel = translate(String("Cancel"));
    if (m_progress) {
        m_progress->finished.connect(this, &AppUpdaterProgress::onDownloadFinished);
        m_progress->statusText.connect(this, &AppUpdaterProgress::onStatusText);
    }
}

AppUpdaterProgress::~AppUpdaterProgress()
{
    if (m_progress)
        m_progress->cancel();
}

String AppUpdaterProgress::caption(const String& appTitle)
{
    return translate(String("Update %0")).arg(appTitle);
}

String AppUpdaterProgress::htmlColour(unsigned red, unsigned green, unsigned blue)
{
    return String::Format(L"#%02x%02x%02x", red & 0xFF, green & 0xFF, blue & 0xFF);
}

String AppUpdaterProgress::whatsNewPage(const String& whatsNew, const String& background, const String& foreground)
{
    return String(L"<html><body bgcolor=\"%0\" text=\"%1\">").arg(background).arg(foreground) + whatsNew +
           L"</body></html>";
}

String AppUpdaterProgress::whatsNewLabel() const
{
    return translate(String("Whats new in %0")).arg(m_item.version);
}

void AppUpdaterProgress::onProgressTick()
{
    if (!m_progress)
        return;
    const auto p = m_progress->snapshot();
    bool changedAny = false;
    auto setBar = [&](BarState state) {
        changedAny = changedAny || m_barState != state;
        m_barState = state;
    };
    if (p.failed) {
        setBar(BarState::Error);
    } else if (p.finished) {
        setBar(BarState::Normal);
        if (m_barValue != kRange) {
            m_barValue = kRange;
            changedAny = true;
        }
    } else if (p.contentLength != 0) {
        setBar(BarState::Normal);
        const int value = int(std::uint64_t(kRange) * std::min(p.bytesReceived, p.contentLength) / p.contentLength);
        if (value != m_barValue) {
            m_barValue = value;
            changedAny = true;
        }
        const String detail =
            translate(String("%0 of %1")).arg(FormatByteSize(p.bytesReceived)).arg(FormatByteSize(p.contentLength));
        if (detail != m_detailLabel) {
            m_detailLabel = detail;
            changedAny = true;
        }
    } else {
        setBar(BarState::Pulse);
        changedAny = true; // a pulse moves on every tick
    }
    if (changedAny)
        changed.emit();
}

void AppUpdaterProgress::onStatusText(const String& text)
{
    m_stateLabel = text;
    changed.emit();
}

void AppUpdaterProgress::onDownloadFinished(const AppUpdateItem& item)
{
    if (!item.error.empty()) {
        m_stateLabel = translate(String("Download Failed"));
        m_detailLabel = item.error;
        m_detailToolTip = item.error;
        m_cancelLabel = translate(String("Close"));
        m_installEnabled = false;
    } else {
        m_item = item;
        const bool already = m_progress && m_progress->snapshot().alreadyDownloaded;
        m_stateLabel = already ? translate(String("Installer was already downloaded")) : translate(String("Download completed"));
        m_detailLabel = translate(String("%0 %1 is ready to install")).arg(item.name).arg(item.version);
        m_installEnabled = true;
        m_attention = true;
    }
    changed.emit();
}

bool AppUpdaterProgress::accept()
{
    if (!m_installEnabled || !m_item.error.empty() || m_item.file_path.empty())
        return false;
    m_launcher.launch(m_item.file_path);
    return true;
}

} // namespace orvo::gui::wx
