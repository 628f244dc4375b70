#include "orvo/orvo_tstream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "orvo/orvo_stringarg.h"

namespace orvo {

namespace {

// Memory streams refuse targets outside [0, size]; unknown origins are accepted as no move.
bool memorySeek(std::int64_t offset, int origin, std::uint32_t& pos, std::uint32_t size)
{
    std::int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = std::int64_t(pos) + offset;
        break;
    case 2:
        target = std::int64_t(size) + offset;
        break;
    default:
        return true;
    }
    if (target < 0 || target > std::int64_t(size))
        return false;
    pos = std::uint32_t(target);
    return true;
}

[[noreturn]] void throwReadPastEnd()
{
    throw EReadError(translate(String("Failed to read from stream")), streamerror::kHandleEof);
}

void memoryRead(const std::uint8_t* data, std::uint32_t size, std::uint32_t& pos, void* buffer, std::uint32_t count)
{
    if (pos > size || count > size - pos)
        throwReadPastEnd();
    if (count)
        std::memcpy(buffer, data + pos, count);
    pos += count;
}

// Grows a buffer to exactly the write's end, the capacity at least doubling; the limit is
// checked before anything changes.
template <class Buffer>
void growingWrite(Buffer& buffer, std::uint32_t& pos, const void* data, std::uint32_t count)
{
    const std::uint64_t end = std::uint64_t(pos) + count;
    if (end > buffer.size()) {
        if (end > TDynamicMemStream::kSizeLimit)
            throw std::domain_error("Resize of buffer exceeds size limit");
        if (end > buffer.capacity())
            buffer.reserve(std::max<std::size_t>(std::size_t(end), buffer.capacity() * 2));
        buffer.resize(std::size_t(end));
    }
    if (count)
        std::memcpy(buffer.data() + pos, data, count);
    pos = std::uint32_t(end);
}

template <class T>
T readLittleEndian(TStream& s)
{
    std::uint8_t bytes[sizeof(T)];
    s.read(bytes, sizeof bytes);
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = T((value << 8) | bytes[i]);
    return value;
}

template <class T>
void writeLittleEndian(TStream& s, T value)
{
    std::uint8_t bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
    s.write(bytes, sizeof bytes);
}

} // namespace

TStream::~TStream() = default;

void TStream::flush() {}

bool TStream::isOpen() const
{
    return true;
}

void TStream::close() {}

std::unique_ptr<TStream> TStream::clone() const
{
    throw Exception(translate(String("Stream clone not implemented")));
}

std::uint8_t TStream::readUInt8()
{
    return readLittleEndian<std::uint8_t>(*this);
}

std::uint16_t TStream::readUInt16()
{
    return readLittleEndian<std::uint16_t>(*this);
}

std::uint32_t TStream::readUInt32()
{
    return readLittleEndian<std::uint32_t>(*this);
}

std::uint64_t TStream::readUInt64()
{
    return readLittleEndian<std::uint64_t>(*this);
}

void TStream::writeUInt8(std::uint8_t value)
{
    writeLittleEndian(*this, value);
}

void TStream::writeUInt16(std::uint16_t value)
{
    writeLittleEndian(*this, value);
}

void TStream::writeUInt32(std::uint32_t value)
{
    writeLittleEndian(*this, value);
}

void TStream::writeUInt64(std::uint64_t value)
{
    writeLittleEndian(*this, value);
}

void TStream::writeUInt16BigEndian(std::uint16_t value)
{
    const std::uint8_t bytes[2] = {std::uint8_t(value >> 8), std::uint8_t(value)};
    write(bytes, 2);
}

void TStream::readBytes(std::string& out, std::uint32_t count)
{
    if (position() + count > size())
        throw EReadError(translate(String("Failed to read from stream: End of stream")), streamerror::kHandleEof);
    out.resize(count);
    if (count)
        read(out.data(), count);
}

std::int64_t TStream::remaining() const
{
    return std::int64_t(size()) - std::int64_t(position());
}

void TStream::copyFrom(TStream& source, std::uint64_t count)
{
    constexpr std::uint32_t kChunk = 8192;
    std::uint8_t buffer[kChunk];
    while (count > 0) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(count, kChunk));
        source.read(buffer, n);
        write(buffer, n);
        count -= n;
    }
}

void TStream::writeBuffer(const std::vector<std::uint8_t>& bytes)
{
    write(bytes.data(), narrow_cast<std::uint32_t>(bytes.size()));
}

// --- TMemRefStream

TMemRefStream::TMemRefStream(void* data, std::uint32_t size) : m_data(static_cast<std::uint8_t*>(data)), m_size(size) {}

bool TMemRefStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, m_pos, m_size);
}

void TMemRefStream::read(void* buffer, std::uint32_t count)
{
    memoryRead(m_data, m_size, m_pos, buffer, count);
}

void TMemRefStream::write(const void* buffer, std::uint32_t count)
{
    if (m_pos > m_size || count > m_size - m_pos)
        throw EWriteError(translate(String("Failed to write to stream")), streamerror::kHandleEof);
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

std::unique_ptr<TStream> TMemRefStream::clone() const
{
    return std::make_unique<TMemRefStream>(*this);
}

// --- TConstMemRefStream

TConstMemRefStream::TConstMemRefStream(const void* data, std::uint32_t size)
    : m_data(static_cast<const std::uint8_t*>(data)), m_size(size)
{
}

bool TConstMemRefStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, m_pos, m_size);
}

void TConstMemRefStream::read(void* buffer, std::uint32_t count)
{
    memoryRead(m_data, m_size, m_pos, buffer, count);
}

void TConstMemRefStream::write(const void*, std::uint32_t)
{
    throw EWriteError(translate(String("Failed to write to read-only stream")), streamerror::kWriteProtect);
}

std::uint64_t TConstMemRefStream::size() const
{
    return m_size;
}

std::uint64_t TConstMemRefStream::position() const
{
    return m_pos;
}

std::unique_ptr<TStream> TConstMemRefStream::clone() const
{
    return std::make_unique<TConstMemRefStream>(*this);
}

// --- TDynamicMemStream

TDynamicMemStream::TDynamicMemStream(std::vector<std::uint8_t> initial) : m_buffer(std::move(initial))
{
    if (m_buffer.size() > kSizeLimit)
        throw std::domain_error("Resize of buffer exceeds size limit");
}

bool TDynamicMemStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, m_pos, std::uint32_t(m_buffer.size()));
}

void TDynamicMemStream::read(void* buffer, std::uint32_t count)
{
    memoryRead(m_buffer.data(), std::uint32_t(m_buffer.size()), m_pos, buffer, count);
}

void TDynamicMemStream::write(const void* buffer, std::uint32_t count)
{
    growingWrite(m_buffer, m_pos, buffer, count);
}

std::uint64_t TDynamicMemStream::size() const
{
    return m_buffer.size();
}

std::uint64_t TDynamicMemStream::position() const
{
    return m_pos;
}

std::unique_ptr<TStream> TDynamicMemStream::clone() const
{
    return std::make_unique<TDynamicMemStream>(*this);
}

// --- TStdStringStream

TStdStringStream::TStdStringStream(std::string initial) : m_text(std::move(initial))
{
    if (m_text.size() > TDynamicMemStream::kSizeLimit)
        throw std::domain_error("Resize of buffer exceeds size limit");
}

bool TStdStringStream::seek(std::int64_t offset, int origin)
{
    return memorySeek(offset, origin, m_pos, std::uint32_t(m_text.size()));
}

void TStdStringStream::read(void* buffer, std::uint32_t count)
{
    memoryRead(reinterpret_cast<const std::uint8_t*>(m_text.data()), std::uint32_t(m_text.size()), m_pos, buffer,
               count);
}

void TStdStringStream::write(const void* buffer, std::uint32_t count)
{
    growingWrite(m_text, m_pos, buffer, count);
}

std::uint64_t TStdStringStream::size() const
{
    return m_text.size();
}

std::uint64_t TStdStringStream::position() const
{
    return m_pos;
}

std::unique_ptr<TStream> TStdStringStream::clone() const
{
    return std::make_unique<TStdStringStream>(*this);
}

// --- TStreamSlice

TStreamSlice::TStreamSlice(TStream& source, std::int64_t length)
    : m_source(&source), m_begin(std::int64_t(source.position())), m_end(m_begin + std::max<std::int64_t>(length, 0))
{
}

TStreamSlice::TStreamSlice(TStream& source, std::int64_t start, std::int64_t length)
    : m_source(&source), m_begin(start), m_end(start + length)
{
}

bool TStreamSlice::seek(std::int64_t offset, int origin)
{
    std::int64_t target;
    switch (origin) {
    case 0:
    case 1:
        target = m_begin + offset;
        break;
    case 2:
        target = m_end - offset;
        break;
    default:
        target = offset;
        break;
    }
    if (target < m_begin || target > m_end)
        return false;
    return m_source->seek(target, 0);
}

void TStreamSlice::read(void* buffer, std::uint32_t count)
{
    // Measured against the end only: a source standing before the window may still read into it.
    const std::int64_t at = std::int64_t(m_source->position());
    if (m_end - at < std::int64_t(count))
        throw EReadError(translate(String("Failed to read from stream: End of stream")), streamerror::kHandleEof);
    m_source->read(buffer, count);
}

void TStreamSlice::write(const void* buffer, std::uint32_t count)
{
    m_source->write(buffer, count);
}

std::uint64_t TStreamSlice::size() const
{
    return std::uint64_t(m_end - m_begin);
}

std::uint64_t TStreamSlice::position() const
{
    return std::uint64_t(std::int64_t(m_source->position()) - m_begin);
}

} // namespace orvo
