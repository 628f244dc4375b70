#include "orvo/orvo_tfilestream.h"

#include <atomic>
#include <cstdlib>

#include <unistd.h>

#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

constexpr int kTempMode = 0xED;

String freshTempPath()
{
    const char* dir = std::getenv("TMPDIR");
    const std::string base = dir && *dir ? dir : "/tmp";
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string path = base + "/orvo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        if (::access(path.c_str(), F_OK) != 0 || attempt >= 100)
            return FromUtf8(path);
    }
}

} // namespace

TFileStream::TFileStream(const String& path, std::uint32_t mode) : m_file(path.toStdWString(), int(mode)) {}

TFileStream::TFileStream(const std::string& path, std::uint32_t mode) : m_file(path, int(mode)) {}

TFileStream::TFileStream(FileHandle handle) : m_file(std::move(handle)) {}

void TFileStream::open(const String& path, std::uint32_t mode)
{
    m_file.open(path.toStdWString(), int(mode));
}

void TFileStream::open(const std::string& path, std::uint32_t mode)
{
    m_file.open(path, int(mode));
}

bool TFileStream::seek(std::int64_t offset, int origin)
{
    return m_file.seek(offset, origin);
}

void TFileStream::read(void* buffer, std::uint32_t count)
{
    m_file.readAll(buffer, count);
}

void TFileStream::write(const void* buffer, std::uint32_t count)
{
    m_file.writeAll(buffer, count);
}

std::uint64_t TFileStream::size() const
{
    return m_file.size();
}

std::uint64_t TFileStream::position() const
{
    return m_file.position();
}

void TFileStream::flush()
{
    m_file.flush();
}

bool TFileStream::isOpen() const
{
    return m_file.valid();
}

void TFileStream::close()
{
    m_file.close();
}

std::unique_ptr<TStream> TFileStream::clone() const
{
    return std::make_unique<TFileStream>(FileHandle(m_file));
}

TempFileStream::TempFileStream(const String& path) : m_path(path)
{
    open(path, kTempMode);
}

TempFileStream::TempFileStream() : TempFileStream(freshTempPath()) {}

TempFileStream::~TempFileStream()
{
    const std::string p = ToUtf8(m_path);
    if (!p.empty() && ::access(p.c_str(), F_OK) == 0)
        ::unlink(p.c_str());
    close();
}

std::unique_ptr<TStream> TempFileStream::clone() const
{
    throw Exception(translate(String("Can't clone a temporary file stream")));
}

} // namespace orvo
