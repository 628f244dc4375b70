#pragma once
// The source collection of the library's readers: a stack of UTF-8 sources (a text range or files,
// with includes) read one code point at a time, and the positions that map back to locations.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers {

/// One source of the set: a file's path (or a name given to a text in memory) and its UTF-8 text.
struct SourceFile
{
    std::string path;
    std::string_view content;

    // Kept by the set.
    std::shared_ptr<const std::string> owned;
    std::uint32_t base = 0;
    mutable std::vector<std::uint32_t> lineStarts; // offsets, built on first use
};

/// A place in a source: 1-based line, 1-based column in bytes, offset from the file's start.
/// All zero with an empty path for a place outside every source.
struct SourcePosition
{
    std::string path;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::uint32_t offset = 0;

    bool operator==(const SourcePosition&) const = default;
};

/// The path an include names, resolved against the folder of the file that includes it. Both
/// '/' and '\\' separate parts; a path that starts with a separator, two backslashes or a drive
/// ("C:") is used as it is; "." parts are skipped and ".." drops the last folder of the base while
/// at least two are left. Parts are joined with '/'.
std::string ResolveIncludePath(const std::string& includingFile, const std::string& path);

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
    /// Whether the set holds the file an include of path would open.
    bool isLoaded(const std::string& path) const;
    /// A copy of a UTF-8 text made the current source; named "source" and the number of sources
    /// already in the set when no name is given.
    void pushText(std::string text, std::string name = std::string());
    /// A copy of a UTF-8 text added to the set without making it current.
    const SourceFile& add(std::string text, std::string name = std::string());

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

    /// The first source of exactly that path, or null.
    const SourceFile* find(const std::string& path) const;
    /// The source whose text holds the pointer (its end included), or null.
    const SourceFile* fileContaining(const char* pointer) const;
    /// Where a pointer into a source's text lies; empty for any other pointer.
    SourcePosition positionOf(const char* pointer) const;
    /// Every source ever opened, in load order.
    const std::deque<SourceFile>& files() const
    {
        return m_sources;
    }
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

    /// A file's bytes as UTF-8, chosen by byte-order mark; without one, bytes that are valid
    /// UTF-8 are taken as they are and others are read as Windows-1252.
    static std::string Decode(std::string_view bytes);

private:
    struct Frame
    {
        std::size_t source;
        const char* cursor;
    };

    std::int32_t decode(bool advance);
    std::int32_t endOfSource();
    void enter(const Frame& frame);
    void push(std::string name, std::string_view text, std::shared_ptr<const std::string> owned);
    SourceFile& append(std::string name, std::string_view text, std::shared_ptr<const std::string> owned);

    std::deque<SourceFile> m_sources; // every source ever opened, so old positions stay resolvable
    std::vector<Frame> m_stack;
    const char* m_begin = nullptr; // of the current source
    const char* m_cur = nullptr;
    const char* m_end = nullptr;
    std::uint32_t m_base = 0;
    std::uint32_t m_nextBase = 1;
    std::map<std::string, std::shared_ptr<const std::string>> m_loaded;
};

} // namespace orvo::parsers
