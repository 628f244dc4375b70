#include "orvo/platform/mapping.h"

#include "orvo/platform/winerror.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orvo::platform {

int duplicateFile(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    setLastError(copy < 0 ? winErrorFromErrno(errno) : ERROR_SUCCESS);
    return copy;
}

void closeDuplicate(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

void* mapFileView(int fd, std::uint64_t fileSize, std::uint64_t offset, std::size_t length, ViewAccess access,
                  std::size_t& mappedLength)
{
    mappedLength = 0;
    if (offset >= fileSize || (length != 0 && length > fileSize - offset)) {
        setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::size_t size = length != 0 ? length : static_cast<std::size_t>(fileSize - offset);
    const int prot = access == ViewAccess::Read ? PROT_READ : PROT_READ | PROT_WRITE;
    const int flags = access == ViewAccess::CopyOnWrite ? MAP_PRIVATE : MAP_SHARED;
    void* p = ::mmap(nullptr, size, prot, flags, fd, static_cast<off_t>(offset));
    if (p == MAP_FAILED) {
        setLastError(winErrorFromErrno(errno));
        return nullptr;
    }
    mappedLength = size;
    setLastError(ERROR_SUCCESS);
    return p;
}

bool flushFileView(void* address, std::size_t length)
{
    if (::msync(address, length, MS_SYNC) != 0) {
        setLastError(winErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool unmapFileView(void* address, std::size_t length)
{
    if (::munmap(address, length) != 0) {
        setLastError(winErrorFromErrno(errno));
        return false;
    }
    return true;
}

} // namespace orvo::platform
