#include "orvo/orvo_filehandle.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/file.h"

namespace orvo {

namespace {

constexpr int kRead = 0x01;
constexpr int kWrite = 0x02;
constexpr int kShare = 0x04;
constexpr int kCreate = 0x08;
constexpr int kReadAlt = 0x10;
constexpr int kShareNoDelete = 0x20;
constexpr int kTemporary = 0x40;
constexpr int kDeleteOnClose = 0x80;
constexpr int kShareReadOnly = 0x100;
constexpr int kSequential = 1 << 27;

bool hasReadBit(int mode)
{
    return (mode & (kRead | kReadAlt)) != 0;
}

platform::FileOpenRequest requestFromMode(int mode)
{
    platform::FileOpenRequest r;
    const bool read = hasReadBit(mode);
    const bool write = (mode & kWrite) != 0;
    const bool create = (mode & kCreate) != 0;
    r.readAccess = read;
    r.writeAccess = write || create || !read;
    if (mode & kShare)
        r.share = (mode & kShareNoDelete) ? (platform::kShareRead | platform::kShareWrite)
                                          : (platform::kShareRead | platform::kShareWrite | platform::kShareDelete);
    if (mode & kShareReadOnly) {
        r.share &= ~std::uint32_t(platform::kShareWrite);
        r.share |= platform::kShareRead;
    }
    if (create)
        r.disposition = platform::FileDisposition::CreateAlways;
    else if (read && write)
        r.disposition = platform::FileDisposition::OpenAlways;
    else if (read)
        r.disposition = platform::FileDisposition::OpenExisting;
    else
        r.disposition = platform::FileDisposition::TruncateExisting;
    r.temporary = (mode & kTemporary) != 0;
    r.deleteOnClose = (mode & kDeleteOnClose) != 0;
    r.sequential = (mode & kSequential) != 0;
    return r;
}

// Opening a second handle with a mode that creates or empties the file would destroy what the
// first handle holds; the copy opens the existing file for reading and writing instead.
int copyMode(int mode)
{
    if ((mode & kCreate) || !hasReadBit(mode))
        return (mode & ~kCreate) | kRead | kWrite;
    return mode;
}

std::string fromWide(const std::wstring& path)
{
    return ToUtf8(String(path));
}

} // namespace

FileHandle::FileHandle(const std::wstring& path, int mode)
{
    openPath(fromWide(path), mode, true, fromWide(path));
}

FileHandle::FileHandle(const std::string& path, int mode)
{
    openPath(path, mode, true, path);
}

FileHandle::FileHandle(const FileHandle& other)
{
    *this = other;
}

FileHandle& FileHandle::operator=(const FileHandle& other)
{
    if (this == &other)
        return *this;
    close();
    std::string path;
    if (!other.m_widePath.empty())
        path = fromWide(other.m_widePath);
    else if (!other.m_narrowPath.empty())
        path = other.m_narrowPath;
    else if (other.valid())
        path = platform::pathOfFile(other.m_handle);
    if (path.empty())
        return *this;
    openPath(path, copyMode(other.m_mode), true, path);
    m_mode = other.m_mode;
    m_widePath = other.m_widePath;
    m_narrowPath = other.m_narrowPath;
    return *this;
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_handle(other.m_handle), m_owned(other.m_owned), m_mode(other.m_mode),
      m_narrowPath(std::move(other.m_narrowPath)), m_widePath(std::move(other.m_widePath))
{
    other.m_handle = -1;
    other.m_owned = false;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_owned)
            close();
        m_handle = other.m_handle;
        m_owned = other.m_owned;
        m_mode = other.m_mode;
        m_narrowPath = std::move(other.m_narrowPath);
        m_widePath = std::move(other.m_widePath);
        other.m_handle = -1;
        other.m_owned = false;
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (m_owned && m_handle != -1)
        platform::closeFile(m_handle);
}

bool FileHandle::openPath(const std::string& utf8Path, int mode, bool throwOnFailure, const std::string& shownPath)
{
    close();
    const int fd = platform::openFile(utf8Path, requestFromMode(mode));
    if (fd < 0) {
        if (throwOnFailure)
            throw WinApiException(translate(String("Failed to open file '%0'")).arg(FromUtf8(shownPath)),
                                  platform::lastError());
        return false;
    }
    m_handle = fd;
    m_owned = true;
    m_mode = mode;
    return true;
}

void FileHandle::open(const std::wstring& path, int mode)
{
    openPath(fromWide(path), mode, true, fromWide(path));
    m_widePath = path;
}

void FileHandle::open(const std::string& path, int mode)
{
    openPath(path, mode, true, path);
    m_narrowPath = path;
}

bool FileHandle::tryOpen(const std::wstring& path, int mode)
{
    if (!openPath(fromWide(path), mode, false, std::string()))
        return false;
    m_widePath = path;
    return true;
}

bool FileHandle::tryOpen(const std::string& path, int mode)
{
    if (!openPath(path, mode, false, std::string()))
        return false;
    m_narrowPath = path;
    return true;
}

void FileHandle::close()
{
    m_narrowPath.clear();
    m_widePath.clear();
    if (m_handle != -1) {
        platform::closeFile(m_handle);
        m_handle = -1;
    }
    m_owned = false;
}

std::uint64_t FileHandle::size() const
{
    const std::int64_t s = m_handle == -1 ? (platform::setLastError(platform::kErrorInvalidHandle), -1)
                                          : platform::fileSize(m_handle);
    if (s < 0) {
        const std::uint32_t error = platform::lastError();
        throw EReadError(translate(String("Failed to get file size: ")) + SystemErrorText(error), int(error));
    }
    return std::uint64_t(s);
}

bool FileHandle::seek(std::int64_t offset, int method)
{
    if (m_handle == -1 || method < 0 || method > 2)
        return false;
    return platform::seekFile(m_handle, offset, method) >= 0;
}

std::uint64_t FileHandle::position() const
{
    if (m_handle == -1)
        return 0;
    const std::int64_t p = platform::seekFile(m_handle, 0, 1);
    return p < 0 ? 0 : std::uint64_t(p);
}

bool FileHandle::truncate(std::uint64_t position)
{
    if (!seek(std::int64_t(position), 0))
        return false;
    const bool ended = platform::truncateFile(m_handle, position);
    platform::flushFile(m_handle);
    return ended;
}

bool FileHandle::flush()
{
    return m_handle != -1 && platform::flushFile(m_handle);
}

std::int64_t FileHandle::readOnce(void* buffer, std::uint32_t count)
{
    if (m_handle == -1) {
        platform::setLastError(platform::kErrorInvalidHandle);
        return -1;
    }
    return platform::readFile(m_handle, buffer, count);
}

std::int64_t FileHandle::writeOnce(const void* buffer, std::uint32_t count)
{
    if (m_handle == -1) {
        platform::setLastError(platform::kErrorInvalidHandle);
        return -1;
    }
    return platform::writeFile(m_handle, buffer, count);
}

void FileHandle::readAll(void* buffer, std::uint32_t count)
{
    const std::int64_t n = readOnce(buffer, count);
    if (n < 0) {
        const std::uint32_t error = platform::lastError();
        throw EReadError(translate(String("Failed to read from stream: ")) + SystemErrorText(error), int(error));
    }
    if (std::uint64_t(n) != count)
        throw EReadError(translate(String("Failed to read from stream: End of stream")), streamerror::kReadFault);
}

void FileHandle::writeAll(const void* buffer, std::uint32_t count)
{
    const std::int64_t n = writeOnce(buffer, count);
    if (n < 0) {
        const std::uint32_t error = platform::lastError();
        throw EWriteError(translate(String("Failed to write to stream: ")) + SystemErrorText(error), int(error));
    }
    if (std::uint64_t(n) != count)
        throw EWriteError(translate(String("Failed to write to stream: Did not complete write.")),
                          streamerror::kWriteFault);
}

} // namespace orvo
