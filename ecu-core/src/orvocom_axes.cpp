#include "orvocom/orvocom_axes.h"

#include "orvo/orvo_exception.h"

#include <algorithm>

namespace orvocom {

namespace {

[[noreturn]] void throwDimension()
{
    throw orvo::Exception(orvo::translate(orvo::String("Invalid axis dimension")));
}

} // namespace

Axes::Axes(std::initializer_list<std::int32_t> indexes)
{
    if (indexes.size() > Capacity)
        throwDimension();
    for (std::int32_t i : indexes)
        m_indexes[m_count++] = i;
}

Axes Axes::ofCount(std::size_t count)
{
    Axes a;
    a.setCount(count);
    return a;
}

void Axes::setCount(std::size_t count)
{
    count = std::min(count, Capacity);
    for (std::size_t i = m_count; i < count; ++i)
        m_indexes[i] = 0;
    m_count = std::uint8_t(count);
}

orvo::String Axes::toText() const
{
    orvo::String text(L"[");
    for (std::size_t i = 0; i < m_count; ++i) {
        if (i != 0)
            text += L", ";
        text += orvo::IntToString(m_indexes[i]);
    }
    text += L"]";
    return text;
}

Axes Axes::parse(const orvo::String& text)
{
    Axes axes;
    std::size_t pos = 0;
    const std::size_t n = text.length();
    const wchar_t* const chars = text.wc_str();
    auto at = [chars](std::size_t i) { return chars[i]; };
    auto skipBlanks = [&] {
        while (pos < n && (at(pos) == L' ' || at(pos) == L'\t'))
            ++pos;
    };
    skipBlanks();
    if (pos < n && at(pos) == L'[')
        ++pos;
    skipBlanks();
    if (pos < n && at(pos) == L']')
        return axes;
    while (pos < n) {
        skipBlanks();
        const std::size_t start = pos;
        if (pos < n && (at(pos) == L'-' || at(pos) == L'+'))
            ++pos;
        std::int64_t value = 0;
        std::size_t digits = 0;
        while (pos < n && at(pos) >= L'0' && at(pos) <= L'9') {
            value = value * 10 + (at(pos) - L'0');
            if (value > 0x7FFFFFFF)
                throw orvo::Exception(orvo::translate(orvo::String("Invalid axis text")));
            ++pos;
            ++digits;
        }
        if (digits == 0)
            throw orvo::Exception(orvo::translate(orvo::String("Invalid axis text")));
        if (at(start) == L'-')
            value = -value;
        if (axes.m_count == Capacity)
            throwDimension();
        axes.m_indexes[axes.m_count++] = std::int32_t(value);
        skipBlanks();
        if (pos < n && at(pos) == L',') {
            ++pos;
            continue;
        }
        if (pos < n && at(pos) == L']')
            break;
        if (pos < n)
            throw orvo::Exception(orvo::translate(orvo::String("Invalid axis text")));
    }
    return axes;
}

const Axes& Axes::empty()
{
    static const Axes none;
    return none;
}

bool operator==(const Axes& a, const Axes& b)
{
    return a.m_count == b.m_count && std::equal(a.m_indexes, a.m_indexes + a.m_count, b.m_indexes);
}

Dimensions::Dimensions(std::initializer_list<std::int32_t> sizes)
{
    if (sizes.size() > Axes::Capacity)
        throwDimension();
    for (std::int32_t s : sizes)
        m_sizes[m_count++] = s;
}

void Dimensions::setCount(std::size_t count)
{
    count = std::min(count, Axes::Capacity);
    for (std::size_t i = m_count; i < count; ++i)
        m_sizes[i] = 0;
    m_count = std::uint8_t(count);
}

std::int32_t Dimensions::toOffset(const Axes& axes, std::int32_t indexMode) const
{
    if (axes.count() != m_count)
        throw orvo::Exception(orvo::translate(orvo::String("Dimensions::toOffset axis count mismatch")));
    if (indexMode != 0 && indexMode != 1)
        throw orvo::Exception(orvo::translate(orvo::String("Dimensions::toOffset IndexMode not supported")));
    std::int64_t offset = 0;
    std::int64_t stride = 1;
    for (std::size_t k = 0; k < m_count; ++k) {
        // Index mode 1 walks from the last axis (the fastest), mode 0 from the first.
        const std::size_t i = indexMode == 1 ? m_count - 1 - k : k;
        const std::int32_t index = axes.index(i);
        if (index < 0 || index >= m_sizes[i])
            return -1;
        offset += index * stride;
        stride *= m_sizes[i];
        if (offset > 0x7FFFFFFF)
            return -1;
    }
    return std::int32_t(offset);
}

void Dimensions::offsetToAxes(std::int32_t offset, std::int32_t* indexes, std::size_t capacity,
                              std::int32_t indexMode) const
{
    if (offset < 0)
        return;
    if (capacity < m_count)
        throw orvo::Exception(orvo::translate(orvo::String("Dimensions::offsetToAxes output size too small")));
    if (indexMode != 0 && indexMode != 1)
        throw orvo::Exception(orvo::translate(orvo::String("Dimensions::offsetToAxes IndexMode not supported")));
    std::int64_t rest = offset;
    for (std::size_t k = 0; k < m_count; ++k) {
        const std::size_t i = indexMode == 1 ? m_count - 1 - k : k;
        const std::int32_t size = m_sizes[i];
        if (size <= 0) {
            indexes[i] = 0;
            continue;
        }
        indexes[i] = std::int32_t(rest % size);
        rest /= size;
    }
}

Axes Dimensions::axesOf(std::int32_t offset, std::int32_t indexMode) const
{
    Axes axes = Axes::ofCount(m_count);
    std::int32_t indexes[Axes::Capacity] = {};
    offsetToAxes(offset, indexes, Axes::Capacity, indexMode);
    for (std::size_t i = 0; i < m_count; ++i)
        axes.setIndex(i, indexes[i]);
    return axes;
}

std::int64_t Dimensions::getElementCount() const
{
    std::int64_t n = 1;
    for (std::size_t i = 0; i < m_count; ++i)
        n *= m_sizes[i];
    return n;
}

bool Dimensions::isSingleElement() const
{
    return std::all_of(m_sizes, m_sizes + m_count, [](std::int32_t s) { return s <= 1; });
}

} // namespace orvocom
