#include "a2l/a2l_token.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "a2l/a2l_a2ml.h"
#include "a2l/a2l_arena.h"

namespace A2L {

namespace {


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

TokenList::TokenList() : m_reporter(&m_throwing) {}

TokenList::~TokenList() { clear(); }

Token* TokenList::allocate()
{
    if (m_free) {
        Token* t = m_free;
        m_free = t->m_next;
        *t = Token();
        return t;
    }
    if (m_chunks.empty() || m_used == m_chunks.back().capacity) {
        const std::size_t bytes =
            nextChunkSize(m_chunks.empty() ? 0 : m_chunks.back().capacity * sizeof(Token));
        m_chunks.push_back({static_cast<Token*>(allocateChunk(bytes)), bytes / sizeof(Token)});
        m_used = 0;
    }
    return new (&m_chunks.back().tokens[m_used++]) Token();
}

Token* TokenList::append(Symbol kind, const char* begin, const char* end, const std::string* text)
{
    Token* t = allocate();
    t->m_kind = kind;
    t->m_begin = begin;
    t->m_length = begin ? static_cast<std::uint32_t>(end - begin) : 0;
    if (text)
        t->m_text = std::make_unique<std::string>(*text);
    t->m_prev = m_last;
    if (m_last)
        m_last->m_next = t;
    else
        m_first = t;
    m_last = t;
    ++m_count;
    return t;
}

Token* TokenList::insertBefore(Token* pos, Symbol kind, std::string_view text)
{
    if (pos == nullptr) {
        return append(kind, nullptr, nullptr, text);
    }
    Token* t = allocate();
    t->m_kind = kind;
    t->m_text = std::make_unique<std::string>(text);
    t->m_next = pos;
    t->m_prev = pos->m_prev;
    if (pos->m_prev)
        pos->m_prev->m_next = t;
    else
        m_first = t;
    pos->m_prev = t;
    ++m_count;
    return t;
}

Token* TokenList::remove(Token* token)
{
    Token* next = token->m_next;
    if (token->m_prev)
        token->m_prev->m_next = next;
    else
        m_first = next;
    if (next)
        next->m_prev = token->m_prev;
    else
        m_last = token->m_prev;
    --m_count;
    *token = Token();
    token->m_next = m_free;
    m_free = token;
    return next;
}

void TokenList::clear()
{
    m_first = m_last = nullptr;
    m_count = 0;
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        const std::size_t built = c + 1 == m_chunks.size() ? m_used : m_chunks[c].capacity;
        for (std::size_t i = 0; i < built; ++i)
            m_chunks[c].tokens[i].~Token();
        std::free(m_chunks[c].tokens);
    }
    m_chunks.clear();
    m_used = 0;
    m_free = nullptr;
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
