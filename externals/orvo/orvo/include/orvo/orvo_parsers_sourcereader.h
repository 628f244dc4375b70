#pragma once
// A reader's view of the source set: the code point under the cursor and where it starts, over
// the set's stack of sources (includes push a source, their end gives the control character
// U+0003 once). Several readers may share one set.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "orvo/orvo_parsers_sourcefiles.h"

namespace orvo::parsers {

/// Where reading stands in one source.
struct SourceCursor
{
    const char* begin = nullptr;
    const char* end = nullptr;
    /// The next byte not yet decoded.
    const char* current = nullptr;
    /// 0 at the end.
    std::uint32_t character = 0;
    const char* characterStart = nullptr;
    const SourceFile* file = nullptr;
};

class SourceReader
{
public:
    static constexpr std::uint32_t kEndOfInclude = 3;

    /// Over a new empty set.
    SourceReader();
    /// Over a shared set, from where its current source stands.
    explicit SourceReader(std::shared_ptr<SourceFiles> files);
    /// Over a copy of the text as the first source.
    explicit SourceReader(std::string_view text, std::string name = std::string());

    /// A copy of the text becomes the current source.
    void pushText(std::string_view text, std::string name = std::string());
    /// Resolved against the current file's folder and made current; 0, 3000 or 3001.
    std::int32_t include(const std::string& path);
    bool isLoaded(const std::string& path) const;

    /// Reads the next code point; false at the end of the input.
    bool advance();
    bool atEnd() const;
    /// The code point read last (0 at the end).
    std::uint32_t character() const
    {
        return m_character;
    }
    const char* characterStart() const
    {
        return m_characterStart;
    }
    const SourceFile* file() const;
    /// The active source's cursor; all empty while no source is open.
    SourceCursor cursor() const;
    /// Shows the code point in place of the one just read and moves back to its start, so its
    /// bytes are read again by the next advance.
    void replaceCharacter(std::uint32_t codePoint);
    /// Moves to the end of the current source.
    void skipToEnd();

    SourcePosition position() const
    {
        return m_files->positionOf(m_characterStart);
    }
    SourcePosition position(const char* pointer) const
    {
        return m_files->positionOf(pointer);
    }
    const std::shared_ptr<SourceFiles>& files() const
    {
        return m_files;
    }

private:
    std::shared_ptr<SourceFiles> m_files;
    std::uint32_t m_character = 0;
    const char* m_characterStart = nullptr;
};

} // namespace orvo::parsers
