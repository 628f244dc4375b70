#include "orvo/orvo_appupdatechecker.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "orvo/orvo_dom.h"
#include "orvo/orvo_filehash.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_fileversioninfo.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_installersignature.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/orvo_winhttp.h"
#include "orvo/orvo_winhttpdownload.h"

namespace orvo {

namespace {

constexpr std::uint32_t kTrustFailure = 1790;

String requestErrorText(const winhttp::Error& error)
{
    if (error.httpStatus)
        return translate(String("Request error: HTTP Status %0")).arg(error.httpStatus);
    String text = SystemErrorText(error.code);
    text.trimRight();
    return translate(String("Request error: %0")).arg(text);
}

String lower(const String& text)
{
    String out(text);
    out.MakeLower();
    return out;
}

String fileDigest(const String& path)
{
    std::uint8_t digest[32];
    FileHash::sha256(path, digest);
    return String(BytesToHex(digest, sizeof digest).c_str());
}

String elementText(const DomElement& element)
{
    String text;
    for (const auto& child : element.children())
        if (child->asText() || child->asCDATA())
            text += child->text();
    return Trim(text);
}

String escapeMarkup(const String& text, bool attribute)
{
    String out;
    for (wchar_t c : text.ToStdWstring()) {
        if (c == L'&')
            out += L"&amp;";
        else if (c == L'<')
            out += L"&lt;";
        else if (c == L'>')
            out += L"&gt;";
        else if (attribute && c == L'"')
            out += L"&quot;";
        else
            out += String(1, c);
    }
    return out;
}

// The release notes are HTML inside the manifest: written back as markup, spaces as they are.
void writeMarkup(const DomNode& node, String& out)
{
    if (const DomElement* e = node.asElement()) {
        out += L"<" + e->name();
        for (const auto& [name, value] : e->attributes())
            out += L" " + name + L"=\"" + escapeMarkup(value, true) + L"\"";
        if (!e->hasChildren()) {
            out += L"/>";
            return;
        }
        out += L">";
        for (const auto& child : e->children())
            writeMarkup(*child, out);
        out += L"</" + e->name() + L">";
    } else if (node.asCDATA()) {
        out += node.text();
    } else if (node.asText()) {
        out += escapeMarkup(node.text(), false);
    }
}

bool pathExists(const String& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(path)), ec);
}

void removeFile(const String& path)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(ToUtf8(path)), ec);
}

} // namespace

AppUpdateAlreadyInProgressException::AppUpdateAlreadyInProgressException(const AppUpdateItem& item)
    : Exception(translate(String("An update for version %0 is already in progress.")).arg(item.version)), m_item(item)
{
}

// ---- progress record --------------------------------------------------------------------------

AppUpdateProgressShared::AppUpdateProgressShared() = default;
AppUpdateProgressShared::~AppUpdateProgressShared() = default;

AppUpdateProgressShared::Stored AppUpdateProgressShared::snapshot() const
{
    Stored s = stored;
    if (request) {
        const auto p = request->progress();
        s.bytesReceived = p.bytesReceived;
        s.contentLength = p.contentLength;
        s.finished = p.finished;
    }
    return s;
}

void AppUpdateProgressShared::cancel()
{
    if (request)
        request->close();
}

// ---- checker ----------------------------------------------------------------------------------

class AppUpdateCheckerPrivate
{
public:
    std::weak_ptr<AppUpdateCheckerPrivate> self;
    Signal<AppUpdateInfo> updateChecked;
    Signal<AppUpdateItem> updateDownloaded;
    std::unique_ptr<winhttp::MemoryDownloadRequest> request;
    std::map<String, std::shared_ptr<AppUpdateProgressShared>> downloads;
    bool userInitiated = false;
    String url;

    void onManifest(const winhttp::Error& error, winhttp::Request* from);
    void onDownload(winhttp::Error error, winhttp::Request* from);
};

void AppUpdateCheckerPrivate::onManifest(const winhttp::Error& error, winhttp::Request* from)
{
    if (!request || from != request.get())
        return;
    AppUpdateInfo info;
    info.userInitiated = userInitiated;
    AppUpdateItem item;
    item.url = url;
    try {
        if (error.code != 0)
            item.error = requestErrorText(error);
        else
            ReadUpdateManifest(request->resultAsString(), item);
    } catch (const Exception& e) {
        item.error = e.message();
    } catch (const std::exception& e) {
        item.error = StringFromMultiByte(CP_Ansi, e.what());
    } catch (...) {
        item.error = translate(String("Unexpected exception type"));
    }
    // The request goes before anyone hears of it, so a slot may start the next check.
    auto finished = std::move(request);
    finished->close();
    finished.reset();
    info.items.push_back(item);
    updateChecked.emit(info);
}

void AppUpdateCheckerPrivate::onDownload(winhttp::Error error, winhttp::Request* from)
{
    auto it = downloads.begin();
    while (it != downloads.end() && it->second->request.get() != from)
        ++it;
    if (it == downloads.end())
        return;
    const std::shared_ptr<AppUpdateProgressShared> record = it->second;
    AppUpdateItem& item = record->item;
    if (error.code == 0) {
        // The manifest's digest names the one installer it offers: anything else is refused.
        String digest;
        try {
            digest = fileDigest(item.file_path);
        } catch (const Exception& e) {
            item.error = e.message();
        }
        if (digest.empty() || lower(digest) != lower(item.sha256)) {
            if (item.error.empty())
                item.error = translate(String("The downloaded installer does not match the SHA-256 digest of the update."));
            error = {kTrustFailure, 0};
        } else if (!VerifyInstallerSignature(item.file_path, item.error)) {
            error = {kTrustFailure, 0};
        }
        if (error.code == kTrustFailure)
            removeFile(item.file_path);
    }
    if (error.code == kTrustFailure)
        postSignal(record->statusText, translate(String("Installer could not be verified")));
    else if (error.code == 0)
        postSignal(record->statusText, translate(String("Download completed")));
    else
        item.error = requestErrorText(error);
    record->stored.failed = error.code != 0;
    postSignal(updateDownloaded, item);
    postSignal(record->finished, item);
    if (record->request)
        record->request->close();
    downloads.erase(it);
}

AppUpdateChecker::AppUpdateChecker() : d(std::make_shared<AppUpdateCheckerPrivate>())
{
    d->self = d;
}

AppUpdateChecker::~AppUpdateChecker() = default;

bool AppUpdateChecker::isChecking() const
{
    return d->request != nullptr;
}

bool AppUpdateChecker::isDownloading(const String& sha256) const
{
    return d->downloads.count(sha256) != 0;
}

const Signal<AppUpdateInfo>& AppUpdateChecker::updateChecked() const
{
    return d->updateChecked;
}

const Signal<AppUpdateItem>& AppUpdateChecker::updateDownloaded() const
{
    return d->updateDownloaded;
}

void AppUpdateChecker::checkForUpdates(const String& url, bool userInitiated)
{
    if (d->request)
        return;
    d->url = url;
    d->userInitiated = userInitiated;
    d->request = std::make_unique<winhttp::MemoryDownloadRequest>();
    std::weak_ptr<AppUpdateCheckerPrivate> weak = d;
    d->request->completed.connect([weak](winhttp::Error error, winhttp::Request* from) {
        if (auto p = weak.lock())
            p->onManifest(error, from);
    });
    winhttp::RequestOptions options;
    options.acceptTypes = {L"application/xml", L"text/*"};
    winhttp::Error result;
    try {
        const winhttp::Url address(url);
        result = d->request->openGet(address, options);
        if (result.code == 0)
            result = d->request->start();
    } catch (...) {
        // A check that never started must not block the next one.
        d->request.reset();
        throw;
    }
    if (result.code != 0)
        d->onManifest(result, d->request.get());
}

std::shared_ptr<AppUpdateProgressShared> AppUpdateChecker::downloadAndCheckUpdate(const AppUpdateItem& item)
{
    if (d->downloads.count(item.sha256))
        throw AppUpdateAlreadyInProgressException(item);
    if (item.file_path.empty())
        throw std::logic_error("downloadAndCheckUpdate: must set file_path");
    if (item.sha256.length() < 32)
        throw Exception(String("Update did not have sha256 field set"));

    auto record = std::make_shared<AppUpdateProgressShared>();
    record->item = item;
    d->downloads[item.sha256] = record;
    // Registered only while a download runs: every early way out takes the entry back.
    struct Registration
    {
        AppUpdateCheckerPrivate& p;
        String key;
        bool keep = false;
        ~Registration()
        {
            if (!keep)
                p.downloads.erase(key);
        }
    } registration{*d, item.sha256};

    if (pathExists(item.file_path)) {
        String digest;
        try {
            digest = fileDigest(item.file_path);
        } catch (const Exception&) {
        }
        if (!digest.empty() && digest == lower(item.sha256)) {
            const std::uint64_t size = GetFileSize(item.file_path);
            record->stored.finished = true;
            record->stored.bytesReceived = size;
            record->stored.contentLength = size;
            record->stored.alreadyDownloaded = true;
            String reason;
            if (VerifyInstallerSignature(item.file_path, reason)) {
                postSignal(record->statusText, translate(String("File already downloaded.")));
                postSignal(record->finished, record->item);
                return record;
            }
            record->stored = AppUpdateProgressShared::Stored();
        }
    }

    record->request = std::make_unique<winhttp::FileDownloadRequest>(item.file_path);
    std::weak_ptr<AppUpdateCheckerPrivate> weak = d;
    record->request->completed.connect([weak](winhttp::Error error, winhttp::Request* from) {
        if (auto p = weak.lock())
            p->onDownload(error, from);
    });
    winhttp::RequestOptions options;
    options.acceptTypes = {L"*"};
    const winhttp::Url address(item.installer);
    const winhttp::Error opened = record->request->openGet(address, options);
    if (opened.code != 0)
        throw WinApiException(translate(String("Failed to open HTTP request to download update.")), opened.code);
    registration.keep = true;
    postSignal(record->statusText, translate(String("Downloading update...")));
    if (const winhttp::Error started = record->request->start(); started.code != 0)
        d->onDownload(started, record->request.get());
    return record;
}

// ---- manifest and versions --------------------------------------------------------------------

void ReadUpdateManifest(const String& xml, AppUpdateItem& item)
{
    Dom dom;
    XmlFormat format;
    format.throwOnError = true;
    format.parse(dom, xml);
    const DomElement* update = nullptr;
    for (const auto& child : dom.document().children()) {
        const DomElement* e = child->asElement();
        if (!e)
            continue;
        update = e->name() == L"update" ? e : e->findChild(L"update");
        break;
    }
    if (!update)
        return;
    if (const DomElement* e = update->findChild(L"name"))
        item.name = elementText(*e);
    if (const DomElement* e = update->findChild(L"version"))
        item.version = elementText(*e);
    if (const DomElement* e = update->findChild(L"installer"))
        item.installer = elementText(*e);
    if (const DomElement* e = update->findChild(L"sha256"))
        item.sha256 = elementText(*e);
    if (const DomElement* e = update->findChild(L"whats_new")) {
        String html;
        for (const auto& child : e->children())
            writeMarkup(*child, html);
        item.whats_new = html;
    }
}

std::vector<int> ParseVersionNumbers(const String& text)
{
    // As "%d.%d.%d.%d" reads it, with numbers beyond the int range held at its ends.
    std::vector<int> numbers(4, 0);
    const std::string narrow = ToUtf8(text);
    std::size_t i = 0;
    for (int n = 0; n < 4; ++n) {
        if (n > 0) {
            if (i >= narrow.size() || narrow[i] != '.')
                break;
            ++i;
        }
        while (i < narrow.size() && (narrow[i] == ' ' || (narrow[i] >= '\t' && narrow[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < narrow.size() && (narrow[i] == '-' || narrow[i] == '+'))
            negative = narrow[i++] == '-';
        const std::size_t first = i;
        long long value = 0;
        while (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') {
            if (value < 1LL << 40)
                value = value * 10 + (narrow[i] - '0');
            ++i;
        }
        if (i == first)
            break;
        value = negative ? -value : value;
        numbers[std::size_t(n)] = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
    }
    return numbers;
}

int CompareVersionTexts(const String& a, const String& b)
{
    const auto x = ParseVersionNumbers(a);
    const auto y = ParseVersionNumbers(b);
    for (std::size_t i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

String ProgramVersionText()
{
    const auto v = FileVersionInfo().version();
    return String::Format(L"%u.%u.%u.%u", v.major, v.minor, v.patch, v.build);
}

String& AppVersionText()
{
    static String text = ProgramVersionText();
    return text;
}

bool IsNewerVersion(const AppUpdateItem& item, const String& runningVersion)
{
    return CompareVersionTexts(item.version, runningVersion) > 0;
}

} // namespace orvo
