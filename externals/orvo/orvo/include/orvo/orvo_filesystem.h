#pragma once
// Folders, paths and file operations. Special folders are the library's own codes; here they
// map to the XDG folders. Paths are POSIX paths: '/' separates, names are case-sensitive, and
// extensions compare without regard to case. File operations report failure through their
// results and set the last Windows error code (LastErrorCode()).

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "orvo/orvo_datetime.h"
#include "orvo/orvo_string.h"

namespace orvo {

enum SpecialFolderCode : int
{
    FolderProgramFiles = 0,
    FolderRoamingAppData = 1,
    FolderLocalAppData = 2,
    FolderCommonAppData = 3,
    FolderDocuments = 4,
    FolderCommonDocuments = 5,
    FolderWindows = 6,
    FolderDownloads = 7,
    FolderProgramFilesX86 = 8,
};

/// The CSIDL number of the codes 0 to 6; other codes throw.
int GetCSIDL(int code);
/// The folder of a code; empty when this system has no such folder.
String GetSpecialFolder(int code);

/// Process-wide folder state, set once at start-up ("Orvo" and "Teskv4" until set).
void SetProductFolderNames(const String& maker, const String& product);
String GetMakerFolderName();
String GetProductFolderName();
/// Overrides the folder of code 1 or 4; an empty text removes the override.
void SetSpecialFolderOverride(int code, const String& folder);
/// The default folder becomes the executable's folder (the current folder when unknown).
void InitDefaultFolder();
String GetDefaultFolder();

/// <special folder or override or default folder>/<maker>/<product>.
String GetProductFolder(int code, bool create);
/// A named entry in the product folder under the documents.
String GetProductFilePath(const String& name, bool create);
/// Under the application data of all users; the product folder is always created.
String GetCommonProductFilePath(const String& name, bool create);
/// Under the roaming application data; both are always created.
String GetRoamingProductFilePath(const String& name);
String GetModulePath();
/// A path under the documents shortened to begin at the documents folder's own name.
String ShortenDocumentsPath(const String& path);

String AppendPath(const String& folder, const String& relative);
String GetParentPath(const String& path);
String GetFileName(const String& path);
/// With the leading dot.
String GetFileExtension(const String& path);
String GetFileExtensionNoDot(const String& path);
String GetFileExtensionLower(const String& path);
String GetFileStem(const String& path);
String GetFileStemAll(const String& path);
String RemoveExtension(const String& path);
/// The extension given without its dot.
bool HasExtension(const String& path, const String& extension);
String GetRootPath(const String& path);
bool IsRootPath(const String& path);
bool IsUncPath(const String& path);
bool IsPlainUncPath(const String& path);
String MakePreferred(const String& path);
String AbsolutePath(const String& path);
bool IsFileUrl(const String& text);
String PathFromFileUrl(const String& url);
String NormalizePath(const String& text);
bool StartsWithText(const String& text, const String& prefix);

struct FileInfo
{
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    FileTime creationTime = 0;
    FileTime lastAccessTime = 0;
    FileTime lastWriteTime = 0;
};

struct DiskSpace
{
    std::uint64_t freeBytesAvailable = 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0;
};

bool GetFileInfo(const String& path, FileInfo& out);
bool PathExists(const String& path);
bool IsDirectory(const String& path);
bool IsDirectoryByStatus(const String& path);
bool IsRegularFile(const String& path);
String GetFolderOfPath(const String& path);
bool RootExists(const String& path);
/// Windows drive codes: 0 unknown, 1 no such root, 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk.
unsigned GetDriveType(const String& path);
FileTime GetFileModificationTime(const String& path);
std::uint64_t GetFileSize(const String& path);
FileTime ReadFileTime(const String& path);
/// In 100-nanosecond units; 0 for a file time in the future.
std::uint64_t FileAge(const String& path);
std::uint64_t FileAgeDays(const String& path);
bool IsReadOnlyFile(const String& path);
bool SameFile(const String& a, const String& b);
/// Throws WinApiException when a file cannot be read.
bool FilesEqual(const String& a, const String& b);
bool IsPathUnder(const String& folder, const String& path);
bool Equivalent(const String& a, const String& b);
bool GetDiskSpace(const String& folder, DiskSpace& out);

bool CreateDirectories(const String& path);
bool CopyFileTo(const String& source, const String& target, bool overwrite);
bool MoveFileTo(const String& source, const String& target, bool resetPermissions);
/// The permissions a new file gets in its folder (the process's umask).
bool ResetPermissions(const String& path);
bool RemoveFile(const String& path);
/// Moves the path to the user's trash folder.
bool DeleteToRecycleBin(const String& path);
/// 1 delete (to the trash), 2 move, 3 rename, any other value copy. One target for several
/// sources is their destination folder; otherwise targets map one to one.
bool ShellFileOperation(int operation, const std::vector<String>& sources, const std::vector<String>& targets);
bool CopyFiles(const std::vector<String>& sources, const std::vector<String>& targets);
bool MoveFiles(const std::vector<String>& sources, const std::vector<String>& targets);
bool SetReadOnly(const String& path, bool readOnly);
void TouchFile(const String& path);
std::string ReadFileBytes(const String& path);
String ReadUtf8File(const String& path);
/// Replaces the content through a temporary file, so that a failure leaves the old content.
bool WriteFileBytes(const String& path, const void* bytes, std::size_t count);

String CheckFolderWritable(const String& folder);
String CheckFileWritable(const String& path);
String FormatByteSize(std::uint64_t bytes);
String FreeSpaceText(const DiskSpace& space);
String DiskSpaceText(const String& folder);

} // namespace orvo
