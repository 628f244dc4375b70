#pragma once
// File streams over a FileHandle, opened with the library's open-mode bits.

#include <cstdint>
#include <string>

#include "orvo/orvo_filehandle.h"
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

    /// Without a file.
    TFileStream() = default;
    /// Throws WinApiException "Failed to open file '%0'" with the system's error code.
    TFileStream(const String& path, std::uint32_t mode);
    TFileStream(const std::string& path, std::uint32_t mode);
    explicit TFileStream(FileHandle handle);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    /// Opens and remembers the path (clones reopen it).
    void open(const String& path, std::uint32_t mode);
    void open(const std::string& path, std::uint32_t mode);

    bool seek(std::int64_t offset, int origin) override;
    void read(void* buffer, std::uint32_t count) override;
    void write(const void* buffer, std::uint32_t count) override;
    std::uint64_t size() const override;
    std::uint64_t position() const override;
    void flush() override;
    bool isOpen() const override;
    void close() override;
    /// The same file opened again with the same mode, at position 0.
    std::unique_ptr<TStream> clone() const override;

    /// The platform descriptor, -1 when closed.
    int handle() const
    {
        return m_file.handle();
    }
    FileHandle& fileHandle()
    {
        return m_file;
    }
    const FileHandle& fileHandle() const
    {
        return m_file;
    }

private:
    FileHandle m_file;
};

/// A temporary file opened with mode 0xED (deleted when closed); the destructor also deletes
/// it by path. It cannot be cloned.
class TempFileStream : public TFileStream
{
public:
    explicit TempFileStream(const String& path);
    /// A new file in the temporary folder.
    TempFileStream();
    ~TempFileStream() override;

    std::unique_ptr<TStream> clone() const override;

    const String& path() const
    {
        return m_path;
    }

private:
    String m_path;
};

} // namespace orvo
