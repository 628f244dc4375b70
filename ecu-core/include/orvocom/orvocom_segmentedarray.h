#pragma once
// A growable array stored in equal blocks that never move once allocated, so appending never
// copies what is already stored. Element i lies in block i / elementsPerBlock at slot
// i % elementsPerBlock. Allocation failures propagate as std::bad_alloc.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvocom {

template <class T>
class SegmentedArray
{
public:
    explicit SegmentedArray(std::uint32_t elementsPerBlock) : m_perBlock(std::max<std::uint32_t>(elementsPerBlock, 1)) {}
    SegmentedArray(const SegmentedArray& other) : m_perBlock(other.m_perBlock)
    {
        copyFrom(other);
    }
    SegmentedArray& operator=(const SegmentedArray& other)
    {
        if (this != &other)
        {
            SegmentedArray copy(other);
            swap(copy);
        }
        return *this;
    }
    SegmentedArray(SegmentedArray&&) noexcept = default;
    SegmentedArray& operator=(SegmentedArray&&) noexcept = default;

    /// Allocates whole blocks until n elements fit; the block table grows to the larger of twice
    /// its slots and the blocks needed.
    void reserve(std::uint64_t n)
    {
        if (n <= capacity())
            return;
        const std::uint64_t blocks = (n + m_perBlock - 1) / m_perBlock;
        if (m_blocks.capacity() < blocks)
            m_blocks.reserve(std::max<std::uint64_t>(2 * m_blocks.capacity(), blocks));
        while (m_blocks.size() < blocks)
            m_blocks.push_back(std::make_unique<T[]>(m_perBlock));
    }
    void push(const T& element)
    {
        reserve(std::uint64_t(m_count) + 1);
        (*this)[m_count] = element;
        ++m_count;
    }
    /// Appends n elements, block by block.
    void append(const T* elements, std::uint32_t n)
    {
        reserve(std::uint64_t(m_count) + n);
        while (n != 0)
        {
            const std::uint32_t slot = m_count % m_perBlock;
            const std::uint32_t take = std::min(n, m_perBlock - slot);
            std::copy(elements, elements + take, m_blocks[m_count / m_perBlock].get() + slot);
            elements += take;
            n -= take;
            m_count += take;
        }
    }
    /// Keeps the first n elements (n not above the count) and every block.
    void truncate(std::uint32_t n) { m_count = std::min(n, m_count); }

    T& operator[](std::uint32_t i) { return m_blocks[i / m_perBlock][i % m_perBlock]; }
    const T& operator[](std::uint32_t i) const { return m_blocks[i / m_perBlock][i % m_perBlock]; }

    std::uint32_t size() const { return m_count; }
    std::uint64_t capacity() const { return std::uint64_t(m_blocks.size()) * m_perBlock; }
    std::uint32_t elementsPerBlock() const { return m_perBlock; }
    std::size_t blockCount() const { return m_blocks.size(); }
    const T* block(std::size_t b) const { return m_blocks[b].get(); }
    /// Elements of the block in use.
    std::uint32_t usedInBlock(std::size_t b) const
    {
        const std::uint64_t first = std::uint64_t(b) * m_perBlock;
        return m_count <= first ? 0 : std::uint32_t(std::min<std::uint64_t>(m_count - first, m_perBlock));
    }

    void swap(SegmentedArray& other) noexcept
    {
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_count, other.m_count);
        std::swap(m_perBlock, other.m_perBlock);
    }

private:
    void copyFrom(const SegmentedArray& other)
    {
        reserve(other.capacity());
        for (std::size_t b = 0; b < other.m_blocks.size(); ++b)
            std::copy(other.m_blocks[b].get(), other.m_blocks[b].get() + m_perBlock, m_blocks[b].get());
        m_count = other.m_count;
    }

    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::uint32_t m_count = 0;
    std::uint32_t m_perBlock;
};

} // namespace orvocom
