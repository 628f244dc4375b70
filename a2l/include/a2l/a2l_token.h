#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_source.h"
#include "a2l/a2l_symbol.h"

namespace A2L {

class EnumClass;

/// One node of the token list.
class Token {
public:
    Symbol kind() const { return m_kind; }
    const char* begin() const { return m_begin; }
    const char* end() const { return m_begin ? m_begin + m_length : nullptr; }
    bool hasSource() const { return m_begin != nullptr; }
    /// Set once the text no longer matches the source bytes (a changed value).
    bool replaced() const { return m_replaced; }
    Token* previous() const { return m_prev; }
    Token* next() const { return m_next; }

    /// The stored text when there is one (strings, include paths, changed and new tokens), else
    /// the source bytes.
    std::string_view text() const
    {
        if (m_text)
            return *m_text;
        return m_begin ? std::string_view(m_begin, m_length) : std::string_view();
    }
    bool operator==(std::string_view name) const { return text() == name; }

    /// Gives the token a new text (an edited value); its kind and source bytes stay.
    void setText(std::string_view text)
    {
        m_text = std::make_unique<std::string>(text);
        m_replaced = true;
    }
    /// Replaces the token's content as a whole.
    void replace(Symbol kind, const char* begin, const char* end, std::string_view text)
    {
        m_kind = kind;
        m_begin = begin;
        m_length = begin ? static_cast<std::uint32_t>(end - begin) : 0;
        setText(text);
    }

private:
    friend class TokenList;

    const char* m_begin = nullptr;
    std::unique_ptr<std::string> m_text;
    Token* m_prev = nullptr;
    Token* m_next = nullptr;
    std::uint32_t m_length = 0; // sources are limited to 4 GiB
    Symbol m_kind = Symbol::undefined;
    bool m_replaced = false;
};

/// Text views of token texts.
int compare(std::string_view view, const char* text);
/// Bisection in a table sorted by byte order; -1 when the name is not there.
int indexIn(const std::string_view* sortedTable, std::size_t count, std::string_view name);
std::uint64_t toUInt64(std::string_view view, int base);
std::int64_t toInt64(std::string_view view, int base);
double toDouble(std::string_view view);

class TokenList {
public:
    TokenList();
    ~TokenList();
    TokenList(const TokenList&) = delete;
    TokenList& operator=(const TokenList&) = delete;

    Token* first() const { return m_first; }
    Token* last() const { return m_last; }
    std::size_t count() const { return m_count; }

    /// A token over source bytes; a text is stored only when given.
    Token* append(Symbol kind, const char* begin, const char* end, const std::string* text = nullptr);
    Token* append(Symbol kind, const char* begin, const char* end, std::string_view text)
    {
        Token* t = append(kind, begin, end);
        t->m_text = std::make_unique<std::string>(text);
        return t;
    }
    /// A new token holding its text, before pos (appended when pos is null).
    Token* insertBefore(Token* pos, Symbol kind, std::string_view text);
    /// Unlinks the token and returns the one that followed it.
    Token* remove(Token* token);
    void clear();

    Reporter* reporter() const { return m_reporter; }
    void setReporter(Reporter* reporter) { m_reporter = reporter ? reporter : &m_throwing; }

    SourceList& sources() { return m_sources; }
    const SourceList& sources() const { return m_sources; }

    bool a2mlOption() const { return m_a2ml; }
    void setA2mlOption(bool on) { m_a2ml = on; }

    const std::string& lineEnding() const { return m_lineEnding; }
    void setLineEnding(std::string ending) { m_lineEnding = std::move(ending); }

    /// The enum classes declared by A2ML, by name.
    EnumClass* findEnumClass(std::string_view name) const;
    EnumClass& enumClass(const std::string& name);

    /// The location of a token's text; the empty location for a token without source bytes.
    Location locate(const Token* token) const;

private:
    Token* allocate();

    Token* m_first = nullptr;
    Token* m_last = nullptr;
    std::size_t m_count = 0;

    struct Chunk {
        Token* tokens;
        std::size_t capacity;
    };
    std::vector<Chunk> m_chunks; // tokens are built as they are handed out
    std::size_t m_used = 0; // in the last chunk
    Token* m_free = nullptr;

    ThrowingReporter m_throwing;
    Reporter* m_reporter;
    std::vector<std::pair<std::string, std::unique_ptr<EnumClass>>> m_enumClasses;
    SourceList m_sources;
    bool m_a2ml = false;
    std::string m_lineEnding = "\n";
};

} // namespace A2L
