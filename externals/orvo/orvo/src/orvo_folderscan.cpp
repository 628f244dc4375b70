#include "orvo/orvo_folderscan.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_wildcardlist.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/files.h"
#include "orvo/platform/folders.h"
#include "orvo/platform/winerror.h"

#include <cerrno>
#include <filesystem>

namespace orvo {

namespace fs = std::filesystem;

namespace {

enum class Kind
{
    Files,
    Folders
};

class Scanner
{
public:
    explicit Scanner(const ScanOptions& options) : m_options(options) {}

    bool scan(const String& folderText, std::list<String>& out)
    {
        String folder = folderText;
        while (!folder.empty() && (folder.Last() == L'\0' || IsTrimSpace(folder.Last())))
            folder.RemoveLast();
        if (folder.empty() || folder.Last() != L'/')
            folder += L'/';
        if (!list(folder, Kind::Files, out))
            return false;
        if (!m_options.recursive)
            return true;
        std::list<String> subfolders;
        if (!list(folder, Kind::Folders, subfolders))
            return false;
        for (const String& sub : subfolders) {
            tick();
            if (!running() || !scan(sub, out))
                return false;
        }
        return true;
    }

private:
    bool running() const
    {
        return !m_options.keepRunning || m_options.keepRunning->load();
    }

    void tick() const
    {
        if (m_options.tick)
            m_options.tick();
    }

    void report(const String& message) const
    {
        if (m_options.errorReporter)
            m_options.errorReporter(message);
    }

    // Ends successfully after errors other than a missing folder, which it reports.
    bool listingError(const String& folder, int err) const
    {
        const std::uint32_t code = err == ENOENT ? platform::ERROR_PATH_NOT_FOUND : platform::winErrorFromErrno(err);
        if (code == platform::ERROR_PATH_NOT_FOUND) {
            report(translate(String("Folder not found \"%1\".\n")).arg(folder));
            return false;
        }
        report(translate(String("An error occurred whilst attempting to scan \"%1\".\nWin32 error (%2): %3"))
                   .arg(folder)
                   .arg(code)
                   .arg(SystemErrorText(code)));
        return true;
    }

    bool list(const String& folder, Kind kind, std::list<String>& out) const
    {
        std::error_code ec;
        fs::directory_iterator it(fs::path(ToUtf8(folder)), ec);
        if (ec)
            return listingError(folder, ec.value());
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            tick();
            if (!running())
                return false;
            const String name = FromUtf8(it->path().filename().native());
            const String full = folder + name;
            platform::FileStat st;
            if (platform::statFile(ToUtf8(full), st) != 0)
                continue; // gone since it was listed
            const bool isFolder = (st.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
            // A linked folder is not entered: a link to an ancestor would never end.
            const bool linked = (st.attributes & platform::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (kind == Kind::Files ? !isFolder : (isFolder && !linked))
                out.push_back(full);
        }
        if (ec)
            return listingError(folder, ec.value());
        return true;
    }

    const ScanOptions& m_options;
};

struct NameParts
{
    String stem; // with the folder
    String extensions;
};

NameParts splitName(const String& path)
{
    const String name = GetFileName(path);
    const String stemAll = GetFileStemAll(name);
    const String folderPart = path.Left(path.length() - name.length());
    return {folderPart + stemAll, name.Mid(stemAll.length())};
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

} // namespace

bool ScanFolder(ScanOptions options, const String& patterns, std::list<String>& result)
{
    std::list<String> all;
    if (!Scanner(options).scan(options.folder, all))
        return false;
    const WildcardList filter(patterns);
    for (String& path : all) {
        if (filter.matches(GetFileName(path)))
            result.push_back(std::move(path));
    }
    return true;
}

String MakeUniqueFileName(const String& path)
{
    NameParts parts = splitName(path);
    const String name = GetFileName(parts.stem);
    std::size_t digits = 0;
    while (digits < name.length() && isDigit(name[name.length() - 1 - digits]))
        ++digits;
    std::int64_t counter = 0;
    if (digits > 0 && digits < name.length()) {
        counter = static_cast<std::int64_t>(StringToInt(name.Right(digits))) + 1;
        parts.stem.RemoveLast(digits);
    }
    for (;; ++counter) {
        const String number = counter < 100 ? String(String("%1").arg(counter, 3, 10, '0')) : String(String("%1").arg(counter));
        const String candidate = parts.stem + number + parts.extensions;
        if (!PathExists(candidate))
            return candidate;
    }
}

String MakeUniqueCopyName(const String& path)
{
    NameParts parts = splitName(path);
    std::int64_t counter = 1;
    const String name = GetFileName(parts.stem);
    if (name.EndsWith(L")")) {
        std::size_t open = name.length() - 1;
        while (open > 0 && isDigit(name[open - 1]))
            --open;
        const std::size_t digits = name.length() - 1 - open;
        if (digits > 0 && open > 0 && name[open - 1] == L'(') {
            counter = static_cast<std::int64_t>(StringToInt(name.Mid(open, digits))) + 1;
            const String folderPart = parts.stem.Left(parts.stem.length() - name.length());
            parts.stem = folderPart + Trim(name.Left(open - 1));
        }
    }
    for (;; ++counter) {
        const String candidate = parts.stem + L" (" + String(String("%1").arg(counter)) + L")" + parts.extensions;
        if (!PathExists(candidate))
            return candidate;
    }
}

String GetTempFolder()
{
    return FromUtf8(platform::tempFolder());
}

String GenerateTemporaryFileName(const String& prefix, const String& folder)
{
    std::string path;
    const String where = folder.empty() ? GetTempFolder() : folder;
    if (std::uint32_t rc = platform::createTempFile(ToUtf8(where), ToUtf8(prefix), path))
        throw WinApiException(translate(String("GenerateTemporaryFileName()")), rc);
    return FromUtf8(path);
}

String GenerateTemporaryFileNameSubDir(const String& prefix, const String& subfolder)
{
    std::string path;
    if (std::uint32_t rc = platform::createTempFile(ToUtf8(AppendPath(GetTempFolder(), subfolder)), ToUtf8(prefix), path))
        throw WinApiException(translate(String("GenerateTemporaryFileNameSubDir()")), rc);
    return FromUtf8(path);
}

} // namespace orvo
