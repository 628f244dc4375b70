#include "orvo/orvo_tstream.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

std::uint64_t seekTarget(std::int64_t offset, int origin, std::uint64_t current, std::uint64_t size)
{
    std::int64_t base = 0;
    if (origin == 1)
        base = std::int64_t(current);
    else if (origin == 2)
        base = std::int64_t(size);
    else if (origin != 0)
        throw EStreamError(translate(String("Invalid seek origin")));
    const std::int64_t target = base + offset;
    if (target < 0)
        throw EStreamError(translate(String("Seek before the start of the stream")));
    return std::uint64_t(target);
}

[[noreturn]] void throwShortRead()
{
    throw EReadError(translate(String("Failed to read from stream")));
}

void readFrom(const std::uint8_t* data, std::size_t size, std::uint64_t& pos, void* buffer, std::size_t count)
{
    if (pos > size || count > size - pos)
        throwShortRead();
    if (count)
        std::memcpy(buffer, data + pos, count);
    pos += count;
}

} // namespace

TStream::~TStream() = default;

void TStream::flush() {}

std::unique_ptr<TStream> TStream::clone() const
{
    throw EStreamError(translate(String("Stream clone not implemented")));
}

std::int64_t TStream::remaining() const
{
    return std::int64_t(size()) - std::int64_t(position());
}

void TStream::writeBuffer(const std::vector<std::uint8_t>& bytes)
{
    write(bytes.data(), bytes.size());
}

// --- TMemRefStream

TMemRefStream::TMemRefStream(void* data, std::size_t size) : m_data(static_cast<std::uint8_t*>(data)), m_size(size) {}

std::int64_t TMemRefStream::seek(std::int64_t offset, int origin)
{
    m_pos = seekTarget(offset, origin, m_pos, m_size);
    return std::int64_t(m_pos);
}

void TMemRefStream::read(void* buffer, std::size_t count)
{
    readFrom(m_data, m_size, m_pos, buffer, count);
}

void TMemRefStream::write(const void* buffer, std::size_t count)
{
    if (m_pos > m_size || count > m_size - m_pos)
        throw EWriteError(translate(String("Failed to write to stream")));
    if (count)
        std::memcpy(m_data + m_pos, buffer, count);
    m_pos += count;
}

std::uint64_t TMemRefStream::size() const
{
    return m_size;
}

std::uint64_t TMemRefStream::position() const
{
    return m_pos;
}

bool TMemRefStream::isOpen() const
{
    return m_data != nullptr;
}

void TMemRefStream::close()
{
    m_data = nullptr;
    m_size = 0;
    m_pos = 0;
}

// --- TConstMemRefStream

TConstMemRefStream::TConstMemRefStream(const void* data, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(data)), m_size(size)
{
}

std::int64_t TConstMemRefStream::seek(std::int64_t offset, int origin)
{
    m_pos = seekTarget(offset, origin, m_pos, m_size);
    return std::int64_t(m_pos);
}

void TConstMemRefStream::read(void* buffer, std::size_t count)
{
    readFrom(m_data, m_size, m_pos, buffer, count);
}

void TConstMemRefStream::write(const void*, std::size_t)
{
    throw EWriteError(translate(String("Stream is read-only")));
}

std::uint64_t TConstMemRefStream::size() const
{
    return m_size;
}

std::uint64_t TConstMemRefStream::position() const
{
    return m_pos;
}

bool TConstMemRefStream::isOpen() const
{
    return m_data != nullptr;
}

void TConstMemRefStream::close()
{
    m_data = nullptr;
    m_size = 0;
    m_pos = 0;
}

// --- TDynamicMemStream

TDynamicMemStream::TDynamicMemStream(std::vector<std::uint8_t> initial) : m_buffer(std::move(initial)) {}

std::int64_t TDynamicMemStream::seek(std::int64_t offset, int origin)
{
    m_pos = seekTarget(offset, origin, m_pos, m_buffer.size());
    return std::int64_t(m_pos);
}

void TDynamicMemStream::read(void* buffer, std::size_t count)
{
    readFrom(m_buffer.data(), m_buffer.size(), m_pos, buffer, count);
}

void TDynamicMemStream::write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    if (m_pos > kSizeLimit || count > kSizeLimit - m_pos)
        throw EWriteError(translate(String("Resize of buffer exceeds size limit")));
    const std::size_t end = std::size_t(m_pos) + count;
    if (end > m_buffer.size())
        m_buffer.resize(end);
    std::memcpy(m_buffer.data() + m_pos, buffer, count);
    m_pos = end;
}

std::uint64_t TDynamicMemStream::size() const
{
    return m_buffer.size();
}

std::uint64_t TDynamicMemStream::position() const
{
    return m_pos;
}

bool TDynamicMemStream::isOpen() const
{
    return true;
}

void TDynamicMemStream::close()
{
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pos = 0;
}

// --- TStdStringStream

TStdStringStream::TStdStringStream(std::string initial) : m_text(std::move(initial)) {}

std::int64_t TStdStringStream::seek(std::int64_t offset, int origin)
{
    m_pos = seekTarget(offset, origin, m_pos, m_text.size());
    return std::int64_t(m_pos);
}

void TStdStringStream::read(void* buffer, std::size_t count)
{
    readFrom(reinterpret_cast<const std::uint8_t*>(m_text.data()), m_text.size(), m_pos, buffer, count);
}

void TStdStringStream::write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    const std::size_t end = std::size_t(m_pos) + count;
    if (end > m_text.size())
        m_text.resize(end);
    std::memcpy(m_text.data() + m_pos, buffer, count);
    m_pos = end;
}

std::uint64_t TStdStringStream::size() const
{
    return m_text.size();
}

std::uint64_t TStdStringStream::position() const
{
    return m_pos;
}

bool TStdStringStream::isOpen() const
{
    return true;
}

void TStdStringStream::close()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_pos = 0;
}

// --- TStreamSlice

TStreamSlice::TStreamSlice(TStream& base, std::uint64_t start, std::uint64_t end)
    : m_base(&base), m_start(start), m_end(std::max(start, end))
{
}

std::int64_t TStreamSlice::seek(std::int64_t offset, int origin)
{
    m_pos = seekTarget(offset, origin, m_pos, size());
    return std::int64_t(m_pos);
}

void TStreamSlice::read(void* buffer, std::size_t count)
{
    if (m_pos > size() || count > size() - m_pos)
        throwShortRead();
    if (count == 0)
        return;
    m_base->seek(std::int64_t(m_start + m_pos), 0);
    m_base->read(buffer, count);
    m_pos += count;
}

void TStreamSlice::write(const void* buffer, std::size_t count)
{
    if (m_pos > size() || count > size() - m_pos)
        throw EWriteError(translate(String("Failed to write to stream")));
    if (count == 0)
        return;
    m_base->seek(std::int64_t(m_start + m_pos), 0);
    m_base->write(buffer, count);
    m_pos += count;
}

std::uint64_t TStreamSlice::size() const
{
    return m_end - m_start;
}

std::uint64_t TStreamSlice::position() const
{
    return m_pos;
}

void TStreamSlice::flush()
{
    m_base->flush();
}

bool TStreamSlice::isOpen() const
{
    return m_base->isOpen();
}

void TStreamSlice::close() {}

} // namespace orvo
