#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "a2l/a2l_errors.h"

namespace A2L {

/// Decodes one code point at pos and moves pos past it: 0 at the end, U+FFFD for a bad sequence.
std::uint32_t decodeUtf8(const char* begin, const char* end, const char*& pos);

/// Appends a code point as UTF-8; throws EncodingError above U+10FFFF and for surrogates.
void appendUtf8(std::string& out, std::uint32_t codePoint);

/// One loaded text, always UTF-8.
class Source {
public:
    Source(std::string name, std::string bytes);

    const std::string& name() const { return m_name; }
    const std::string& bytes() const { return m_bytes; }
    const char* begin() const { return m_bytes.data(); }
    const char* end() const { return m_bytes.data() + m_bytes.size(); }
    bool contains(const char* pos) const { return pos >= begin() && pos < end(); }

    /// Line and column (bytes, from 1) of a position inside the text or at its end.
    Location locate(const char* pos) const;

private:
    std::string m_name;
    std::string m_bytes;
    mutable std::vector<std::size_t> m_lineStarts;
};

class SourceList {
public:
    /// A source already loaded under the name, or the file read and converted to UTF-8 from the
    /// encoding its byte-order mark names (Latin-1 without one). Codes: 0, 3000 cannot open,
    /// 3001 cannot read. Only regular files are opened, so a device or pipe cannot block.
    std::pair<Source*, int> loadByName(const std::string& name);
    Source* findByName(const std::string& name) const;
    /// Takes the bytes unchanged (they must be UTF-8).
    Source& addFromBuffer(const char* bytes, std::size_t size, const std::string& name);
    void clear() { m_sources.clear(); }

    std::size_t size() const { return m_sources.size(); }
    Source& operator[](std::size_t i) const { return *m_sources[i]; }

    /// The location of a byte position in any source; the empty location when none holds it.
    Location locate(const char* pos) const;

    /// Converts file bytes by their byte-order mark; false for a truncated UTF-16/UTF-32 unit.
    static bool convertToUtf8(const std::string& raw, std::string& utf8);

private:
    std::vector<std::unique_ptr<Source>> m_sources;
};

} // namespace A2L
