#pragma once
// A position inside a definition object (0 to 3 element indexes, count 0 being the scalar
// position) and the shape of an object (the number of points on each axis).

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "orvo/orvo_string.h"

namespace orvocom {

class Axes
{
public:
    static constexpr std::size_t Capacity = 3;

    Axes() = default;
    /// Throws orvo::Exception "Invalid axis dimension" for more than three indexes.
    Axes(std::initializer_list<std::int32_t> indexes);
    /// A position of that many zero indexes (at most three).
    static Axes ofCount(std::size_t count);

    std::size_t count() const { return m_count; }
    bool isScalar() const { return m_count == 0; }
    /// 0 for an axis the position does not hold.
    std::int32_t index(std::size_t axis) const { return axis < m_count ? m_indexes[axis] : 0; }
    /// An axis beyond the position's count is ignored, never written past the storage.
    void setIndex(std::size_t axis, std::int32_t index)
    {
        if (axis < m_count)
            m_indexes[axis] = index;
    }
    /// Grows with zero indexes or shrinks; at most three.
    void setCount(std::size_t count);

    /// "[1, 2]"; the scalar position is "[]".
    orvo::String toText() const;
    /// One leading "[" is skipped, decimal integers separated by commas, up to "]". Throws
    /// orvo::Exception "Invalid axis text" or "Invalid axis dimension".
    static Axes parse(const orvo::String& text);

    static const Axes& empty();

    friend bool operator==(const Axes& a, const Axes& b);

private:
    std::uint8_t m_count = 0;
    std::int32_t m_indexes[Capacity] = {};
};

class Dimensions
{
public:
    Dimensions() = default;
    /// At most three sizes; more throw orvo::Exception "Invalid axis dimension".
    Dimensions(std::initializer_list<std::int32_t> sizes);

    std::size_t count() const { return m_count; }
    std::int32_t size(std::size_t axis) const { return axis < m_count ? m_sizes[axis] : 0; }
    void setCount(std::size_t count);
    void setSize(std::size_t axis, std::int32_t size)
    {
        if (axis < m_count)
            m_sizes[axis] = size;
    }

    /// Index mode 1: the last axis varies fastest; 0: the first. An index at or beyond its
    /// axis's size gives -1. Throws on a count mismatch or another index mode.
    std::int32_t toOffset(const Axes& axes, std::int32_t indexMode) const;
    /// The inverse; a negative offset writes nothing.
    void offsetToAxes(std::int32_t offset, std::int32_t* indexes, std::size_t capacity, std::int32_t indexMode) const;
    Axes axesOf(std::int32_t offset, std::int32_t indexMode) const;
    /// The product of the sizes, 1 without axes.
    std::int64_t getElementCount() const;
    bool isSingleElement() const;

private:
    std::uint8_t m_count = 0;
    std::int32_t m_sizes[Axes::Capacity] = {};
};

} // namespace orvocom
