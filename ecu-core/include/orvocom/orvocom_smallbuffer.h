#pragma once
// Byte buffer of commands and exchanged data: up to eight bytes live inside the object, more on
// the heap, so the short payloads of most ECU commands cost no allocation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvocom {

class SmallBuffer
{
public:
    static constexpr std::size_t kInline = 8;

    SmallBuffer() = default;
    SmallBuffer(const std::uint8_t* bytes, std::size_t count) { assign(bytes, count); }
    SmallBuffer(std::initializer_list<std::uint8_t> bytes) { assign(bytes.begin(), bytes.size()); }
    explicit SmallBuffer(const std::vector<std::uint8_t>& bytes) { assign(bytes.data(), bytes.size()); }
    SmallBuffer(const SmallBuffer& other) { assign(other.data(), other.size()); }
    SmallBuffer(SmallBuffer&& other) noexcept;
    SmallBuffer& operator=(const SmallBuffer& other);
    SmallBuffer& operator=(SmallBuffer&& other) noexcept;
    ~SmallBuffer() = default;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    std::uint8_t* data() noexcept { return m_heap ? m_heap.get() : m_inline; }
    const std::uint8_t* data() const noexcept { return m_heap ? m_heap.get() : m_inline; }
    std::uint8_t* begin() noexcept { return data(); }
    std::uint8_t* end() noexcept { return data() + m_size; }
    const std::uint8_t* begin() const noexcept { return data(); }
    const std::uint8_t* end() const noexcept { return data() + m_size; }
    std::uint8_t& operator[](std::size_t i) noexcept { return data()[i]; }
    std::uint8_t operator[](std::size_t i) const noexcept { return data()[i]; }

    void clear() noexcept { m_size = 0; }
    /// New bytes are zero.
    void resize(std::size_t count);
    void assign(const std::uint8_t* bytes, std::size_t count);
    void append(const std::uint8_t* bytes, std::size_t count);
    /// Throws orvo::Exception "Cant truncate SmallBuffer to a larger size" above the size.
    void truncate(std::size_t count);
    std::vector<std::uint8_t> toVector() const { return std::vector<std::uint8_t>(begin(), end()); }

    friend bool operator==(const SmallBuffer& a, const SmallBuffer& b);

private:
    void reserve(std::size_t count);

    std::uint8_t m_inline[kInline] = {};
    std::unique_ptr<std::uint8_t[]> m_heap;
    std::size_t m_size = 0;
    std::size_t m_capacity = kInline;
};

} // namespace orvocom
