#include "orvo/platform/file.h"

#include <cerrno>
#include <cstdio>
#include <csetjmp>
#include <csignal>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvo::platform {

namespace {

thread_local std::uint32_t t_lastError = 0;

struct OpenEntry
{
    int fd;
    bool read;
    bool write;
    std::uint32_t share;
    bool deleteOnClose;
    std::string path;
};

using FileKey = std::pair<dev_t, ino_t>;

struct ShareTable
{
    std::mutex mutex;
    std::map<FileKey, std::vector<OpenEntry>> files;
    std::map<int, FileKey> byFd;
};

ShareTable& shareTable()
{
    static ShareTable* table = new ShareTable; // never freed: handles may close during exit
    return *table;
}

bool compatible(const std::vector<OpenEntry>& open, const FileOpenRequest& r, bool truncates)
{
    const bool wantsWrite = r.writeAccess || truncates;
    for (const auto& e : open) {
        if (r.readAccess && !(e.share & kShareRead))
            return false;
        if (wantsWrite && !(e.share & kShareWrite))
            return false;
        if (e.read && !(r.share & kShareRead))
            return false;
        if (e.write && !(r.share & kShareWrite))
            return false;
        if (e.deleteOnClose && !(r.share & kShareDelete))
            return false;
    }
    if (r.deleteOnClose) {
        for (const auto& e : open)
            if (!(e.share & kShareDelete))
                return false;
    }
    return true;
}

struct BusGuard
{
    sigjmp_buf jump;
    const char* start;
    std::size_t length;
};

thread_local BusGuard* t_busGuard = nullptr;
struct sigaction g_previousBus;
std::once_flag g_busHandlerOnce;

void onBusError(int sig, siginfo_t* info, void* uc)
{
    BusGuard* guard = t_busGuard;
    const char* address = static_cast<const char*>(info->si_addr);
    if (guard && address >= guard->start && address < guard->start + guard->length)
        siglongjmp(guard->jump, 1);
    // Not ours: hand it to the previous disposition; returning re-runs the faulting access.
    if ((g_previousBus.sa_flags & SA_SIGINFO) && g_previousBus.sa_sigaction) {
        g_previousBus.sa_sigaction(sig, info, uc);
        return;
    }
    sigaction(SIGBUS, &g_previousBus, nullptr);
}

void installBusHandler()
{
    struct sigaction sa {};
    sa.sa_sigaction = onBusError;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &g_previousBus);
}

} // namespace

bool runGuardedAgainstBusError(const void* start, std::size_t length, void (*fn)(void*), void* context)
{
    std::call_once(g_busHandlerOnce, installBusHandler);
    BusGuard guard;
    guard.start = static_cast<const char*>(start);
    guard.length = length;
    BusGuard* outer = t_busGuard;
    if (sigsetjmp(guard.jump, 1) != 0) {
        t_busGuard = outer;
        return false;
    }
    t_busGuard = &guard;
    fn(context);
    t_busGuard = outer;
    return true;
}

std::uint32_t lastError()
{
    return t_lastError;
}

void setLastError(std::uint32_t code)
{
    t_lastError = code;
}

std::uint32_t errorFromErrno(int err)
{
    switch (err) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return kErrorAccessDenied;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EEXIST:
        return kErrorFileExists;
    case ENOSPC:
        return kErrorDiskFull;
    default:
        return kErrorInvalidParameter;
    }
}

int openFile(const std::string& path, const FileOpenRequest& r)
{
    auto& table = shareTable();
    std::lock_guard lock(table.mutex);

    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && r.disposition != FileDisposition::CreateAlways && r.disposition != FileDisposition::OpenAlways) {
        setLastError(errorFromErrno(errno));
        return -1;
    }
    const bool truncates = r.disposition == FileDisposition::CreateAlways || r.disposition == FileDisposition::TruncateExisting;
    if (exists) {
        auto it = table.files.find({st.st_dev, st.st_ino});
        if (it != table.files.end() && !compatible(it->second, r, truncates)) {
            setLastError(kErrorSharingViolation);
            return -1;
        }
    }

    int flags = O_CLOEXEC;
    if (r.readAccess && r.writeAccess)
        flags |= O_RDWR;
    else if (r.writeAccess)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    switch (r.disposition) {
    case FileDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    case FileDisposition::OpenExisting:
        break;
    case FileDisposition::TruncateExisting:
        flags |= O_TRUNC;
        break;
    }
    if ((flags & O_TRUNC) && !r.writeAccess) {
        setLastError(kErrorAccessDenied);
        return -1;
    }
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        setLastError(errorFromErrno(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        setLastError(errorFromErrno(errno));
        ::close(fd);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        setLastError(kErrorAccessDenied);
        return -1;
    }
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, r.sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
#endif
    const FileKey key{st.st_dev, st.st_ino};
    table.files[key].push_back({fd, r.readAccess, r.writeAccess, r.share, r.deleteOnClose, path});
    table.byFd[fd] = key;
    setLastError(kErrorSuccess);
    return fd;
}

bool closeFile(int fd)
{
    if (fd < 0) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    auto& table = shareTable();
    std::lock_guard lock(table.mutex);
    auto k = table.byFd.find(fd);
    if (k != table.byFd.end()) {
        auto& entries = table.files[k->second];
        std::string removePath;
        bool remove = false;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->fd == fd) {
                if (it->deleteOnClose) {
                    remove = true;
                    removePath = it->path;
                }
                entries.erase(it);
                break;
            }
        }
        // Delete-on-close takes effect when the last handle of the file goes.
        if (entries.empty()) {
            table.files.erase(k->second);
            if (remove)
                ::unlink(removePath.c_str());
        } else if (remove) {
            entries.front().deleteOnClose = true;
            entries.front().path = removePath;
        }
        table.byFd.erase(k);
    }
    if (::close(fd) != 0) {
        setLastError(errorFromErrno(errno));
        return false;
    }
    return true;
}

std::int64_t readFile(int fd, void* buffer, std::size_t count)
{
    std::size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setLastError(errorFromErrno(errno));
            return -1;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return std::int64_t(done);
}

std::int64_t writeFile(int fd, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setLastError(errorFromErrno(errno));
            return -1;
        }
        done += std::size_t(n);
    }
    return std::int64_t(done);
}

std::int64_t seekFile(int fd, std::int64_t offset, int origin)
{
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(fd, off_t(offset), whence);
    if (r < 0) {
        setLastError(errorFromErrno(errno));
        return -1;
    }
    return r;
}

std::int64_t fileSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        setLastError(errorFromErrno(errno));
        return -1;
    }
    return st.st_size;
}

bool flushFile(int fd)
{
    if (::fsync(fd) != 0 && errno != EINVAL) {
        setLastError(errorFromErrno(errno));
        return false;
    }
    return true;
}

bool truncateFile(int fd, std::uint64_t length)
{
    if (::ftruncate(fd, off_t(length)) != 0) {
        setLastError(errorFromErrno(errno));
        return false;
    }
    return true;
}

std::string pathOfFile(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
    if (n <= 0 || std::size_t(n) >= buffer.size() || buffer[0] != '/') {
        setLastError(n < 0 ? errorFromErrno(errno) : kErrorFileNotFound);
        return {};
    }
    std::string path(buffer.data(), std::size_t(n));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        setLastError(errorFromErrno(errno));
        return {};
    }
    return path;
}

std::uint64_t mapGranularity()
{
    return 65536;
}

const void* mapView(int fd, std::uint64_t offset, std::size_t length)
{
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, off_t(offset));
    if (p == MAP_FAILED) {
        setLastError(errorFromErrno(errno));
        return nullptr;
    }
    return p;
}

void unmapView(const void* address, std::size_t length)
{
    if (address)
        ::munmap(const_cast<void*>(address), length);
}

} // namespace orvo::platform
