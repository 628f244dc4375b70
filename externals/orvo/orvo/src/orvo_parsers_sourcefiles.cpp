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

bool startsWith(std::string_view bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < mark.size())
        return false;
    return std::equal(mark.begin(), mark.end(), bytes.begin(),
                      [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
}

} // namespace

SourceFiles::SourceFiles(std::string_view text, std::string name)
{
    push(std::move(name), text, nullptr);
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
    else
    {
        out.reserve(bytes.size());
        for (char ch : bytes)
        {
            const auto b = static_cast<unsigned char>(ch);
            if (b < 0x80)
            {
                out.push_back(ch);
            }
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
    namespace fs = std::filesystem;
    fs::path target(path);
    if (target.is_relative() && !m_stack.empty())
    {
        const fs::path including(m_sources[m_stack.back().source].name);
        target = including.parent_path() / target;
    }
    return open(target.lexically_normal().string());
}

void SourceFiles::push(std::string name, std::string_view text, std::shared_ptr<const std::string> owned)
{
    if (!m_stack.empty())
        m_stack.back().cursor = m_cur;
    Source source{std::move(name), text, std::move(owned), m_nextBase};
    // One position past the end of each source keeps the end-of-input position inside it.
    m_nextBase += static_cast<std::uint32_t>(text.size()) + 1;
    m_sources.push_back(std::move(source));
    m_stack.push_back(Frame{m_sources.size() - 1, text.data()});
    enter(m_stack.back());
}

void SourceFiles::enter(const Frame& frame)
{
    const Source& source = m_sources[frame.source];
    m_begin = source.text.data();
    m_cur = frame.cursor;
    m_end = m_begin + source.text.size();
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
                               [](std::uint32_t pos, const Source& s) { return pos < s.base; });
    if (position == 0 || it == m_sources.begin())
        return {};
    const Source& source = *std::prev(it);
    const std::size_t offset = position - source.base;
    if (offset > source.text.size())
        return {};
    SourceLocation location{source.name, 1, 1, position};
    for (std::size_t i = 0; i < offset; ++i)
    {
        const auto b = static_cast<unsigned char>(source.text[i]);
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
