#include "orvo/orvo_filesystem.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/drivetype.h"
#include "orvo/platform/files.h"
#include "orvo/platform/folders.h"
#include "orvo/platform/winerror.h"

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace orvo {

namespace fs = std::filesystem;

namespace {

struct FolderState
{
    String maker = L"Orvo";
    String product = L"Teskv4";
    String roamingOverride;
    String documentsOverride;
    String defaultFolder;
};

FolderState& state()
{
    static FolderState s;
    return s;
}

// Names are UTF-8 bytes on disk whatever the process's locale says.
fs::path toPath(const String& s)
{
    return fs::path(ToUtf8(s));
}

String fromPath(const fs::path& p)
{
    return FromUtf8(p.native());
}

std::string native(const String& s)
{
    return ToUtf8(s);
}

String fromNative(const std::string& s)
{
    return FromUtf8(s);
}

String lowerAscii(const String& s)
{
    std::wstring w = s.ToStdWstring();
    for (wchar_t& c : w)
        if (c < 128)
            c = static_cast<wchar_t>(std::tolower(static_cast<int>(c)));
    return String(w);
}

bool setResult(bool ok, std::uint32_t code)
{
    platform::setLastError(ok ? 0 : code);
    return ok;
}

bool setResult(const std::error_code& ec)
{
    return setResult(!ec, platform::winErrorFromErrno(ec.value()));
}

String createdFolder(const String& folder)
{
    CreateDirectories(folder);
    return folder;
}

String productFilePath(int code, const String& name, bool createProduct, bool createPath)
{
    const String product = GetProductFolder(code, createProduct);
    const String path = AppendPath(product, name);
    if (createPath)
        CreateDirectories(path);
    return path;
}

bool copyOrMove(bool move, const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (to.has_parent_path())
        fs::create_directories(to.parent_path(), ec);
    if (move) {
        if (fs::is_regular_file(fs::symlink_status(from, ec)))
            return MoveFileTo(fromPath(from), fromPath(to), false);
        fs::rename(from, to, ec);
        return setResult(ec);
    }
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return setResult(ec);
}

} // namespace

int GetCSIDL(int code)
{
    static const int csidl[] = {38, 26, 28, 35, 5, 46, 36};
    if (code < 0 || code > 6)
        throw Exception(translate(String("GetCSIDL(): Invalid path constant %1")).arg(code));
    return csidl[code];
}

String GetSpecialFolder(int code)
{
    switch (code) {
    case FolderProgramFiles:
        if (const char* v = std::getenv("ProgramW6432"); v && *v && std::strlen(v) < 260)
            return fromNative(v);
        return L"/opt";
    case FolderProgramFilesX86: return L"/opt";
    case FolderRoamingAppData: return fromNative(platform::configHome());
    case FolderLocalAppData: return fromNative(platform::dataHome());
    case FolderCommonAppData: return fromNative(platform::firstConfigDir());
    case FolderDocuments: return fromNative(platform::userDir("DOCUMENTS", "Documents"));
    case FolderDownloads: return fromNative(platform::userDir("DOWNLOAD", "Downloads"));
    case FolderCommonDocuments:
    case FolderWindows: return String(); // no such folders here
    default: GetCSIDL(code); return String();
    }
}

void SetProductFolderNames(const String& maker, const String& product)
{
    state().maker = maker;
    state().product = product;
}

String GetMakerFolderName()
{
    return state().maker;
}

String GetProductFolderName()
{
    return state().product;
}

void SetSpecialFolderOverride(int code, const String& folder)
{
    if (code == FolderRoamingAppData)
        state().roamingOverride = folder;
    else if (code == FolderDocuments)
        state().documentsOverride = folder;
}

void InitDefaultFolder()
{
    const String module = GetModulePath();
    std::error_code ec;
    state().defaultFolder = module.empty() ? fromPath(fs::current_path(ec)) : GetParentPath(module);
}

String GetDefaultFolder()
{
    return state().defaultFolder;
}

String GetProductFolder(int code, bool create)
{
    String folder;
    const String& override = code == FolderRoamingAppData ? state().roamingOverride
                             : code == FolderDocuments   ? state().documentsOverride
                                                         : String();
    if (!override.empty())
        folder = createdFolder(override);
    else
        folder = GetSpecialFolder(code);
    if (folder.empty())
        folder = state().defaultFolder;
    const String result = AppendPath(AppendPath(folder, state().maker), state().product);
    if (create)
        CreateDirectories(result);
    return result;
}

String GetProductFilePath(const String& name, bool create)
{
    return productFilePath(FolderDocuments, name, create, create);
}

String GetCommonProductFilePath(const String& name, bool create)
{
    return productFilePath(FolderCommonAppData, name, true, create);
}

String GetRoamingProductFilePath(const String& name)
{
    return productFilePath(FolderRoamingAppData, name, true, true);
}

String GetModulePath()
{
    return fromNative(platform::modulePath());
}

String ShortenDocumentsPath(const String& path)
{
    const String lowered = lowerAscii(path);
    for (int code : {FolderDocuments, FolderCommonDocuments}) {
        const String folder = lowerAscii(GetSpecialFolder(code));
        if (folder.empty() || !lowered.StartsWith(folder))
            continue;
        const String parent = GetParentPath(folder);
        return String(path.Mid(parent.length() + 1));
    }
    return path;
}

String AppendPath(const String& folder, const String& relative)
{
    if (folder.empty())
        return relative;
    std::wstring a = folder.ToStdWstring(), b = relative.ToStdWstring();
    while (a.size() > 1 && a.back() == L'/')
        a.pop_back();
    std::size_t start = 0;
    while (start < b.size() && b[start] == L'/')
        ++start;
    return String(a == L"/" ? a + b.substr(start) : a + L"/" + b.substr(start));
}

String GetParentPath(const String& path)
{
    return fromPath(toPath(path).parent_path());
}

String GetFileName(const String& path)
{
    return fromPath(toPath(path).filename());
}

String GetFileExtension(const String& path)
{
    return fromPath(toPath(path).extension());
}

String GetFileExtensionNoDot(const String& path)
{
    const String ext = GetFileExtension(path);
    return ext.empty() ? ext : String(ext.Mid(1));
}

String GetFileExtensionLower(const String& path)
{
    return lowerAscii(GetFileExtensionNoDot(path));
}

String GetFileStem(const String& path)
{
    return fromPath(toPath(path).stem());
}

String GetFileStemAll(const String& path)
{
    fs::path stem = toPath(path).filename();
    for (fs::path next = stem.stem(); next != stem; next = stem.stem())
        stem = next;
    return fromPath(stem);
}

String RemoveExtension(const String& path)
{
    const fs::path p = toPath(path);
    return fromPath(p.parent_path() / p.stem());
}

bool HasExtension(const String& path, const String& extension)
{
    return GetFileExtensionLower(path) == lowerAscii(extension);
}

String GetRootPath(const String& path)
{
    return fromPath(toPath(path).root_path());
}

bool IsRootPath(const String& path)
{
    const fs::path p = toPath(path);
    return p.has_root_path() && p == p.root_path();
}

bool IsUncPath(const String& path)
{
    return path.StartsWith(L"\\\\") || path.StartsWith(L"//");
}

bool IsPlainUncPath(const String& path)
{
    return IsUncPath(path) && path.Find(L"\\?") == wxNOT_FOUND;
}

String MakePreferred(const String& path)
{
    return fromPath(toPath(path).make_preferred());
}

String AbsolutePath(const String& path)
{
    std::error_code ec;
    const fs::path p = fs::absolute(toPath(path), ec);
    return ec ? path : MakePreferred(fromPath(p));
}

bool IsFileUrl(const String& text)
{
    return text.StartsWith(L"file://") || lowerAscii(text.Left(5)) == L"file:";
}

String PathFromFileUrl(const String& url)
{
    if (!IsFileUrl(url))
        return String();
    std::string rest = ToUtf8(url).substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest.erase(0, 2);
        const std::size_t slash = rest.find('/');
        const std::string host = rest.substr(0, slash);
        if (slash == std::string::npos || (!host.empty() && ToLowerCopy(host) != "localhost"))
            return String();
        rest.erase(0, slash);
    }
    if (rest.empty() || rest[0] != '/')
        return String();
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return String();
        const char hex[3] = {rest[i + 1], rest[i + 2], 0};
        const char byte = static_cast<char>(std::strtoul(hex, nullptr, 16));
        if (byte == 0)
            return String();
        decoded += byte;
        i += 2;
    }
    return FromUtf8(decoded);
}

String NormalizePath(const String& text)
{
    String path = Trim(text);
    if (IsFileUrl(path))
        path = PathFromFileUrl(path);
    return MakePreferred(path);
}

bool StartsWithText(const String& text, const String& prefix)
{
    return text.StartsWith(prefix);
}

bool GetFileInfo(const String& path, FileInfo& out)
{
    if (path.empty())
        return false;
    String trimmed = path;
    if (trimmed.length() > 1 && trimmed.Last() == L'/')
        trimmed.RemoveLast();
    platform::FileStat st;
    if (platform::statFile(native(trimmed), st) != 0)
        return false;
    out.attributes = st.attributes;
    out.size = st.size;
    out.creationTime = st.creationTime;
    out.lastAccessTime = st.lastAccessTime;
    out.lastWriteTime = st.lastWriteTime;
    return true;
}

bool PathExists(const String& path)
{
    FileInfo info;
    if (GetFileInfo(path, info))
        return true;
    if (!IsRootPath(path))
        return false;
    std::error_code ec;
    const fs::file_status st = fs::status(toPath(path), ec);
    return !ec && st.type() != fs::file_type::not_found;
}

bool IsDirectory(const String& path)
{
    FileInfo info;
    if (GetFileInfo(path, info))
        return (info.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
    return IsRootPath(path) && IsDirectoryByStatus(path);
}

bool IsDirectoryByStatus(const String& path)
{
    std::error_code ec;
    return fs::is_directory(toPath(path), ec);
}

bool IsRegularFile(const String& path)
{
    std::error_code ec;
    return fs::is_regular_file(toPath(path), ec);
}

String GetFolderOfPath(const String& path)
{
    return IsDirectory(path) ? path : GetParentPath(path);
}

bool RootExists(const String& path)
{
    const String root = GetRootPath(path);
    return !root.empty() && IsDirectoryByStatus(root);
}

unsigned GetDriveType(const String& path)
{
    if (GetRootPath(path).empty())
        return 0;
    if (!RootExists(path))
        return 1;
    switch (platform::driveTypeOf(ToUtf8(path))) {
    case platform::DriveKind::NoRootDir:
        return 1;
    case platform::DriveKind::Removable:
        return 2;
    case platform::DriveKind::Fixed:
        return 3;
    case platform::DriveKind::Remote:
        return 4;
    case platform::DriveKind::CdRom:
        return 5;
    case platform::DriveKind::RamDisk:
        return 6;
    case platform::DriveKind::Unknown:
        break;
    }
    return 0;
}

FileTime GetFileModificationTime(const String& path)
{
    FileInfo info;
    return GetFileInfo(path, info) ? info.lastWriteTime : 0;
}

std::uint64_t GetFileSize(const String& path)
{
    FileInfo info;
    return GetFileInfo(path, info) ? info.size : 0;
}

FileTime ReadFileTime(const String& path)
{
    FileInfo info;
    if (!GetFileInfo(path, info))
        throw Exception(translate(String("Cannot read file time of '%1'.")).arg(path));
    return info.lastWriteTime;
}

std::uint64_t FileAge(const String& path)
{
    const FileTime written = ReadFileTime(path);
    const FileTime now = CurrentFileTimeMs();
    return now > written ? now - written : 0;
}

std::uint64_t FileAgeDays(const String& path)
{
    return FileAge(path) / 36'000'000'000ULL / 24;
}

bool IsReadOnlyFile(const String& path)
{
    FileInfo info;
    return IsRegularFile(path) && GetFileInfo(path, info) && (info.attributes & platform::FILE_ATTRIBUTE_READONLY);
}

bool SameFile(const String& a, const String& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(toPath(a), toPath(b), ec);
    return !ec && same;
}

bool FilesEqual(const String& a, const String& b)
{
    auto openFile = [](const String& path, std::ifstream& in) {
        in.open(toPath(path), std::ios::binary);
        if (!in)
            throw WinApiException(translate(String("Failed to open file: %1")).arg(path),
                                  platform::winErrorFromErrno(errno));
    };
    std::ifstream fa, fb;
    openFile(a, fa);
    openFile(b, fb);
    // Each query keeps its own error: a failure of the first must not be hidden by the second.
    auto sizeOf = [](const String& path) {
        std::error_code ec;
        const auto size = fs::file_size(toPath(path), ec);
        if (ec)
            throw WinApiException(translate(String("Failed to get file size: %1")).arg(path),
                                  platform::winErrorFromErrno(ec.value()));
        return size;
    };
    const auto sizeA = sizeOf(a);
    const auto sizeB = sizeOf(b);
    if (sizeA != sizeB)
        return false;
    char bufA[512], bufB[512];
    for (std::uintmax_t left = sizeA; left > 0;) {
        const auto n = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, sizeof bufA));
        if (!fa.read(bufA, n) || !fb.read(bufB, n))
            throw WinApiException(translate(String("Failed to read from stream: End of stream")), 38);
        if (std::memcmp(bufA, bufB, static_cast<std::size_t>(n)) != 0)
            return false;
        left -= static_cast<std::uintmax_t>(n);
    }
    return true;
}

bool IsPathUnder(const String& folder, const String& path)
{
    const fs::path target = toPath(folder);
    for (fs::path p = toPath(path); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p) && fs::equivalent(target, p))
            return true;
        if (p == p.parent_path())
            break;
    }
    return false;
}

bool Equivalent(const String& a, const String& b)
{
    return fs::equivalent(toPath(a), toPath(b));
}

bool GetDiskSpace(const String& folder, DiskSpace& out)
{
    std::error_code ec;
    const fs::space_info info = fs::space(toPath(folder), ec);
    if (!setResult(ec))
        return false;
    out.freeBytesAvailable = info.available;
    out.totalBytes = info.capacity;
    out.totalFreeBytes = info.free;
    return true;
}

bool CreateDirectories(const String& path)
{
    std::error_code ec;
    fs::create_directories(toPath(path), ec);
    return setResult(ec) && IsDirectoryByStatus(path);
}

bool CopyFileTo(const String& source, const String& target, bool overwrite)
{
    std::error_code ec;
    fs::copy_file(toPath(source), toPath(target),
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    return setResult(ec);
}

bool MoveFileTo(const String& source, const String& target, bool resetPermissions)
{
    const std::uint32_t rc = platform::moveFileWithProgress(
        native(source), native(target), nullptr,
        platform::MOVEFILE_REPLACE_EXISTING | platform::MOVEFILE_COPY_ALLOWED | platform::MOVEFILE_WRITE_THROUGH);
    if (rc != 0)
        return false;
    if (resetPermissions)
        ResetPermissions(target);
    return true;
}

bool ResetPermissions(const String& path)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::error_code ec;
    const bool folder = fs::is_directory(toPath(path), ec);
    const auto perms = static_cast<fs::perms>((folder ? 0777 : 0666) & ~mask);
    fs::permissions(toPath(path), perms, fs::perm_options::replace, ec);
    return setResult(ec);
}

bool RemoveFile(const String& path)
{
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(toPath(path), ec)))
        return setResult(false, platform::ERROR_ACCESS_DENIED);
    const bool removed = fs::remove(toPath(path), ec);
    return ec ? setResult(ec) : setResult(removed, platform::ERROR_FILE_NOT_FOUND);
}

bool DeleteToRecycleBin(const String& path)
{
    return platform::moveToTrash(native(path)) == 0;
}

bool ShellFileOperation(int operation, const std::vector<String>& sources, const std::vector<String>& targets)
{
    if (sources.empty())
        return true;
    bool ok = true;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (operation == 1) {
            ok = DeleteToRecycleBin(sources[i]) && ok;
            continue;
        }
        fs::path to;
        if (targets.size() == sources.size())
            to = toPath(targets[i]);
        else if (targets.size() == 1)
            to = toPath(targets[0]) / toPath(sources[i]).filename();
        else
            return setResult(false, platform::ERROR_INVALID_PARAMETER);
        if (operation == 3) {
            std::error_code ec;
            fs::rename(toPath(sources[i]), to, ec);
            ok = setResult(ec) && ok;
        } else {
            ok = copyOrMove(operation == 2, toPath(sources[i]), to) && ok;
        }
    }
    return ok;
}

bool CopyFiles(const std::vector<String>& sources, const std::vector<String>& targets)
{
    return ShellFileOperation(4, sources, targets);
}

bool MoveFiles(const std::vector<String>& sources, const std::vector<String>& targets)
{
    return ShellFileOperation(2, sources, targets);
}

bool SetReadOnly(const String& path, bool readOnly)
{
    return platform::setReadOnly(native(path), readOnly) == 0;
}

void TouchFile(const String& path)
{
    if (IsRegularFile(path))
        platform::setLastWriteTime(native(path), CurrentFileTimeMs());
}

std::string ReadFileBytes(const String& path)
{
    std::ifstream in(toPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

String ReadUtf8File(const String& path)
{
    const std::string bytes = ReadFileBytes(path);
    return FromUtf8(bytes.substr(0, bytes.find('\0')));
}

bool WriteFileBytes(const String& path, const void* bytes, std::size_t count)
{
    const fs::path target = toPath(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp;
    if (platform::createTempFile(folder.string(), "." + target.filename().string() + ".", temp) != 0)
        return false;
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return setResult(false, platform::ERROR_CANTWRITE);
        }
    }
    const fs::file_status old = fs::status(target, ec);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fs::permissions(temp, fs::exists(old) ? old.permissions() : static_cast<fs::perms>(0666 & ~mask), ec);
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
    }
    return setResult(ec);
}

String CheckFolderWritable(const String& folder)
{
    if (!PathExists(folder))
        return translate(String("The specified folder does not exist."));
    FileInfo info;
    if (GetFileInfo(folder, info)) {
        if (info.attributes & platform::FILE_ATTRIBUTE_READONLY)
            return translate(String("The specified folder is read only."));
        if (info.attributes & platform::FILE_ATTRIBUTE_SYSTEM)
            return translate(String("The specified folder is a system folder."));
    }
    return translate(String("You do not have permission to write to the specified folder."));
}

String CheckFileWritable(const String& path)
{
    if (IsReadOnlyFile(path))
        return translate(String("File is read only."));
    return CheckFolderWritable(GetFolderOfPath(path));
}

String FormatByteSize(std::uint64_t bytes)
{
    const double mebibytes = static_cast<double>(bytes / 1024) / 1024.0;
    if (mebibytes >= 1000)
        return translate(String("%1 GB")).arg(mebibytes / 1000, 'f', 2);
    return translate(String("%1 MB")).arg(mebibytes, 'f', 2);
}

String FreeSpaceText(const DiskSpace& space)
{
    return translate(String("%1 of %2")).arg(FormatByteSize(space.freeBytesAvailable)).arg(FormatByteSize(space.totalBytes));
}

String DiskSpaceText(const String& folder)
{
    DiskSpace space;
    if (GetDiskSpace(folder, space))
        return FreeSpaceText(space);
    String text = translate(String("Error, ")) + SystemErrorText(LastErrorCode());
    text.Replace(L"\n", L" ");
    text.Replace(L"\r", L" ");
    return text;
}

} // namespace orvo
