#pragma once
// Views of files in memory (MapViewOfFile and friends) over mmap. Views start at multiples of
// mapGranularity() (file.h); a view that would reach past the end of the file is refused, as a
// view beyond a mapping is on Windows, instead of faulting when it is read.

#include <cstddef>
#include <cstdint>

namespace orvo::platform {

enum class ViewAccess
{
    Read,
    Write,
    CopyOnWrite,
};

/// A private duplicate of the descriptor (not inherited by child processes); -1 with
/// lastError() set on failure.
int duplicateFile(int fd);
void closeDuplicate(int fd);
/// fileSize is the size of the file when the mapping was made; length 0 maps to its end.
/// Returns null with lastError() set when the view cannot be made.
void* mapFileView(int fd, std::uint64_t fileSize, std::uint64_t offset, std::size_t length, ViewAccess access,
                  std::size_t& mappedLength);
/// Writes the view's changes to the file.
bool flushFileView(void* address, std::size_t length);
bool unmapFileView(void* address, std::size_t length);

} // namespace orvo::platform
