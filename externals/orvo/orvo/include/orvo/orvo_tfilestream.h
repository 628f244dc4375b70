#pragma once
// File streams over a platform file handle, opened with the library's open-mode flags.

#include <cstdint>
#include <string>

#include "orvo/orvo_string.h"
#include "orvo/orvo_tstream.h"

namespace orvo {

class TFileStream : public TStream
{
public:
    enum OpenMode : std::uint32_t {
        ModeRead = 0x1,
        ModeWrite = 0x2,
        ModeShare = 0x4,
        ModeCreate = 0x8,
        ModeReadAlt = 0x10,
        ModeShareNoDelete = 0x20,
        ModeTemporary = 0x40,
        ModeDeleteOnClose = 0x80,
        ModeShareReadOnly = 0x100,
        ModeSequential = 0x8000000,
    };

    TFileStream() = default;
    /// Throws WinApiException "Failed to open file '%0'" with the system's error code.
    TFileStream(const String& path, std::uint32_t flags);
    TFileStream(const std::string& path, std::uint32_t flags);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    void open(const String& path, std::uint32_t flags);
    void open(const std::string& path, std::uint32_t flags);

    std::int64_t seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::size_t count) override;
    void write(const void* buffer, std::size_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void flush() override;
    bool isOpen() const override;
    void close() override;

    /// The platform descriptor, -1 when closed.
    int handle() const
    {
        return m_handle;
    }
    const String& path() const
    {
        return m_path;
    }
    std::uint32_t mode() const
    {
        return m_mode;
    }

private:
    int m_handle = -1;
    String m_path;
    std::uint32_t m_mode = 0;
};

/// A file in the temporary folder, removed when the stream closes.
class TempFileStream : public TFileStream
{
public:
    TempFileStream();
};

} // namespace orvo
