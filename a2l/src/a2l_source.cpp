#include "a2l/a2l_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace A2L {

std::uint32_t decodeUtf8(const char* begin, const char* end, const char*& pos)
{
    (void)begin;
    if (pos >= end)
        return 0;
    const auto b0 = static_cast<unsigned char>(*pos++);
    if (b0 < 0x80)
        return b0;
    int extra;
    std::uint32_t cp;
    if (b0 >= 0xC0 && b0 < 0xE0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 < 0xF8) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= end)
            return 0xFFFD;
        const auto b = static_cast<unsigned char>(*pos);
        if ((b & 0xC0) != 0x80)
            return 0xFFFD;
        ++pos;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp > 0x10FFFF)
        throw EncodingError("Can't UTF8 encode codepoints larger than 0x10FFFF");
    if (cp >= 0xD800 && cp <= 0xDFFF)
        throw EncodingError("Can't UTF8 encode a UTF16 surrogate character");
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Source::Source(std::string name, std::string bytes) : m_name(std::move(name)), m_bytes(std::move(bytes))
{
}

Location Source::locate(const char* pos) const
{
    if (m_lineStarts.empty()) {
        m_lineStarts.push_back(0);
        const char* const b = m_bytes.data();
        const char* const e = b + m_bytes.size();
        for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))));)
            m_lineStarts.push_back(static_cast<std::size_t>(++p - b));
    }
    const auto offset = static_cast<std::size_t>(pos - begin());
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    const auto line = static_cast<std::size_t>(it - m_lineStarts.begin()); // >= 1
    Location loc;
    loc.file = m_name;
    loc.line = static_cast<int>(line);
    loc.column = static_cast<int>(offset - m_lineStarts[line - 1] + 1);
    return loc;
}

namespace {

enum class Bom { none, utf8, utf16be, utf16le, utf32be, utf32le };

Bom detectBom(const std::string& raw, std::size_t& skip)
{
    const auto b = [&](std::size_t i) {
        return i < raw.size() ? static_cast<unsigned char>(raw[i]) : 0x100u;
    };
    skip = 0;
    if (b(0) == 0x00 && b(1) == 0x00 && b(2) == 0xFE && b(3) == 0xFF) {
        skip = 4;
        return Bom::utf32be;
    }
    if (b(0) == 0xFF && b(1) == 0xFE && b(2) == 0x00 && b(3) == 0x00) {
        skip = 4;
        return Bom::utf32le;
    }
    if (b(0) == 0xFE && b(1) == 0xFF) {
        skip = 2;
        return Bom::utf16be;
    }
    if (b(0) == 0xFF && b(1) == 0xFE) {
        skip = 2;
        return Bom::utf16le;
    }
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        skip = 3;
        return Bom::utf8;
    }
    return Bom::none;
}

} // namespace

bool SourceList::convertToUtf8(const std::string& raw, std::string& out)
{
    std::size_t skip;
    const Bom bom = detectBom(raw, skip);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + skip;
    const auto* e = reinterpret_cast<const unsigned char*>(raw.data()) + raw.size();
    out.clear();
    switch (bom) {
    case Bom::utf8:
        out.assign(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(e));
        return true;
    case Bom::none:
        out.reserve(raw.size() + raw.size() / 16);
        for (; p < e; ++p) {
            if (*p < 0x80) {
                out.push_back(static_cast<char>(*p));
            } else {
                out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
                out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
            }
        }
        return true;
    case Bom::utf16be:
    case Bom::utf16le: {
        const bool be = bom == Bom::utf16be;
        out.reserve(raw.size());
        while (p < e) {
            if (e - p < 2)
                return false;
            std::uint32_t u = be ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
            p += 2;
            if (u >= 0xD800 && u < 0xDC00 && e - p >= 2) {
                const std::uint32_t lo = be ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    p += 2;
                }
            }
            appendUtf8(out, u);
        }
        return true;
    }
    case Bom::utf32be:
    case Bom::utf32le: {
        const bool be = bom == Bom::utf32be;
        out.reserve(raw.size() / 2);
        while (p < e) {
            if (e - p < 4)
                return false;
            const std::uint32_t u = be ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                       : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
            p += 4;
            appendUtf8(out, u);
        }
        return true;
    }
    }
    return false;
}

namespace {

// The whole file in one read of its size (and more, should it have grown); false on a read error.
bool readAll(int fd, std::size_t sizeHint, std::string& out)
{
    out.resize(sizeHint + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    return true;
}

bool isAscii(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const e = p + text.size();
    for (; e - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; p < e; ++p)
        if (*p >= 0x80)
            return false;
    return true;
}

} // namespace

std::pair<Source*, int> SourceList::loadByName(const std::string& name)
{
    if (Source* s = findByName(name))
        return {s, 0};
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {nullptr, Code::FailedToOpenFile};
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, Code::FailedToOpenFile};
    std::string raw;
    const bool read = readAll(fd, static_cast<std::size_t>(st.st_size), raw);
    ::close(fd);
    if (!read)
        return {nullptr, Code::FailedToReadFile};
    std::string utf8;
    // Plain ASCII without a byte-order mark is already UTF-8: it is kept as read, not copied.
    const bool plain = isAscii(raw);
    if (plain)
        utf8.swap(raw);
    else if (!convertToUtf8(raw, utf8))
        return {nullptr, Code::FailedToReadFile};
    if (utf8.size() >= (std::size_t(1) << 32))
        return {nullptr, Code::FailedToReadFile};
    m_sources.push_back(std::make_unique<Source>(name, std::move(utf8)));
    return {m_sources.back().get(), 0};
}

Source* SourceList::findByName(const std::string& name) const
{
    for (const auto& s : m_sources)
        if (s->name() == name)
            return s.get();
    return nullptr;
}

Source& SourceList::addFromBuffer(const char* bytes, std::size_t size, const std::string& name)
{
    m_sources.push_back(std::make_unique<Source>(name, std::string(bytes, size)));
    return *m_sources.back();
}

Location SourceList::locate(const char* pos) const
{
    if (pos == nullptr)
        return {};
    for (const auto& s : m_sources)
        if (s->contains(pos))
            return s->locate(pos);
    // The end of a text still names its last line, so problems found there keep a position.
    for (const auto& s : m_sources)
        if (pos == s->end())
            return s->locate(pos);
    return {};
}

} // namespace A2L
