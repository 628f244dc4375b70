#pragma once
// The update checker: fetches the update manifest (XML) into memory and reports what it names;
// downloads the installer it names into a file, checks the file's SHA-256 digest against the
// manifest and its signature, and reports progress, status texts and the finished item through
// a shared progress record. Runs on the GUI thread; the HTTP client does the waiting.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo {

namespace winhttp {
class FileDownloadRequest;
}

struct AppUpdateItem
{
    String url;       ///< the manifest the item came from
    String error;     ///< empty when the item is good
    String name;      ///< from "name"
    String version;   ///< from "version"
    String installer; ///< from "installer": its address
    String sha256;    ///< from "sha256": the installer's digest in hexadecimal
    String file_path; ///< where the installer is stored; set by the caller before a download
    String whats_new; ///< from "whats_new", as XML text

    // The names the GUI side uses for the same two fields.
    String& localPath() noexcept
    {
        return file_path;
    }
    const String& localPath() const noexcept
    {
        return file_path;
    }
    const String& whatsNew() const noexcept
    {
        return whats_new;
    }
};

struct AppUpdateInfo
{
    std::vector<AppUpdateItem> items; ///< one per check
    bool userInitiated = false;
};

/// "An update for version %0 is already in progress."
class AppUpdateAlreadyInProgressException : public Exception
{
public:
    explicit AppUpdateAlreadyInProgressException(const AppUpdateItem& item);
    const AppUpdateItem& item() const
    {
        return m_item;
    }

private:
    AppUpdateItem m_item;
};

class AppUpdateProgressShared
{
public:
    struct Stored
    {
        std::uint64_t bytesReceived = 0;
        std::uint64_t contentLength = 0;
        bool finished = false;
        /// Set when the download ended with an error.
        bool failed = false;
        bool alreadyDownloaded = false;
    };

    AppUpdateProgressShared();
    ~AppUpdateProgressShared();
    AppUpdateProgressShared(const AppUpdateProgressShared&) = delete;
    AppUpdateProgressShared& operator=(const AppUpdateProgressShared&) = delete;

    Signal<AppUpdateItem> finished;
    Signal<String> statusText;
    std::unique_ptr<winhttp::FileDownloadRequest> request;
    AppUpdateItem item;
    Stored stored;

    /// The stored progress with the request's counts and finished flag while a request is held.
    Stored snapshot() const;
    /// Closes the request, which ends a running download with "cancelled".
    void cancel();
};

class AppUpdateCheckerPrivate;

class AppUpdateChecker
{
public:
    AppUpdateChecker();
    ~AppUpdateChecker();
    AppUpdateChecker(const AppUpdateChecker&) = delete;
    AppUpdateChecker& operator=(const AppUpdateChecker&) = delete;

    /// Fetches the manifest and reports it on updateChecked; nothing while a check runs. Throws
    /// WinApiException "URL parse error" for an address that is not http or https.
    void checkForUpdates(const String& url, bool userInitiated);
    /// Throws AppUpdateAlreadyInProgressException, std::logic_error "downloadAndCheckUpdate: must
    /// set file_path", Exception "Update did not have sha256 field set", WinApiException "Failed to
    /// open HTTP request to download update." or what creating the file throws.
    std::shared_ptr<AppUpdateProgressShared> downloadAndCheckUpdate(const AppUpdateItem& item);

    bool isChecking() const;
    /// Whether a download of that digest is registered.
    bool isDownloading(const String& sha256) const;

    const Signal<AppUpdateInfo>& updateChecked() const;
    const Signal<AppUpdateItem>& updateDownloaded() const;

private:
    std::shared_ptr<AppUpdateCheckerPrivate> d;
};

/// Fills name, version, installer, sha256 and whats_new from the manifest's element "update";
/// without one the item keeps only what it had. Throws Exception for text that is not XML.
void ReadUpdateManifest(const String& xml, AppUpdateItem& item);

/// Up to four decimal numbers separated by dots; missing or unreadable ones are 0.
std::vector<int> ParseVersionNumbers(const String& text);
/// Number by number from the first; -1, 0 or 1.
int CompareVersionTexts(const String& a, const String& b);
/// The running program's version, "major.minor.patch.build".
String ProgramVersionText();
/// The product version the update checks compare with and the user is shown; starts as
/// ProgramVersionText(), the application may set its own.
String& AppVersionText();
/// True when the item's version is greater than the running one.
bool IsNewerVersion(const AppUpdateItem& item, const String& runningVersion = AppVersionText());

} // namespace orvo
