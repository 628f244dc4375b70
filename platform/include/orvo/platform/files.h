#pragma once
// File queries and operations with Windows' attributes, times (FILETIME: 100 ns since 1601, UTC)
// and error codes (winerror.h); every call also sets lastError().

#include <cstdint>
#include <functional>
#include <string>

namespace orvo::platform {

enum FileAttribute : std::uint32_t
{
    FILE_ATTRIBUTE_READONLY = 0x1,
    FILE_ATTRIBUTE_HIDDEN = 0x2,
    FILE_ATTRIBUTE_SYSTEM = 0x4,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_NORMAL = 0x80,
    FILE_ATTRIBUTE_REPARSE_POINT = 0x400,
};

struct FileStat
{
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
};

/// Read-only: the owner may not write. Hidden: the name starts with '.'. Symbolic links are
/// followed; a link also carries the reparse-point attribute.
std::uint32_t statFile(const std::string& path, FileStat& out);
std::uint32_t setLastWriteTime(const std::string& path, std::uint64_t fileTime);
/// Clears or restores the write permissions; the other attributes cannot be set here.
std::uint32_t setReadOnly(const std::string& path, bool readOnly);
/// Creates a new empty file "<prefix><6 characters>.tmp" in the folder.
std::uint32_t createTempFile(const std::string& folder, const std::string& prefix, std::string& path);

/// Moves the path into the user's trash (the freedesktop.org trash under dataHome()), with the
/// information file that lets a file manager put it back.
std::uint32_t moveToTrash(const std::string& path);

enum MoveFlags : std::uint32_t
{
    MOVEFILE_REPLACE_EXISTING = 0x1,
    MOVEFILE_COPY_ALLOWED = 0x2,
    MOVEFILE_WRITE_THROUGH = 0x8,
};

enum ProgressReason : std::uint32_t
{
    CALLBACK_CHUNK_FINISHED = 0,
    CALLBACK_STREAM_SWITCH = 1,
};

enum ProgressAnswer : std::uint32_t
{
    PROGRESS_CONTINUE = 0,
    PROGRESS_CANCEL = 1,
    PROGRESS_STOP = 2,
    PROGRESS_QUIET = 3,
};

struct MoveProgress
{
    std::uint64_t totalSize;
    std::uint64_t totalTransferred;
    std::uint64_t streamSize;
    std::uint64_t streamTransferred;
    std::uint32_t stream;
    ProgressReason reason;
};

/// Renames when both paths are on one file system; otherwise (with MOVEFILE_COPY_ALLOWED)
/// copies to a temporary file beside the destination in chunks, renames it into place and
/// removes the source. The callback sees one stream switch and then each finished chunk (a
/// rename is one chunk); cancel or stop gives ERROR_REQUEST_ABORTED and leaves the source as it
/// was. chunkSize 0 means 1 MiB.
std::uint32_t moveFileWithProgress(const std::string& from, const std::string& to,
                                   const std::function<ProgressAnswer(const MoveProgress&)>& progress,
                                   std::uint32_t flags, std::uint64_t chunkSize = 0);

} // namespace orvo::platform
