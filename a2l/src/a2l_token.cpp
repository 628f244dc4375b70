#include "a2l/a2l_token.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "a2l/a2l_a2ml.h"
#include "a2l/a2l_arena.h"

namespace A2L {

namespace {

constexpr std::size_t kRegion = Arena::kChunk;

// The number conversions read at most 63 bytes, as a fixed buffer of the standard library would.
std::size_t copyForConversion(std::string_view view, char (&buf)[64])
{
    const std::size_t n = std::min<std::size_t>(view.size(), 63);
    std::memcpy(buf, view.data(), n);
    buf[n] = '\0';
    return n;
}

int resolveBase(std::string_view view, int base)
{
    if (base != 0)
        return base;
    return view.size() >= 2 && view[0] == '0' && view[1] == 'x' ? 16 : 10;
}

} // namespace

int compare(std::string_view view, const char* text) { return view.compare(text); }

int indexIn(const std::string_view* table, std::size_t count, std::string_view name)
{
    const std::string_view* end = table + count;
    const std::string_view* it = std::lower_bound(table, end, name);
    return it != end && *it == name ? static_cast<int>(it - table) : -1;
}

std::uint64_t toUInt64(std::string_view view, int base)
{
    char buf[64];
    copyForConversion(view, buf);
    return std::strtoull(buf, nullptr, resolveBase(view, base));
}

std::int64_t toInt64(std::string_view view, int base)
{
    char buf[64];
    copyForConversion(view, buf);
    return std::strtoll(buf, nullptr, resolveBase(view, base));
}

double toDouble(std::string_view view)
{
    char buf[64];
    copyForConversion(view, buf);
    return std::strtod(buf, nullptr);
}

std::string_view Token::storedText() const { return list().m_texts.find(this)->second; }

void Token::setText(std::string_view text)
{
    list().storeText(this, text);
    m_flags |= kReplaced;
}

void Token::replace(Symbol kind, const char* begin, const char* end, std::string_view text)
{
    TokenList& l = list();
    m_kind = static_cast<std::uint8_t>(kind);
    l.clearBytes(this);
    if (begin)
        l.setBytes(this, begin, static_cast<std::size_t>(end - begin));
    setText(text);
}

TokenList::TokenList() : m_reporter(&m_throwing)
{
    static_assert(sizeof(Token) == 8, "tokens are meant to stay small");
    static_assert(sizeof(Chunk) % sizeof(Token) == 0, "the chunk header takes whole token places");
}

TokenList::~TokenList() { clear(); }

Token* TokenList::allocateSlow()
{
    if (!m_free.empty()) {
        Token* t = m_free.back();
        m_free.pop_back();
        return new (t) Token();
    }
    addChunk();
    return new (m_slot++) Token();
}

void TokenList::addChunk()
{
    if (m_regionPos == m_regionEnd) {
        // A small description takes one chunk; a large one gets regions of huge-page size,
        // which save most of the page faults.
        const std::size_t bytes = m_regions.empty() ? Chunk::kBytes : kRegion;
        void* memory = mapRegion(bytes, bytes);
        m_regions.push_back(memory);
        m_regionPos = static_cast<char*>(memory);
        m_regionEnd = m_regionPos + bytes;
    }
    auto* c = reinterpret_cast<Chunk*>(m_regionPos);
    m_regionPos += Chunk::kBytes;
    c->list = this;
    c->previous = m_lastChunk;
    c->next = nullptr;
    c->unused = nullptr;
    if (m_lastChunk)
        m_lastChunk->next = c;
    else
        m_firstChunk = c;
    m_lastChunk = c;
    m_slot = c->first();
    m_slotEnd = c->end();
}

void TokenList::updateSpans()
{
    std::uint64_t next = m_spans.empty() ? 0 : m_spans.back().offset + m_spans.back().size + 1;
    for (std::size_t i = m_spans.size(); i < m_sources.size(); ++i) {
        const Source& source = m_sources[i];
        m_spans.push_back({next, source.bytes().size(), source.begin()});
        // One offset past each text, so the end of one text is not the start of the next.
        next += source.bytes().size() + 1;
    }
}

void TokenList::setBytesSlow(Token* t, const char* begin, std::size_t length)
{
    updateSpans();
    if (length <= Token::kMaxLength) {
        for (const Span& s : m_spans) {
            if (begin >= s.bytes && begin + length <= s.bytes + s.size && s.offset + s.size < Token::kWide) {
                m_lastSpan = s;
                t->m_offset = static_cast<std::uint32_t>(s.offset + static_cast<std::size_t>(begin - s.bytes));
                t->m_length = static_cast<std::uint32_t>(length);
                return;
            }
        }
    }
    m_wide[t] = {begin, length};
    t->m_offset = Token::kWide;
    t->m_length = 0;
}

const char* TokenList::bytesAtSlow(std::uint32_t offset) const
{
    const auto it = std::upper_bound(m_spans.begin(), m_spans.end(), offset,
                                     [](std::uint32_t o, const Span& s) { return o < s.offset; });
    const Span& s = *(it - 1); // the offset was made from one of these
    return s.bytes + (offset - s.offset);
}

void TokenList::clearBytes(Token* t)
{
    if (t->m_offset == Token::kWide)
        m_wide.erase(t);
    t->m_offset = Token::kNoSource;
    t->m_length = 0;
}

void TokenList::storeText(Token* t, std::string_view text)
{
    m_texts[t].assign(text.data(), text.size());
    t->m_flags |= Token::kText;
}

TokenList::Links TokenList::linksOf(const Token* t) const
{
    if (t->m_flags & Token::kLinked)
        return m_links.find(t)->second;
    return {t == m_first ? nullptr : placeBefore(t), t == m_last ? nullptr : placeAfter(t)};
}

void TokenList::setLinks(Token* t, Token* previous, Token* next)
{
    const bool implied = previous == (t == m_first ? nullptr : placeBefore(t)) &&
                         next == (t == m_last ? nullptr : placeAfter(t));
    if (implied) {
        if (t->m_flags & Token::kLinked) {
            m_links.erase(t);
            t->m_flags &= static_cast<std::uint8_t>(~Token::kLinked);
        }
        return;
    }
    m_links[t] = {previous, next};
    t->m_flags |= Token::kLinked;
}

void TokenList::linkSlow(Token* t)
{
    Token* const before = m_last;
    // Neighbours are read before first and last move, since the implied links depend on them.
    const Links old = before ? linksOf(before) : Links{};
    if (!before)
        m_first = t;
    m_last = t;
    ++m_count;
    if (before)
        setLinks(before, old.previous, t);
    setLinks(t, before, nullptr);
}

Token* TokenList::insertBefore(Token* pos, Symbol kind, std::string_view text)
{
    if (pos == nullptr) {
        return append(kind, nullptr, nullptr, text);
    }
    Token* t = allocate();
    t->m_kind = static_cast<std::uint8_t>(kind);
    storeText(t, text);
    const Links at = linksOf(pos);
    Token* const before = at.previous;
    const Links prev = before ? linksOf(before) : Links{};
    if (!before)
        m_first = t;
    ++m_count;
    setLinks(t, before, pos);
    setLinks(pos, t, at.next);
    if (before)
        setLinks(before, prev.previous, t);
    return t;
}

Token* TokenList::remove(Token* token)
{
    const Links at = linksOf(token);
    const Links prev = at.previous ? linksOf(at.previous) : Links{};
    const Links next = at.next ? linksOf(at.next) : Links{};
    if (!at.previous)
        m_first = at.next;
    if (!at.next)
        m_last = at.previous;
    --m_count;
    if (at.previous)
        setLinks(at.previous, prev.previous, at.next);
    if (at.next)
        setLinks(at.next, at.previous, next.next);
    if (token->m_flags & Token::kLinked)
        m_links.erase(token);
    if (token->m_flags & Token::kText)
        m_texts.erase(token);
    // The place stays taken (the chunk's order is what links its neighbours) until reused.
    clearBytes(token);
    token->m_flags = 0;
    m_free.push_back(token);
    return at.next;
}

void TokenList::releaseChunks()
{
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        unmapRegion(m_regions[i], i == 0 ? Chunk::kBytes : kRegion);
    m_regions.clear();
    m_regionPos = m_regionEnd = nullptr;
    m_firstChunk = m_lastChunk = nullptr;
    m_slot = m_slotEnd = nullptr;
}

void TokenList::clear()
{
    m_first = m_last = nullptr;
    m_count = 0;
    releaseChunks();
    m_free.clear();
    m_links.clear();
    m_texts.clear();
    m_wide.clear();
    m_spans.clear();
    m_lastSpan = {0, 0, nullptr};
}

EnumClass* TokenList::findEnumClass(std::string_view name) const
{
    const auto it = std::lower_bound(m_enumClasses.begin(), m_enumClasses.end(), name,
                                     [](const auto& e, std::string_view n) { return e.first < n; });
    return it != m_enumClasses.end() && it->first == name ? it->second.get() : nullptr;
}

EnumClass& TokenList::enumClass(const std::string& name)
{
    auto it = std::lower_bound(m_enumClasses.begin(), m_enumClasses.end(), name,
                               [](const auto& e, const std::string& n) { return e.first < n; });
    if (it == m_enumClasses.end() || it->first != name)
        it = m_enumClasses.emplace(it, name, std::make_unique<EnumClass>(name));
    return *it->second;
}

Location TokenList::locate(const Token* token) const
{
    if (token == nullptr || !token->hasSource())
        return {};
    return m_sources.locate(token->begin());
}

} // namespace A2L
