#include "orvo/orvo_httpform.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_urlparts.h"

namespace orvo {

namespace {

void put(TStream& out, const std::string& text)
{
    if (!text.empty())
        out.write(text.data(), static_cast<std::uint32_t>(text.size()));
}

void copyAll(TStream& from, TStream& out)
{
    const std::int64_t left = from.remaining();
    if (left > 0)
        out.copyFrom(from, static_cast<std::uint64_t>(left));
}

} // namespace

namespace detail {

std::string QuotedPartName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace detail

void HttpForm::addField(const std::string& name, const std::string& value)
{
    m_fields.push_back({name, value});
}

void HttpForm::addFile(const std::string& name, const String& path, TStream* source)
{
    m_files.push_back({name, path, source});
}

std::wstring HttpForm::contentType() const
{
    return m_contentType.empty() ? std::wstring(L"application/x-www-form-urlencoded") : m_contentType;
}

void HttpForm::write(TStream& out) const
{
    if (m_files.empty()) {
        std::string body;
        for (const Field& f : m_fields) {
            if (!body.empty())
                body += '&';
            body += UrlEncode(f.name) + '=' + UrlEncode(f.value);
        }
        put(out, body);
        return;
    }
    bool first = true;
    for (const File& f : m_files) {
        if (!first)
            put(out, "\r\n");
        first = false;
        put(out, "--" + m_boundary + "\r\n");
        put(out, "Content-disposition: form-data; name=\"" + detail::QuotedPartName(f.name) + "\"; filename=\"" +
                     detail::QuotedPartName(ToUtf8(GetFileName(f.path))) + "\"\r\n");
        put(out, "Content-Type: application/octet-stream\r\n\r\n");
        if (f.source) {
            copyAll(*f.source, out);
        } else {
            TFileStream file(f.path, TFileStream::ModeReadAlt);
            copyAll(file, out);
        }
    }
    for (const Field& f : m_fields) {
        put(out, "\r\n--" + m_boundary + "\r\n");
        put(out, "Content-disposition: form-data; name=\"" + detail::QuotedPartName(f.name) + "\"\r\n");
        put(out, "Content-Type: text/plain; charset=UTF-8\r\n\r\n");
        put(out, f.value);
    }
    put(out, "\r\n--" + m_boundary + "--");
}

} // namespace orvo
