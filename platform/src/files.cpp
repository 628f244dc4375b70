#include "orvo/platform/files.h"

#include "orvo/platform/folders.h"
#include "orvo/platform/winerror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvo::platform {

namespace {

constexpr std::uint64_t EpochDifference = 11'644'473'600ULL;

std::uint64_t toFileTime(const timespec& ts)
{
    if (ts.tv_sec < -static_cast<std::int64_t>(EpochDifference))
        return 0;
    return (static_cast<std::uint64_t>(ts.tv_sec + static_cast<std::int64_t>(EpochDifference))) * 10'000'000ULL +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

std::uint32_t fail(int err)
{
    const std::uint32_t code = winErrorFromErrno(err);
    setLastError(code);
    return code;
}

std::uint32_t done(std::uint32_t code = ERROR_SUCCESS)
{
    setLastError(code);
    return code;
}

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const
    {
        return m_fd;
    }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

std::uint32_t statFile(const std::string& path, FileStat& out)
{
    struct stat link {};
    if (path.empty() || ::lstat(path.c_str(), &link) != 0)
        return fail(path.empty() ? ENOENT : errno);
    struct stat st = link;
    if (S_ISLNK(link.st_mode) && ::stat(path.c_str(), &st) != 0)
        st = link; // a dangling link reports itself
    out = FileStat{};
    if (S_ISDIR(st.st_mode))
        out.attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        out.attributes |= FILE_ATTRIBUTE_READONLY;
    const std::string name = baseName(path);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        out.attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISLNK(link.st_mode))
        out.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (out.attributes == 0)
        out.attributes = FILE_ATTRIBUTE_NORMAL;
    out.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    out.lastWriteTime = toFileTime(st.st_mtim);
    out.lastAccessTime = toFileTime(st.st_atim);
    out.creationTime = toFileTime(st.st_ctim);
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        out.creationTime = toFileTime(timespec{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec});
    return done();
}

std::uint32_t setLastWriteTime(const std::string& path, std::uint64_t fileTime)
{
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = 0;
    const std::uint64_t ticks = fileTime - std::min<std::uint64_t>(fileTime, EpochDifference * 10000000ULL);
    times[1].tv_sec = static_cast<time_t>(ticks / 10'000'000ULL);
    times[1].tv_nsec = static_cast<long>((ticks % 10'000'000ULL) * 100);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return fail(errno);
    return done();
}

std::uint32_t setReadOnly(const std::string& path, bool readOnly)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(errno);
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else {
        // Restore the owner's write right and the group's and others' as the umask allows.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= S_IWUSR;
        if (mode & S_IRGRP)
            mode |= S_IWGRP & ~mask;
        if (mode & S_IROTH)
            mode |= S_IWOTH & ~mask;
    }
    if (::chmod(path.c_str(), mode) != 0)
        return fail(errno);
    return done();
}

std::uint32_t createTempFile(const std::string& folder, const std::string& prefix, std::string& path)
{
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::string name = (dir.empty() ? std::string(".") : dir) + "/" + prefix + "XXXXXX.tmp";
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        // GetTempFileName reports a missing folder as a missing path.
        return errno == ENOENT ? done(ERROR_PATH_NOT_FOUND) : fail(errno);
    }
    ::close(fd);
    path = name;
    return done();
}

std::uint32_t moveFileWithProgress(const std::string& from, const std::string& to,
                                   const std::function<ProgressAnswer(const MoveProgress&)>& progress,
                                   std::uint32_t flags, std::uint64_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = 1 << 20;
    struct stat src {};
    if (::lstat(from.c_str(), &src) != 0)
        return fail(errno);
    struct stat dst {};
    const bool targetExists = ::lstat(to.c_str(), &dst) == 0;
    if (targetExists && !(flags & MOVEFILE_REPLACE_EXISTING))
        return done(ERROR_ALREADY_EXISTS);
    if (targetExists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino)
        return done(); // moving a file onto itself

    bool quiet = false;
    auto report = [&](const MoveProgress& p) {
        if (!progress || quiet)
            return true;
        const ProgressAnswer answer = progress(p);
        if (answer == PROGRESS_QUIET)
            quiet = true;
        return answer == PROGRESS_CONTINUE || answer == PROGRESS_QUIET;
    };
    const std::uint64_t size = S_ISREG(src.st_mode) ? static_cast<std::uint64_t>(src.st_size) : 0;

    struct stat toFolder {};
    const bool sameDevice = ::stat(folderOf(to).c_str(), &toFolder) == 0 && toFolder.st_dev == src.st_dev;
    if (sameDevice || !S_ISREG(src.st_mode)) {
        if (!report({size, 0, size, 0, 1, CALLBACK_STREAM_SWITCH}))
            return done(ERROR_REQUEST_ABORTED);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED))
                return fail(errno);
        } else {
            report({size, size, size, size, 1, CALLBACK_CHUNK_FINISHED});
            return done();
        }
    } else if (!(flags & MOVEFILE_COPY_ALLOWED)) {
        return done(ERROR_NOT_SAME_DEVICE);
    } else if (!report({size, 0, size, 0, 1, CALLBACK_STREAM_SWITCH})) {
        return done(ERROR_REQUEST_ABORTED);
    }

    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return fail(errno);
    std::string temp = folderOf(to) + "/." + baseName(to) + ".XXXXXX";
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return fail(errno);
    auto abandon = [&](std::uint32_t code) {
        ::close(out.release());
        ::unlink(temp.c_str());
        return done(code);
    };
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, 16 << 20)));
    std::uint64_t copied = 0;
    for (;;) {
        std::uint64_t inChunk = 0;
        while (inChunk < chunkSize) {
            const ssize_t n = ::read(in.get(), buffer.data(), std::min<std::uint64_t>(buffer.size(), chunkSize - inChunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return abandon(winErrorFromErrno(errno));
            if (n == 0)
                break;
            if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n)))
                return abandon(winErrorFromErrno(errno));
            inChunk += static_cast<std::uint64_t>(n);
        }
        if (inChunk == 0 && copied > 0)
            break;
        copied += inChunk;
        if (!report({std::max(size, copied), copied, std::max(size, copied), copied, 1, CALLBACK_CHUNK_FINISHED}))
            return abandon(ERROR_REQUEST_ABORTED);
        if (inChunk < chunkSize)
            break;
    }
    ::fchmod(out.get(), src.st_mode & 07777);
    if ((flags & MOVEFILE_WRITE_THROUGH) && ::fsync(out.get()) != 0)
        return abandon(winErrorFromErrno(errno));
    if (::close(out.release()) != 0) {
        ::unlink(temp.c_str());
        return fail(errno);
    }
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(err);
    }
    if (::unlink(from.c_str()) != 0)
        return fail(errno); // the copy is in place; the source could not be removed
    return done();
}

std::uint32_t moveToTrash(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return fail(path.empty() ? ENOENT : errno);
    char resolved[PATH_MAX];
    if (!::realpath(folderOf(path).c_str(), resolved))
        return fail(errno);
    const std::string absolute = std::string(resolved) + (std::string(resolved) == "/" ? "" : "/") + baseName(path);
    const std::string trash = dataHome() + "/Trash";
    for (const std::string& dir : {dataHome(), trash, trash + "/files", trash + "/info"}) {
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return fail(errno);
    }
    // The information file is created exclusively first: it reserves the name.
    const std::string name = baseName(path);
    std::string chosen, infoPath;
    for (int n = 1; n < 10000; ++n) {
        chosen = n == 1 ? name : name + "." + std::to_string(n);
        infoPath = trash + "/info/" + chosen + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(errno);
        std::string encoded;
        for (unsigned char c : absolute) {
            if (std::isalnum(c) || std::strchr("/-._~", c)) {
                encoded += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                encoded += buf;
            }
        }
        char when[32];
        const std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
        const std::string info = "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + when + "\n";
        const bool ok = writeAll(fd, info.data(), info.size());
        ::close(fd);
        if (!ok) {
            ::unlink(infoPath.c_str());
            return fail(errno);
        }
        break;
    }
    const std::string target = trash + "/files/" + chosen;
    const std::uint32_t rc = S_ISREG(st.st_mode)
                                 ? moveFileWithProgress(path, target, nullptr, MOVEFILE_COPY_ALLOWED)
                                 : (::rename(path.c_str(), target.c_str()) == 0 ? ERROR_SUCCESS : winErrorFromErrno(errno));
    if (rc != ERROR_SUCCESS)
        ::unlink(infoPath.c_str());
    return done(rc);
}

} // namespace orvo::platform
