#include "orvocom/orvocom_smallbuffer.h"

#include <algorithm>
#include <cstring>

#include "orvo/orvo_exception.h"

namespace orvocom {

SmallBuffer::SmallBuffer(SmallBuffer&& other) noexcept
    : m_heap(std::move(other.m_heap)), m_size(other.m_size), m_capacity(other.m_capacity)
{
    std::memcpy(m_inline, other.m_inline, kInline);
    other.m_size = 0;
    other.m_capacity = kInline;
}

SmallBuffer& SmallBuffer::operator=(const SmallBuffer& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

SmallBuffer& SmallBuffer::operator=(SmallBuffer&& other) noexcept
{
    if (this != &other)
    {
        m_heap = std::move(other.m_heap);
        std::memcpy(m_inline, other.m_inline, kInline);
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        other.m_size = 0;
        other.m_capacity = kInline;
    }
    return *this;
}

void SmallBuffer::reserve(std::size_t count)
{
    if (count <= m_capacity)
        return;
    const std::size_t capacity = std::max(count, m_capacity * 2);
    auto heap = std::make_unique<std::uint8_t[]>(capacity);
    std::memcpy(heap.get(), data(), m_size);
    m_heap = std::move(heap);
    m_capacity = capacity;
}

void SmallBuffer::resize(std::size_t count)
{
    reserve(count);
    if (count > m_size)
        std::memset(data() + m_size, 0, count - m_size);
    m_size = count;
}

void SmallBuffer::assign(const std::uint8_t* bytes, std::size_t count)
{
    m_size = 0;
    append(bytes, count);
}

void SmallBuffer::append(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0)
        return;
    if (bytes >= data() && bytes < data() + m_capacity)
    {
        // The source lies in this buffer, which may move while it grows.
        const std::vector<std::uint8_t> copy(bytes, bytes + count);
        append(copy.data(), copy.size());
        return;
    }
    reserve(m_size + count);
    std::memmove(data() + m_size, bytes, count);
    m_size += count;
}

void SmallBuffer::truncate(std::size_t count)
{
    if (count > m_size)
        throw orvo::Exception(orvo::String("Cant truncate SmallBuffer to a larger size"));
    m_size = count;
}

bool operator==(const SmallBuffer& a, const SmallBuffer& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace orvocom
