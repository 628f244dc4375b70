#pragma once
// Owner of an operating-system file handle opened with the library's open-mode bits (see
// TFileStream::OpenMode). File streams and the compound file container are built on it.

#include <cstdint>
#include <string>

namespace orvo {

class FileHandle
{
public:
    FileHandle() = default;
    /// Owned; the path is not remembered. Throws WinApiException "Failed to open file '%0'".
    FileHandle(const std::wstring& path, int mode);
    FileHandle(const std::string& path, int mode);
    /// Opens the same file again with the same mode, starting at position 0; stays without a
    /// handle when the file's path cannot be found.
    FileHandle(const FileHandle& other);
    FileHandle& operator=(const FileHandle& other);
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    /// Closes the handle only when owned.
    ~FileHandle();

    /// Closes any open handle, opens, owns and remembers the path.
    void open(const std::wstring& path, int mode);
    void open(const std::string& path, int mode);
    bool tryOpen(const std::wstring& path, int mode);
    bool tryOpen(const std::string& path, int mode);
    /// Clears both paths and closes the handle, owned or not.
    void close();

    /// EReadError "Failed to get file size: ..." with the system error as code.
    std::uint64_t size() const;
    /// method: 0 start, 1 current, 2 end.
    bool seek(std::int64_t offset, int method);
    /// 0 when it cannot be obtained.
    std::uint64_t position() const;
    /// Ends the file at position (extending it when beyond the end) and flushes.
    bool truncate(std::uint64_t position);
    bool flush();
    /// One system call; the bytes transferred or -1.
    std::int64_t readOnce(void* buffer, std::uint32_t count);
    std::int64_t writeOnce(const void* buffer, std::uint32_t count);
    /// Exactly count bytes or EReadError / EWriteError.
    void readAll(void* buffer, std::uint32_t count);
    void writeAll(const void* buffer, std::uint32_t count);

    bool valid() const
    {
        return m_handle != -1;
    }
    int handle() const
    {
        return m_handle;
    }
    bool owned() const
    {
        return m_owned;
    }
    int mode() const
    {
        return m_mode;
    }
    const std::string& narrowPath() const
    {
        return m_narrowPath;
    }
    const std::wstring& widePath() const
    {
        return m_widePath;
    }

private:
    bool openPath(const std::string& utf8Path, int mode, bool throwOnFailure, const std::string& shownPath);

    int m_handle = -1;
    bool m_owned = false;
    int m_mode = 0;
    std::string m_narrowPath;
    std::wstring m_widePath;
};

} // namespace orvo
