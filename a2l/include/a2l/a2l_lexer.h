#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_source.h"
#include "a2l/a2l_symbol.h"

namespace A2L {

/// A range of source bytes; empty when both ends are null.
struct SourceView {
    const char* begin = nullptr;
    const char* end = nullptr;

    bool empty() const { return begin == end; }
    std::string_view view() const
    {
        return begin ? std::string_view(begin, static_cast<std::size_t>(end - begin))
                     : std::string_view();
    }
};

/// The texts read at once: the main text and the includes being read.
class SourceStack {
public:
    struct Cursor {
        const char* begin = nullptr;
        const char* end = nullptr;
        const char* pos = nullptr;
        std::uint32_t look = 0;       // the code point read last (the lookahead)
        const char* lookPos = nullptr; // where it starts
        Source* source = nullptr;

        void advance()
        {
            lookPos = pos;
            if (pos < end && static_cast<unsigned char>(*pos) < 0x80)
                look = static_cast<unsigned char>(*pos++);
            else
                look = decodeUtf8(begin, end, pos);
        }
        bool exhausted() const { return pos >= end && look == 0; }
    };

    SourceStack(SourceList& sources, Source& main);

    SourceList& sources() const { return m_sources; }
    std::vector<Cursor>& cursors() { return m_cursors; }
    Cursor& top() { return m_cursors.back(); }
    void push(Source& source);

private:
    SourceList& m_sources;
    std::vector<Cursor> m_cursors;
};

class Lexer {
public:
    enum class Mode { A2L, A2ML };

    static constexpr int MAX_PARTIAL_IDENT = 128;
    static constexpr int MAX_IDENT = 1024;
    /// Includes read in one pass; a file that includes itself, or a chain that doubles the
    /// text at every level, is refused past it.
    static constexpr int MAX_INCLUDES = 4096;

    Lexer(SourceStack& stack, Reporter* reporter);

    void setReporter(Reporter* reporter) { m_reporter = reporter; }
    Reporter* reporter() const { return m_reporter; }

    bool next();
    Symbol kind() const { return m_kind; }
    const SourceView& range() const { return m_range; }
    const std::string& text() const { return m_text; }
    const SourceView& previousRange() const { return m_prevRange; }
    const std::string& previousText() const { return m_prevText; }
    /// Strings and include paths carry a decoded text; it may differ from the raw bytes.
    bool hasText() const { return m_kind == Symbol::string || m_kind == Symbol::include_path; }

    bool atEnd();
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    bool moreTokens() const { return m_more; }
    void clearMoreTokens() { m_more = false; }

    void syntaxError(const std::string& text);
    void unexpectedSymbol(Symbol expected);
    void illegalIdentifier(const std::string& detail);
    void includeError(int code, const std::string& path);

    Location locate(const char* pos) const { return m_stack.sources().locate(pos); }

private:
    bool advance();
    void readToken();
    void readLexemeOrComment();
    void readIdentifier();
    void readNumber();
    void readString(bool escapes);
    void readIncludePath();
    void pushInclude();
    void popExhausted();
    void setLast();
    /// The current character is taken and marked: takes and marks up to `limit` following ASCII
    /// characters of the text being read while `accept` holds them, leaving the last one current.
    /// Returns where the run began and how many it took.
    template <class Accept>
    std::size_t takeRun(Accept accept, const char*& from, std::size_t limit = ~std::size_t(0));
    void stop();
    Location here() const;

    SourceStack& m_stack;
    Reporter* m_reporter;

    std::uint32_t m_ch = 0;
    const char* m_chPos = nullptr;
    const char* m_chEnd = nullptr;
    bool m_eof = false;
    bool m_chIsMarker = false;    // m_ch is the end of an included text, not a byte 3
    bool m_markerPending = false;
    bool m_hasToken = false;

    Symbol m_kind = Symbol::undefined;
    SourceView m_range;
    std::string m_text;
    SourceView m_prevRange;
    std::string m_prevText;

    Mode m_mode = Mode::A2L;
    bool m_more = true;
    bool m_includePending = false;
    bool m_hasPendingInclude = false;
    std::string m_pendingInclude;
    int m_includes = 0;
};

/// Not empty and lexed as exactly one A2L identifier with nothing reported.
bool isValidIdentifier(std::string_view text);

} // namespace A2L
