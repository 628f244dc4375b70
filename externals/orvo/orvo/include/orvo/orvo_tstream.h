#pragma once
// The class library's byte stream and its memory-backed members. File streams live in
// orvo_tfilestream.h. read() delivers exactly the bytes asked for or throws EReadError.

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
    using Exception::Exception;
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

class TStream
{
public:
    virtual ~TStream();
    /// origin: 0 start, 1 current, 2 end. Returns the new position.
    virtual std::int64_t seek(std::int64_t offset, int origin) = 0;
    virtual void read(void* buffer, std::size_t count) = 0;
    virtual void write(const void* buffer, std::size_t count) = 0;
    virtual std::uint64_t size() const = 0;
    virtual std::uint64_t position() const = 0;
    virtual void flush();
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    /// The base throws EStreamError "Stream clone not implemented".
    virtual std::unique_ptr<TStream> clone() const;

    /// size() - position(); negative when the position lies beyond the end.
    std::int64_t remaining() const;
    /// All bytes of the buffer in one write call.
    void writeBuffer(const std::vector<std::uint8_t>& bytes);
};

/// Caller memory of a fixed size, writable in place.
class TMemRefStream : public TStream
{
public:
    TMemRefStream(void* data, std::size_t size);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    bool isOpen() const override;
    void close() override;

private:
    std::uint8_t* m_data;
    std::size_t m_size;
    std::uint64_t m_pos = 0;
};

/// Caller memory, read-only: write throws EWriteError.
class TConstMemRefStream : public TStream
{
public:
    TConstMemRefStream(const void* data, std::size_t size);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    bool isOpen() const override;
    void close() override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::uint64_t m_pos = 0;
};

/// A growable buffer of at most 0xFFFFFF bytes.
class TDynamicMemStream : public TStream
{
public:
    static constexpr std::size_t kSizeLimit = 0xFFFFFF;

    TDynamicMemStream() = default;
    explicit TDynamicMemStream(std::vector<std::uint8_t> initial);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    bool isOpen() const override;
    void close() override;

    const std::vector<std::uint8_t>& buffer() const
    {
        return m_buffer;
    }

private:
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_pos = 0;
};

/// A stream over a standard string that it owns.
class TStdStringStream : public TStream
{
public:
    TStdStringStream() = default;
    explicit TStdStringStream(std::string initial);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    bool isOpen() const override;
    void close() override;

    const std::string& str() const
    {
        return m_text;
    }

private:
    std::string m_text;
    std::uint64_t m_pos = 0;
};

/// The window [start, end) of another stream (not owned); positions count from start.
class TStreamSlice : public TStream
{
public:
    TStreamSlice(TStream& base, std::uint64_t start, std::uint64_t end);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void flush() override;
    bool isOpen() const override;
    void close() override;

private:
    TStream* m_base;
    std::uint64_t m_start;
    std::uint64_t m_end;
    std::uint64_t m_pos = 0;
};

} // namespace orvo
