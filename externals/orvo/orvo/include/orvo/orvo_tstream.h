#pragma once
// The class library's random-access byte stream and its memory-backed members. File streams
// live in orvo_tfilestream.h. read() delivers exactly the bytes asked for or throws EReadError;
// a failed read or write of a memory stream leaves its position where it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"

namespace orvo {

class EStreamError : public Exception
{
public:
    explicit EStreamError(const String& message, int code = 0) : Exception(message), m_code(code) {}

    /// A Windows error number: 38 end of file, 19 write protected, 29 write fault, 30 read fault.
    int code() const
    {
        return m_code;
    }

private:
    int m_code;
};

class EReadError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError
{
public:
    using EStreamError::EStreamError;
};

namespace streamerror {
inline constexpr int kHandleEof = 38;
inline constexpr int kWriteProtect = 19;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
} // namespace streamerror

class TStream
{
public:
    virtual ~TStream();
    /// origin: 0 start, 1 current, 2 end. False, with the position unchanged, when refused.
    virtual bool seek(std::int64_t offset, int origin) = 0;
    virtual void read(void* buffer, std::uint32_t count) = 0;
    virtual void write(const void* buffer, std::uint32_t count) = 0;
    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    virtual void flush();
    virtual bool isOpen() const;
    virtual void close();
    /// Owned by the caller. The base throws Exception "Stream clone not implemented".
    virtual std::unique_ptr<TStream> clone() const;

    std::uint8_t readUInt8();
    std::uint16_t readUInt16();
    std::uint32_t readUInt32();
    std::uint64_t readUInt64();
    void writeUInt8(std::uint8_t value);
    void writeUInt16(std::uint16_t value);
    void writeUInt32(std::uint32_t value);
    void writeUInt64(std::uint64_t value);
    void writeUInt16BigEndian(std::uint16_t value);
    /// Sizes out to count and fills it; EReadError (38) when fewer bytes are left.
    void readBytes(std::string& out, std::uint32_t count);
    /// size() - position(); negative when the position lies beyond the end.
    std::int64_t remaining() const;
    /// Moves count bytes from source in chunks of 8192.
    void copyFrom(TStream& source, std::uint64_t count);
    void writeBuffer(const std::vector<std::uint8_t>& bytes);
};

/// Caller memory of a fixed size, writable in place. Clones share the memory.
class TMemRefStream : public TStream
{
public:
    TMemRefStream(void* data, std::uint32_t size);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    std::unique_ptr<TStream> clone() const override;

private:
    std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_pos = 0;
};

/// Caller memory, read-only: every write throws EWriteError (19).
class TConstMemRefStream : public TStream
{
public:
    TConstMemRefStream(const void* data, std::uint32_t size);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    std::unique_ptr<TStream> clone() const override;

private:
    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_pos = 0;
};

/// A growable buffer of at most 0xFFFFFF bytes; a write that would pass the limit throws
/// std::domain_error and stores nothing.
class TDynamicMemStream : public TStream
{
public:
    static constexpr std::uint32_t kSizeLimit = 0xFFFFFF;

    TDynamicMemStream() = default;
    explicit TDynamicMemStream(std::vector<std::uint8_t> initial);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    std::unique_ptr<TStream> clone() const override;

    const std::vector<std::uint8_t>& buffer() const
    {
        return m_buffer;
    }
    std::size_t capacity() const
    {
        return m_buffer.capacity();
    }

private:
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_pos = 0;
};

/// The same over a standard string that it owns.
class TStdStringStream : public TStream
{
public:
    TStdStringStream() = default;
    explicit TStdStringStream(std::string initial);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    std::unique_ptr<TStream> clone() const override;

    const std::string& str() const
    {
        return m_text;
    }

private:
    std::string m_text;
    std::uint32_t m_pos = 0;
};

/// A window of another stream (not owned). It keeps no position of its own: the source's position
/// less the window's start. Seeks stay inside the window, reads must end at or before its end,
/// writes go to the source unchecked.
class TStreamSlice : public TStream
{
public:
    /// Starts at the source's current position.
    TStreamSlice(TStream& source, std::int64_t length);
    /// Nothing is read and the source does not move.
    TStreamSlice(TStream& source, std::int64_t start, std::int64_t length);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;

private:
    TStream* m_source;
    std::int64_t m_begin;
    std::int64_t m_end;
};

} // namespace orvo
