#include "orvocom/orvocom_stringpairlist.h"

namespace orvocom {

namespace {

const StringPair& emptyPair()
{
    static const StringPair empty;
    return empty;
}

} // namespace

StringPairList::StringPairList(const StringPairList& other)
{
    *this = other;
}

StringPairList& StringPairList::operator=(const StringPairList& other)
{
    if (this == &other)
        return *this;
    clear();
    reserve(other.m_count);
    for (std::int32_t i = 0; i < other.m_count; ++i)
        m_items[std::size_t(i)] = other.m_items[std::size_t(i)];
    m_count = other.m_count;
    return *this;
}

void StringPairList::reserve(std::int32_t n)
{
    if (n <= m_capacity)
        return;
    // The array's growth rule: twice the count, rounded up to the next multiple of 32 unless
    // the count is a multiple of 16.
    const std::int32_t doubled = 2 * n;
    const std::int32_t capacity = n % 16 == 0 ? doubled : doubled - doubled % 32 + 32;
    auto items = std::make_unique<StringPair[]>(std::size_t(capacity));
    for (std::int32_t i = 0; i < m_count; ++i)
        items[std::size_t(i)] = m_items[std::size_t(i)];
    m_items = std::move(items);
    m_capacity = capacity;
}

void StringPairList::set(const orvo::String& key, const orvo::String& value)
{
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_items[std::size_t(i)].key == key) {
            m_items[std::size_t(i)].value = value;
            return;
        }
    }
    reserve(m_count + 1);
    m_items[std::size_t(m_count)] = StringPair{key, value};
    ++m_count;
}

void StringPairList::remove(const orvo::String& key)
{
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_items[std::size_t(i)].key == key)
            continue;
        if (kept != i)
            m_items[std::size_t(kept)] = std::move(m_items[std::size_t(i)]);
        ++kept;
    }
    for (std::int32_t i = kept; i < m_count; ++i)
        m_items[std::size_t(i)] = StringPair{};
    m_count = kept;
}

void StringPairList::clear()
{
    m_items.reset();
    m_count = 0;
    m_capacity = 0;
}

const orvo::String& StringPairList::keyAt(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_items[std::size_t(index)].key : emptyPair().key;
}

const orvo::String& StringPairList::valueAt(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_items[std::size_t(index)].value : emptyPair().value;
}

const orvo::String& StringPairList::find(const orvo::String& key) const
{
    for (std::int32_t i = 0; i < m_count; ++i)
        if (m_items[std::size_t(i)].key == key)
            return m_items[std::size_t(i)].value;
    return emptyPair().value;
}

} // namespace orvocom
