#pragma once
// The source collection of the library's readers: a stack of UTF-8 sources (a text range or files,
// with includes) read one code point at a time, and the positions that map back to locations.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers {

class SourceFiles
{
public:
    static constexpr std::int32_t EndOfInput = -1;
    /// Delivered once when an included source is exhausted.
    static constexpr std::int32_t EndOfInclude = 3;
    static constexpr std::size_t MaxIncludeDepth = 32;

    SourceFiles() = default;
    /// Over a UTF-8 text the caller keeps alive while reading.
    explicit SourceFiles(std::string_view text, std::string name = std::string());
    SourceFiles(const SourceFiles&) = delete;
    SourceFiles& operator=(const SourceFiles&) = delete;

    /// Opens a file as the first source (or as an include when sources are open); 0, 3000 or 3001.
    std::int32_t open(const std::string& path);
    /// Opens path relative to the folder of the current source and makes it current; 0, 3000 or 3001.
    std::int32_t include(const std::string& path);

    /// The next code point of the current source, EndOfInclude when an include ended, EndOfInput at the end.
    std::int32_t next()
    {
        if (m_cur != m_end)
        {
            const auto c = static_cast<unsigned char>(*m_cur);
            if (c < 0x80)
            {
                ++m_cur;
                return c;
            }
            return decode(true);
        }
        return endOfSource();
    }
    std::int32_t peek()
    {
        if (m_cur != m_end)
        {
            const auto c = static_cast<unsigned char>(*m_cur);
            return c < 0x80 ? c : decode(false);
        }
        return m_stack.size() > 1 ? EndOfInclude : EndOfInput;
    }

    /// The position number of the next code point (0 when nothing is open).
    std::uint32_t position() const
    {
        return m_base + static_cast<std::uint32_t>(m_cur - m_begin);
    }
    /// The location of a position; empty when it belongs to no source.
    SourceLocation location(std::uint32_t position) const;
    /// Unwinds included sources down to the first one.
    void cutBack();
    std::size_t depth() const
    {
        return m_stack.size();
    }

    /// The bytes left in the current source, for scanners that copy runs of plain bytes.
    const char* cursor() const
    {
        return m_cur;
    }
    const char* limit() const
    {
        return m_end;
    }
    /// Moves the cursor within [cursor(), limit()].
    void advanceTo(const char* p)
    {
        m_cur = p;
    }

    struct Loaded
    {
        std::shared_ptr<const std::string> text; ///< UTF-8; null on failure
        std::int32_t code = NoError;
    };
    /// Reads and decodes a file once; later loads of an equal path return the same text.
    Loaded load(const std::string& path);

    /// A file's bytes as UTF-8, chosen by byte-order mark (none: Latin-1).
    static std::string Decode(std::string_view bytes);

private:
    struct Source
    {
        std::string name;
        std::string_view text;
        std::shared_ptr<const std::string> owned;
        std::uint32_t base = 0;
    };
    struct Frame
    {
        std::size_t source;
        const char* cursor;
    };

    std::int32_t decode(bool advance);
    std::int32_t endOfSource();
    void enter(const Frame& frame);
    void push(std::string name, std::string_view text, std::shared_ptr<const std::string> owned);

    std::vector<Source> m_sources; // every source ever opened, so old positions stay resolvable
    std::vector<Frame> m_stack;
    const char* m_begin = nullptr; // of the current source
    const char* m_cur = nullptr;
    const char* m_end = nullptr;
    std::uint32_t m_base = 0;
    std::uint32_t m_nextBase = 1;
    std::map<std::string, std::shared_ptr<const std::string>> m_loaded;
};

} // namespace orvo::parsers
