#include "orvo/orvo_parsers_sourcefiles.h"

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <iterator>

namespace orvo::parsers {

namespace {

void appendCodePoint(std::uint32_t cp, std::string& out)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    EncodeUtf8(cp, out);
}

template <int Bytes, bool BigEndian>
void decodeUnits(std::string_view bytes, std::string& out)
{
    auto unit = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (int k = 0; k < Bytes; ++k)
        {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(BigEndian ? k : Bytes - 1 - k)]);
            v = (v << 8) | b;
        }
        return v;
    };
    std::size_t i = 0;
    while (i + Bytes <= bytes.size())
    {
        std::uint32_t cp = unit(i);
        i += Bytes;
        if constexpr (Bytes == 2)
        {
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 <= bytes.size())
            {
                const std::uint32_t low = unit(i);
                if (low >= 0xDC00 && low <= 0xDFFF)
                {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
        }
        appendCodePoint(cp, out);
    }
}

// 0x80 to 0x9F of Windows-1252; the five bytes it leaves undefined keep their C1 code points.
constexpr std::uint32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n)
    {
        const unsigned char b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (b >= 0xC2 && b <= 0xDF)
            len = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            len = 3, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            len = 4, cp = b & 0x07;
        else
            return false;
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        const std::uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path)
    {
        if (isSeparator(c))
        {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        }
        else
            part.push_back(c);
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

bool startsWith(std::string_view bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < mark.size())
        return false;
    return std::equal(mark.begin(), mark.end(), bytes.begin(),
                      [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
}

} // namespace

std::string ResolveIncludePath(const std::string& includingFile, const std::string& path)
{
    const auto firstBackslash = path.find('\\');
    const auto colon = path.find(':');
    const bool absolute = (!path.empty() && isSeparator(path[0])) ||
                          (colon != std::string::npos && (firstBackslash == std::string::npos || colon < firstBackslash) &&
                           colon < path.find('/'));
    if (absolute)
        return path;
    const auto lastSeparator = includingFile.find_last_of("/\\");
    const std::string folder = lastSeparator == std::string::npos ? std::string() : includingFile.substr(0, lastSeparator);
    std::vector<std::string> parts = splitPath(folder);
    for (std::string& part : splitPath(path))
    {
        if (part == ".")
            continue;
        if (part == "..")
        {
            if (parts.size() >= 2)
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out = !folder.empty() && isSeparator(folder[0]) ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

SourceFiles::SourceFiles(std::string_view text, std::string name)
{
    push(std::move(name), text, nullptr);
}

void SourceFiles::pushText(std::string text, std::string name)
{
    if (name.empty())
        name = "source" + std::to_string(m_sources.size());
    auto owned = std::make_shared<const std::string>(std::move(text));
    push(std::move(name), *owned, owned);
}

const SourceFile& SourceFiles::add(std::string text, std::string name)
{
    if (name.empty())
        name = "source" + std::to_string(m_sources.size());
    auto owned = std::make_shared<const std::string>(std::move(text));
    return append(std::move(name), *owned, owned);
}

bool SourceFiles::isLoaded(const std::string& path) const
{
    const std::string resolved =
        m_stack.empty() ? path : ResolveIncludePath(m_sources[m_stack.back().source].path, path);
    return m_loaded.count(resolved) != 0 || find(resolved) != nullptr;
}

const SourceFile* SourceFiles::find(const std::string& path) const
{
    for (const SourceFile& f : m_sources)
        if (f.path == path)
            return &f;
    return nullptr;
}

const SourceFile* SourceFiles::fileContaining(const char* pointer) const
{
    for (const SourceFile& f : m_sources)
        if (pointer && pointer >= f.content.data() && pointer <= f.content.data() + f.content.size())
            return &f;
    return nullptr;
}

SourcePosition SourceFiles::positionOf(const char* pointer) const
{
    const SourceFile* f = fileContaining(pointer);
    if (!f)
        return {};
    if (f->lineStarts.empty())
    {
        f->lineStarts.push_back(0);
        for (std::size_t i = 0; i < f->content.size(); ++i)
            if (f->content[i] == '\n')
                f->lineStarts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    const auto offset = static_cast<std::uint32_t>(pointer - f->content.data());
    const auto line = std::upper_bound(f->lineStarts.begin(), f->lineStarts.end(), offset) - f->lineStarts.begin();
    return {f->path, static_cast<std::uint32_t>(line), offset - f->lineStarts[std::size_t(line) - 1] + 1, offset};
}

std::string SourceFiles::Decode(std::string_view bytes)
{
    std::string out;
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        decodeUnits<4, true>(bytes.substr(4), out);
    else if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        decodeUnits<4, false>(bytes.substr(4), out);
    else if (startsWith(bytes, {0xFE, 0xFF}))
        decodeUnits<2, true>(bytes.substr(2), out);
    else if (startsWith(bytes, {0xFF, 0xFE}))
        decodeUnits<2, false>(bytes.substr(2), out);
    else if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        out.assign(bytes.substr(3));
    else if (isUtf8(bytes))
        out.assign(bytes);
    else
    {
        out.reserve(bytes.size() + bytes.size() / 4);
        for (char ch : bytes)
        {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x80)
                out.push_back(ch);
            else if (b < 0xA0)
                EncodeUtf8(kWindows1252[b - 0x80], out);
            else
            {
                out.push_back(static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3));
                out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
            }
        }
    }
    return out;
}

SourceFiles::Loaded SourceFiles::load(const std::string& path)
{
    if (auto it = m_loaded.find(path); it != m_loaded.end())
        return {it->second, NoError};
    // Linux paths are bytes: the UTF-8 path is opened as it is.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return {nullptr, CannotOpenSource};
    std::string bytes;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        bytes.append(chunk, n);
    if (std::ferror(file.get()))
        return {nullptr, CannotReadSource};
    auto text = std::make_shared<const std::string>(Decode(bytes));
    m_loaded.emplace(path, text);
    return {text, NoError};
}

std::int32_t SourceFiles::open(const std::string& path)
{
    if (m_stack.size() >= MaxIncludeDepth)
        return CannotOpenSource;
    Loaded loaded = load(path);
    if (loaded.code != NoError)
        return loaded.code;
    push(path, *loaded.text, loaded.text);
    return NoError;
}

std::int32_t SourceFiles::include(const std::string& path)
{
    return open(m_stack.empty() ? path : ResolveIncludePath(m_sources[m_stack.back().source].path, path));
}

SourceFile& SourceFiles::append(std::string name, std::string_view text, std::shared_ptr<const std::string> owned)
{
    SourceFile source;
    source.path = std::move(name);
    source.content = text;
    source.owned = std::move(owned);
    source.base = m_nextBase;
    // One position past the end of each source keeps the end-of-input position inside it.
    m_nextBase += static_cast<std::uint32_t>(text.size()) + 1;
    m_sources.push_back(std::move(source));
    return m_sources.back();
}

void SourceFiles::push(std::string name, std::string_view text, std::shared_ptr<const std::string> owned)
{
    if (!m_stack.empty())
        m_stack.back().cursor = m_cur;
    append(std::move(name), text, std::move(owned));
    m_stack.push_back(Frame{m_sources.size() - 1, m_sources.back().content.data()});
    enter(m_stack.back());
}

void SourceFiles::enter(const Frame& frame)
{
    const SourceFile& source = m_sources[frame.source];
    m_begin = source.content.data();
    m_cur = frame.cursor;
    m_end = m_begin + source.content.size();
    m_base = source.base;
}

std::int32_t SourceFiles::endOfSource()
{
    if (m_stack.size() <= 1)
        return EndOfInput;
    m_stack.pop_back();
    enter(m_stack.back());
    return EndOfInclude;
}

void SourceFiles::cutBack()
{
    if (m_stack.size() <= 1)
        return;
    m_stack.resize(1);
    enter(m_stack.front());
}

std::int32_t SourceFiles::decode(bool advance)
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_cur);
    const auto left = static_cast<std::size_t>(m_end - m_cur);
    const unsigned char lead = p[0];
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        len = 2;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        len = 3;
        cp = lead & 0x0F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        len = 4;
        cp = lead & 0x07;
    }
    bool valid = len != 0 && len <= left;
    for (std::size_t i = 1; valid && i < len; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            valid = false;
        else
            cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (valid)
    {
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        const std::uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        valid = cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!valid)
    {
        cp = 0xFFFD;
        len = 1;
    }
    if (advance)
        m_cur += len;
    return static_cast<std::int32_t>(cp);
}

SourceLocation SourceFiles::location(std::uint32_t position) const
{
    auto it = std::upper_bound(m_sources.begin(), m_sources.end(), position,
                               [](std::uint32_t pos, const SourceFile& s) { return pos < s.base; });
    if (position == 0 || it == m_sources.begin())
        return {};
    const SourceFile& source = *std::prev(it);
    const std::size_t offset = position - source.base;
    if (offset > source.content.size())
        return {};
    SourceLocation location{source.path, 1, 1, position};
    for (std::size_t i = 0; i < offset; ++i)
    {
        const auto b = static_cast<unsigned char>(source.content[i]);
        if (b == '\n')
        {
            ++location.line;
            location.column = 1;
        }
        else if ((b & 0xC0) != 0x80)
        {
            ++location.column;
        }
    }
    return location;
}

} // namespace orvo::parsers
