#pragma once
// Stands in for CreateFile/ReadFile/WriteFile and file mapping: POSIX descriptors and mmap.
// Windows share modes are kept within the process by a table of open files, so a second open
// that the first one's sharing forbids fails with ERROR_SHARING_VIOLATION as on Windows.
// Failures report Windows error codes (ERROR_FILE_NOT_FOUND ...), mapped from errno.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo::platform {

enum : std::uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorSharingViolation = 32,
    kErrorHandleEof = 38,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
};

enum FileShare : std::uint32_t {
    kShareRead = 1,
    kShareWrite = 2,
    kShareDelete = 4,
};

enum class FileDisposition {
    CreateAlways,     // make or replace, empty
    OpenAlways,       // open, or make when missing
    OpenExisting,     // fail when missing
    TruncateExisting, // fail when missing, else empty it
};

struct FileOpenRequest
{
    bool readAccess = false;
    bool writeAccess = false;
    std::uint32_t share = 0; // FileShare bits
    FileDisposition disposition = FileDisposition::OpenExisting;
    bool temporary = false;
    bool deleteOnClose = false;
    bool sequential = false;
};

/// The calling thread's last Windows-style error code, as set by the functions below.
std::uint32_t lastError();
void setLastError(std::uint32_t code);
std::uint32_t errorFromErrno(int err);

/// Returns a descriptor, or -1 with lastError() set.
int openFile(const std::string& path, const FileOpenRequest& request);
/// Closes, releases the share entry and removes a delete-on-close file after its last handle.
bool closeFile(int fd);
/// Reads up to count bytes; returns the number read, or -1 on error.
std::int64_t readFile(int fd, void* buffer, std::size_t count);
std::int64_t writeFile(int fd, const void* buffer, std::size_t count);
/// origin 0 start, 1 current, 2 end; returns the new position or -1.
std::int64_t seekFile(int fd, std::int64_t offset, int origin);
std::int64_t fileSize(int fd);
bool flushFile(int fd);
bool truncateFile(int fd, std::uint64_t length);
/// The path an open descriptor refers to; empty when it has none (deleted, not a file).
std::string pathOfFile(int fd);

/// Allocation granularity of views (offsets must be multiples of it).
std::uint64_t mapGranularity();
/// Maps length bytes at offset for reading; null with lastError() set on failure.
const void* mapView(int fd, std::uint64_t offset, std::size_t length);
void unmapView(const void* address, std::size_t length);

/// Stands in for a structured-exception guard against in-page errors: runs fn(context) and
/// returns false when it touched [start, start + length) after the file's storage went away
/// (SIGBUS there). Bus errors elsewhere go to the handler that was installed before ours.
bool runGuardedAgainstBusError(const void* start, std::size_t length, void (*fn)(void*), void* context);

} // namespace orvo::platform
