#pragma once
// Requests of the HTTP client whose body goes to memory (at most 0xFFFFFF bytes, decoded to
// text by the response's charset) or to a file. A file download writes "<path>.part" and moves
// it onto the path only when the whole body has arrived, so a failed or cancelled download
// never leaves a partial file at the path.

#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_winhttp.h"

namespace orvo::winhttp {

class MemoryDownloadRequest : public Request
{
public:
    MemoryDownloadRequest();
    ~MemoryDownloadRequest() override;

    /// The text after "charset=" in the content type; {1168, 0} when there is none.
    Result<std::wstring> charset();
    /// The body decoded as UTF-8 (no or an empty charset, or "UTF-8"), UTF-16 little-endian
    /// ("UTF-16") or the ANSI code page (any other charset), up to its first zero.
    String resultAsString();

    const TDynamicMemStream& stream() const
    {
        return m_stream;
    }

private:
    TDynamicMemStream m_stream;
};

class FileDownloadRequest : public Request
{
public:
    /// Throws what opening the file stream throws.
    explicit FileDownloadRequest(const String& path);
    /// A download that has not finished leaves nothing behind.
    ~FileDownloadRequest() override;

    const String& path() const
    {
        return m_path;
    }

protected:
    void complete(Error error) override;

private:
    String m_path;
    String m_partPath;
    TFileStream m_stream;
};

} // namespace orvo::winhttp
