#include "orvo/orvo_tfilestream.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/file.h"

namespace orvo {

namespace {

platform::FileOpenRequest requestFromFlags(std::uint32_t flags)
{
    platform::FileOpenRequest r;
    const bool read = (flags & 0x1) || (flags & 0x10);
    const bool write = flags & 0x2;
    const bool create = flags & 0x8;
    r.readAccess = read;
    r.writeAccess = write || create || (!read && !write);
    if (flags & 0x4) {
        r.share = (flags & 0x20) ? (platform::kShareRead | platform::kShareWrite)
                                 : (platform::kShareRead | platform::kShareWrite | platform::kShareDelete);
        if (flags & 0x100) {
            r.share &= ~std::uint32_t(platform::kShareWrite);
            r.share |= platform::kShareRead;
        }
    }
    if (create)
        r.disposition = platform::FileDisposition::CreateAlways;
    else if (read && write)
        r.disposition = platform::FileDisposition::OpenAlways;
    else if (read)
        r.disposition = platform::FileDisposition::OpenExisting;
    else
        r.disposition = platform::FileDisposition::TruncateExisting;
    r.temporary = flags & 0x40;
    r.deleteOnClose = flags & 0x80;
    r.sequential = flags & 0x8000000;
    return r;
}

} // namespace

TFileStream::TFileStream(const String& path, std::uint32_t flags)
{
    open(path, flags);
}

TFileStream::TFileStream(const std::string& path, std::uint32_t flags)
{
    open(path, flags);
}

TFileStream::~TFileStream()
{
    close();
}

void TFileStream::open(const std::string& path, std::uint32_t flags)
{
    open(String(path.c_str()), flags);
}

void TFileStream::open(const String& path, std::uint32_t flags)
{
    close();
    const int fd = platform::openFile(ToUtf8(path), requestFromFlags(flags));
    if (fd < 0)
        throw WinApiException(translate(String("Failed to open file '%0'")).arg(path), platform::lastError());
    m_handle = fd;
    m_path = path;
    m_mode = flags;
}

std::int64_t TFileStream::seek(std::int64_t offset, int origin)
{
    const std::int64_t r = platform::seekFile(m_handle, offset, origin);
    if (r < 0)
        throw EStreamError(translate(String("Failed to seek in stream: ")) + WinApiException::systemText(platform::lastError()));
    return r;
}

void TFileStream::read(void* buffer, std::size_t count)
{
    const std::int64_t n = platform::readFile(m_handle, buffer, count);
    if (n < 0)
        throw EReadError(translate(String("Failed to read from stream: ")) + WinApiException::systemText(platform::lastError()));
    if (std::size_t(n) != count)
        throw EReadError(translate(String("Failed to read from stream: End of stream")));
}

void TFileStream::write(const void* buffer, std::size_t count)
{
    const std::int64_t n = platform::writeFile(m_handle, buffer, count);
    if (n < 0 || std::size_t(n) != count)
        throw EWriteError(translate(String("Failed to write to stream: ")) + WinApiException::systemText(platform::lastError()));
}

std::uint64_t TFileStream::size() const
{
    const std::int64_t s = platform::fileSize(m_handle);
    if (s < 0)
        throw EReadError(translate(String("Failed to get file size: ")) + WinApiException::systemText(platform::lastError()));
    return std::uint64_t(s);
}

std::uint64_t TFileStream::position() const
{
    const std::int64_t p = platform::seekFile(m_handle, 0, 1);
    return p < 0 ? 0 : std::uint64_t(p);
}

void TFileStream::flush()
{
    if (m_handle >= 0)
        platform::flushFile(m_handle);
}

bool TFileStream::isOpen() const
{
    return m_handle >= 0;
}

void TFileStream::close()
{
    if (m_handle >= 0) {
        platform::closeFile(m_handle);
        m_handle = -1;
    }
}

TempFileStream::TempFileStream()
{
    const char* dir = std::getenv("TMPDIR");
    std::string base = dir && *dir ? dir : "/tmp";
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string path = base + "/orvo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        if (::access(path.c_str(), F_OK) == 0 && attempt < 100)
            continue;
        open(path, ModeRead | ModeWrite | ModeCreate | ModeTemporary | ModeDeleteOnClose);
        return;
    }
}

} // namespace orvo
