#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_source.h"
#include "a2l/a2l_symbol.h"

namespace A2L {

class EnumClass;

class TokenList;
class Token;

namespace detail {
/// A run of token places headed by this; aligned to its size, so a token's address gives its
/// chunk. Chunks are cut from regions of memory that grow from one chunk to huge-page size.
struct TokenChunk {
    static constexpr std::size_t kBytes = std::size_t(64) << 10;

    TokenList* list;
    TokenChunk* previous;
    TokenChunk* next;
    void* unused;

    Token* first() { return reinterpret_cast<Token*>(this + 1); }
    Token* end() { return reinterpret_cast<Token*>(reinterpret_cast<char*>(this) + kBytes); }
    static TokenChunk* of(const Token* t)
    {
        return reinterpret_cast<TokenChunk*>(reinterpret_cast<std::uintptr_t>(t) & ~(kBytes - 1));
    }
};
} // namespace detail

/// One node of the token list.
///
/// Eight bytes: a description holds about one token per five bytes of text, whitespace
/// included. A token keeps the offset of its bytes in the list's sources (their texts counted
/// one after another) and a 24-bit length; a token over other bytes, or a longer one, keeps both
/// in the list's side table. Tokens live in aligned chunks whose header names the list, so a
/// token finds its list without a pointer of its own. Tokens appended one after another are
/// linked by their place in the chunks; only tokens whose neighbours differ from that (the
/// writer's insertions and removals) keep their links in the side table, as do the few stored
/// texts.
class Token {
public:
    Symbol kind() const { return static_cast<Symbol>(m_kind); }
    const char* begin() const;
    const char* end() const;
    bool hasSource() const { return m_offset != kNoSource; }
    /// Set once the text no longer matches the source bytes (a changed value).
    bool replaced() const { return (m_flags & kReplaced) != 0; }
    Token* previous() const;
    Token* next() const;

    /// The stored text when there is one (strings, include paths, changed and new tokens), else
    /// the source bytes.
    std::string_view text() const;
    bool operator==(std::string_view name) const { return text() == name; }

    /// Gives the token a new text (an edited value); its kind and source bytes stay.
    void setText(std::string_view text);
    /// Replaces the token's content as a whole.
    void replace(Symbol kind, const char* begin, const char* end, std::string_view text);

private:
    friend class TokenList;

    static constexpr std::uint8_t kText = 1;
    static constexpr std::uint8_t kReplaced = 2;
    static constexpr std::uint8_t kLinked = 4; // links in the side table
    static constexpr std::uint32_t kNoSource = ~std::uint32_t(0);
    static constexpr std::uint32_t kWide = kNoSource - 1; // bytes in the side table
    static constexpr std::uint32_t kMaxLength = (std::uint32_t(1) << 24) - 1;

    Token() : m_length(0), m_kind(0), m_flags(0) {}
    Token(const Token&) = default;
    Token& operator=(const Token&) = default;
    ~Token() = default;

    TokenList& list() const;
    std::string_view storedText() const;

    std::uint32_t m_offset = kNoSource;
    std::uint32_t m_length : 24;
    std::uint32_t m_kind : 5;
    std::uint32_t m_flags : 3;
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
    Token* append(Symbol kind, const char* begin, const char* end, const std::string* text = nullptr)
    {
        Token* t = allocate();
        t->m_kind = static_cast<std::uint8_t>(kind);
        if (begin)
            setBytes(t, begin, static_cast<std::size_t>(end - begin));
        if (text)
            storeText(t, *text);
        link(t);
        return t;
    }
    Token* append(Symbol kind, const char* begin, const char* end, std::string_view text)
    {
        Token* t = append(kind, begin, end);
        storeText(t, text);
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
    friend class Token;
    using Chunk = detail::TokenChunk;
    struct Links {
        Token* previous;
        Token* next;
    };
    struct Bytes {
        const char* begin;
        std::size_t length;
    };
    /// The texts of the sources, counted one after another, and where each one lies.
    struct Span {
        std::uint64_t offset;
        std::uint64_t size;
        const char* bytes;
    };

    /// Points the token at the bytes: as an offset into the sources where it can.
    void setBytes(Token* t, const char* begin, std::size_t length)
    {
        const Span& s = m_lastSpan;
        if (begin >= s.bytes && length <= Token::kMaxLength && begin + length <= s.bytes + s.size &&
            s.bytes) {
            t->m_offset = static_cast<std::uint32_t>(s.offset + static_cast<std::size_t>(begin - s.bytes));
            t->m_length = static_cast<std::uint32_t>(length);
            return;
        }
        setBytesSlow(t, begin, length);
    }
    void setBytesSlow(Token* t, const char* begin, std::size_t length);
    void clearBytes(Token* t);
    const char* bytesAt(std::uint32_t offset) const
    {
        const Span& s = m_lastSpan;
        if (offset >= s.offset && offset - s.offset <= s.size && s.bytes)
            return s.bytes + (offset - s.offset);
        return bytesAtSlow(offset);
    }
    const char* bytesAtSlow(std::uint32_t offset) const;
    /// Spans for the sources added since the last look; spans stay until the list is cleared.
    void updateSpans();

    Token* allocate()
    {
        if (m_free.empty() && m_slot != m_slotEnd)
            return new (m_slot++) Token();
        return allocateSlow();
    }
    Token* allocateSlow();
    /// Appends a freshly allocated token.
    void link(Token* t)
    {
        // The common case: the token sits right after the last one, so their places link them.
        if (m_last && t == m_last + 1 && !(m_last->m_flags & Token::kLinked)) {
            m_last = t;
            ++m_count;
            return;
        }
        linkSlow(t);
    }
    void linkSlow(Token* t);
    void storeText(Token* t, std::string_view text);
    /// Records the token's neighbours: in the side table unless its place implies them.
    void setLinks(Token* t, Token* previous, Token* next);
    Links linksOf(const Token* t) const;
    static Token* placeAfter(const Token* t)
    {
        Chunk* c = Chunk::of(t);
        Token* n = const_cast<Token*>(t) + 1;
        return n != c->end() ? n : (c->next ? c->next->first() : nullptr);
    }
    static Token* placeBefore(const Token* t)
    {
        Chunk* c = Chunk::of(t);
        return t != c->first() ? const_cast<Token*>(t) - 1
                               : (c->previous ? c->previous->end() - 1 : nullptr);
    }
    void releaseChunks();
    void addChunk();

    Token* m_first = nullptr;
    Token* m_last = nullptr;
    std::size_t m_count = 0;

    Chunk* m_firstChunk = nullptr;
    Chunk* m_lastChunk = nullptr;
    std::vector<void*> m_regions;
    char* m_regionPos = nullptr; // the next chunk of the last region
    char* m_regionEnd = nullptr;
    Token* m_slot = nullptr; // the next unused place in the last chunk
    Token* m_slotEnd = nullptr;
    std::vector<Token*> m_free; // removed tokens, for reuse
    std::unordered_map<const Token*, Links> m_links;
    std::unordered_map<const Token*, std::string> m_texts;
    std::unordered_map<const Token*, Bytes> m_wide;
    std::vector<Span> m_spans;
    Span m_lastSpan{0, 0, nullptr}; // the span the last token was placed in

    ThrowingReporter m_throwing;
    Reporter* m_reporter;
    std::vector<std::pair<std::string, std::unique_ptr<EnumClass>>> m_enumClasses;
    SourceList m_sources;
    bool m_a2ml = false;
    std::string m_lineEnding = "\n";
};

inline TokenList& Token::list() const { return *detail::TokenChunk::of(this)->list; }

inline const char* Token::begin() const
{
    if (m_offset >= kWide)
        return m_offset == kNoSource ? nullptr : list().m_wide.find(this)->second.begin;
    return list().bytesAt(m_offset);
}

inline const char* Token::end() const
{
    if (m_offset >= kWide) {
        if (m_offset == kNoSource)
            return nullptr;
        const TokenList::Bytes& b = list().m_wide.find(this)->second;
        return b.begin + b.length;
    }
    return list().bytesAt(m_offset) + m_length;
}

inline std::string_view Token::text() const
{
    if (m_flags & kText)
        return storedText();
    if (m_offset >= kWide) {
        if (m_offset == kNoSource)
            return {};
        const TokenList::Bytes& b = list().m_wide.find(this)->second;
        return {b.begin, b.length};
    }
    return {list().bytesAt(m_offset), m_length};
}

inline Token* Token::next() const
{
    const TokenList& l = list();
    if (m_flags & kLinked)
        return l.linksOf(this).next;
    return this == l.m_last ? nullptr : TokenList::placeAfter(this);
}

inline Token* Token::previous() const
{
    const TokenList& l = list();
    if (m_flags & kLinked)
        return l.linksOf(this).previous;
    return this == l.m_first ? nullptr : TokenList::placeBefore(this);
}

} // namespace A2L
