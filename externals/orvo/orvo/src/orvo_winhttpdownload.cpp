#include "orvo/orvo_winhttpdownload.h"

#include <filesystem>
#include <system_error>

#include "orvo/orvo_logging.h"
#include "orvo/platform/winerror.h"
#include "orvo/platform/winhttp.h"

namespace orvo::winhttp {

namespace {

std::filesystem::path nativePath(const String& path)
{
    return std::filesystem::path(ToUtf8(path));
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b)
{
    return String(a).CmpNoCase(b) == 0;
}

} // namespace

MemoryDownloadRequest::MemoryDownloadRequest()
{
    setSink(&m_stream);
}

MemoryDownloadRequest::~MemoryDownloadRequest()
{
    detach();
}

Result<std::wstring> MemoryDownloadRequest::charset()
{
    const auto type = queryHeader(platform::winhttp::QUERY_CONTENT_TYPE);
    if (!type.hasValue())
        return type.error();
    const auto at = type.value().find(L"charset=");
    if (at == std::wstring::npos)
        return Error{kNotFound, 0};
    return type.value().substr(at + 8);
}

String MemoryDownloadRequest::resultAsString()
{
    const std::uint8_t zero[2] = {0, 0};
    m_stream.seek(0, 2);
    m_stream.write(zero, 1);
    const auto cs = charset();
    const auto* bytes = reinterpret_cast<const char*>(m_stream.buffer().data());
    if (!cs.hasValue() || cs.value().empty())
        return FromUtf8(bytes);
    logging::logInfo(L"resultAsString: charset: " + cs.value());
    if (equalsNoCase(cs.value(), L"UTF-8")) {
        logging::logInfo(L"utf8 conversion");
        return StringFromMultiByte(CP_Utf8, bytes);
    }
    if (equalsNoCase(cs.value(), L"UTF-16")) {
        logging::logInfo(L"utf16 conversion");
        m_stream.write(zero, 1);
        const auto& buffer = m_stream.buffer();
        std::u16string units;
        for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
            const char16_t unit = char16_t(buffer[i] | (buffer[i + 1] << 8));
            if (unit == 0)
                break;
            units.push_back(unit);
        }
        return FromUtf16(units.data(), units.size());
    }
    logging::logInfo(L"ansi conversion");
    return StringFromMultiByte(CP_Ansi, bytes);
}

FileDownloadRequest::FileDownloadRequest(const String& path)
    : m_path(path), m_partPath(path + L".part"), m_stream(m_partPath, TFileStream::ModeCreate)
{
    setSink(&m_stream);
}

FileDownloadRequest::~FileDownloadRequest()
{
    detach();
    if (m_stream.isOpen()) {
        m_stream.close();
        std::error_code ec;
        std::filesystem::remove(nativePath(m_partPath), ec);
    }
}

void FileDownloadRequest::complete(Error error)
{
    if (isFinished() || !m_stream.isOpen()) {
        Request::complete(error);
        return;
    }
    try {
        m_stream.close();
    } catch (...) {
        if (error.code == 0)
            error = {kWriteFault, 0};
    }
    std::error_code ec;
    if (error.code == 0) {
        std::filesystem::rename(nativePath(m_partPath), nativePath(m_path), ec);
        if (ec)
            error = {platform::winErrorFromErrno(ec.value()), 0};
    }
    if (error.code != 0)
        std::filesystem::remove(nativePath(m_partPath), ec);
    Request::complete(error);
}

} // namespace orvo::winhttp
