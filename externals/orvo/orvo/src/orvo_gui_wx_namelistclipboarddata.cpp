#include "orvo/orvo_gui_wx_namelistclipboarddata.h"

#include <cstring>
#include <sstream>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

namespace {

bool isSeparator(wchar_t c)
{
    return c == L'\t' || c == L'\r' || c == L'\n' || c == L',';
}

String joinLines(const std::vector<String>& names)
{
    String text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += L"\r\n";
        text += names[i];
    }
    return text;
}

} // namespace

NameListClipboardData::NameListClipboardData(bool offersText) : m_offersText(offersText)
{
    build();
}

NameListClipboardData::NameListClipboardData(const std::vector<String>& names, bool offersText)
    : m_names(names), m_offersText(offersText)
{
    build();
}

void NameListClipboardData::build()
{
    if (m_encoded.empty()) {
        std::ostringstream out;
        {
            Archive ar(out, Archive::Save);
            std::vector<String> names = m_names;
            serializeNames(ar, names);
        }
        m_encoded = out.str();
    }
    m_text = joinLines(m_names);
}

const wxDataFormat& NameListClipboardData::format()
{
    static const wxDataFormat f(L"OrvoNameListClipboardDataFormat");
    return f;
}

void NameListClipboardData::serialize(Archive& archive)
{
    serializeNames(archive, m_names);
}

void NameListClipboardData::serializeNames(Archive& archive, std::vector<String>& names)
{
    std::int32_t version = 0;
    if (archive.isStoring()) {
        std::uint32_t count = std::uint32_t(names.size());
        archive.writeRaw(&version, sizeof version);
        archive.writeRaw(&count, sizeof count);
        for (String& name : names)
            archive.serialize(name);
        return;
    }
    archive.readRaw(&version, sizeof version);
    if (version > 0)
        return;
    std::uint32_t count = 0;
    archive.readRaw(&count, sizeof count);
    // Filled aside, so that data that ends early (a count no bytes back up) changes nothing.
    std::vector<String> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        String name;
        archive.serialize(name);
        read.push_back(std::move(name));
    }
    names = std::move(read);
}

std::vector<String> NameListClipboardData::namesFromText(const String& text)
{
    std::vector<String> names;
    std::size_t i = 0;
    const std::size_t n = text.length();
    while (i < n) {
        while (i < n && isSeparator(text[i]))
            ++i;
        if (i == n)
            break;
        std::size_t end = i;
        while (end < n && !isSeparator(text[end]))
            ++end;
        names.push_back(Trim(String(text.Mid(i, end - i))));
        i = end;
    }
    return names;
}

wxDataFormat NameListClipboardData::GetPreferredFormat(Direction) const
{
    return format();
}

std::size_t NameListClipboardData::GetFormatCount(Direction) const
{
    return m_offersText ? 3 : 1;
}

void NameListClipboardData::GetAllFormats(wxDataFormat* formats, Direction) const
{
    formats[0] = format();
    if (m_offersText) {
        formats[1] = wxDataFormat(wxDF_TEXT);
        formats[2] = wxDataFormat(wxDF_UNICODETEXT);
    }
}

std::string NameListClipboardData::textBytes(const wxDataFormat& f) const
{
    std::string bytes;
    if (f == wxDataFormat(wxDF_UNICODETEXT)) {
        bytes = ToUtf8(m_text);
    } else {
        bytes = ToAnsi(m_text);
    }
    bytes.push_back('\0');
    return bytes;
}

std::size_t NameListClipboardData::GetDataSize(const wxDataFormat& f) const
{
    if (f == format())
        return m_encoded.size();
    if (m_offersText && (f == wxDataFormat(wxDF_TEXT) || f == wxDataFormat(wxDF_UNICODETEXT)))
        return textBytes(f).size();
    return 0;
}

bool NameListClipboardData::GetDataHere(const wxDataFormat& f, void* buffer) const
{
    if (f == format()) {
        if (m_encoded.empty())
            return false;
        std::memcpy(buffer, m_encoded.data(), m_encoded.size());
        return true;
    }
    if (m_offersText && (f == wxDataFormat(wxDF_TEXT) || f == wxDataFormat(wxDF_UNICODETEXT))) {
        const std::string bytes = textBytes(f);
        std::memcpy(buffer, bytes.data(), bytes.size());
        return true;
    }
    return false;
}

bool NameListClipboardData::SetData(const wxDataFormat& f, std::size_t length, const void* buffer)
{
    m_encoded.clear();
    const char* bytes = static_cast<const char*>(buffer);
    if (f == format()) {
        std::string received(bytes, length);
        std::istringstream in(received);
        try {
            Archive ar(in, Archive::Load);
            serializeNames(ar, m_names);
        } catch (const Exception&) {
            return false;
        }
        m_encoded = std::move(received);
        m_text = joinLines(m_names);
        return true;
    }
    // Senders differ on whether the zero byte is counted.
    while (length > 0 && bytes[length - 1] == '\0')
        --length;
    String text;
    if (f == wxDataFormat(wxDF_UNICODETEXT))
        text = FromUtf8(std::string(bytes, length));
    else if (f == wxDataFormat(wxDF_TEXT))
        text = String(FromAnsi(bytes, length));
    m_text = text;
    m_names = namesFromText(m_text);
    return true;
}

} // namespace orvo::gui::wx
