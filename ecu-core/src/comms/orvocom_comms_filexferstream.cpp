#include "orvocom/comms/orvocom_comms_filexferstream.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

namespace {
[[noreturn]] void openFailed(const orvo::String& path)
{
    throw orvo::Exception(orvo::String(orvo::translate("Failed to open file: %1")).arg(path).str());
}

void putLittle32(orvo::TFileStream& file, std::uint32_t value)
{
    const std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                               std::uint8_t(value >> 24)};
    file.write(b, 4);
}
} // namespace

// --- input ---

FileXferInputStream::FileXferInputStream(const orvo::String& path)
{
    try
    {
        m_file = std::make_unique<orvo::TFileStream>(path, orvo::TFileStream::ModeRead);
    }
    catch (const std::exception&)
    {
        openFailed(path);
    }
    if (!m_file->isOpen())
        openFailed(path);
    m_size = m_file->size();
    m_file->seek(0, 0);
}

FileXferInputStream::~FileXferInputStream()
{
    close();
}

std::uint32_t FileXferInputStream::readSome(std::uint8_t* into, std::uint32_t length)
{
    if (!m_file || m_position >= m_size)
        return 0;
    const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(length, m_size - m_position));
    try
    {
        m_file->read(into, n);
    }
    catch (const std::exception&)
    {
        // The file changed under us: read nothing and stay where we were.
        m_file->seek(std::int64_t(m_position), 0);
        return 0;
    }
    m_position += n;
    return n;
}

void FileXferInputStream::read(SmallBuffer& buffer, std::uint32_t length)
{
    buffer.resize(length);
    buffer.truncate(readSome(buffer.data(), length));
}

std::uint32_t FileXferInputStream::readPadded(SmallBuffer& buffer, std::uint32_t length, std::uint8_t fill)
{
    buffer.resize(length);
    const std::uint32_t n = readSome(buffer.data(), length);
    std::fill(buffer.begin() + n, buffer.end(), fill);
    return n;
}

void FileXferInputStream::close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}

void FileXferInputStream::seek(std::uint64_t position)
{
    if (m_file && m_file->seek(std::int64_t(std::min(position, m_size)), 0))
        m_position = std::min(position, m_size);
}

// --- output ---

FileXferOutputStream::FileXferOutputStream(const orvo::String& path) : m_path(path)
{
    try
    {
        m_file = std::make_unique<orvo::TFileStream>(path, orvo::TFileStream::ModeCreate | orvo::TFileStream::ModeWrite);
    }
    catch (const std::exception&)
    {
        openFailed(path);
    }
    if (!m_file->isOpen())
        openFailed(path);
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(orvo::ToUtf8(sideFilePath(path))), ignored);
}

FileXferOutputStream::~FileXferOutputStream()
{
    try
    {
        close();
    }
    catch (...)
    {
    }
}

orvo::String FileXferOutputStream::sideFilePath(const orvo::String& path)
{
    return path + orvo::String(".corrupt");
}

void FileXferOutputStream::read(SmallBuffer& buffer, std::uint32_t)
{
    buffer.clear();
}

void FileXferOutputStream::write(const std::uint8_t* data, std::uint32_t length)
{
    if (m_file && length != 0)
        m_file->write(data, length);
}

void FileXferOutputStream::close()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    if (m_side)
        m_side->close();
    m_side.reset();
}

void FileXferOutputStream::seek(std::uint64_t position)
{
    if (m_file)
        m_file->seek(std::int64_t(position), 0);
}

std::uint64_t FileXferOutputStream::position()
{
    return m_file ? m_file->position() : 0;
}

void FileXferOutputStream::recordCorruptBlock(std::uint32_t block, std::uint32_t blockSize)
{
    if (!m_side)
    {
        m_side = std::make_unique<orvo::TFileStream>(sideFilePath(m_path),
                                                     orvo::TFileStream::ModeCreate | orvo::TFileStream::ModeWrite);
        putLittle32(*m_side, blockSize);
    }
    putLittle32(*m_side, block);
}

} // namespace orvocom::comms
