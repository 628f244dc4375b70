#pragma once
// Up to eight bytes exactly as they lie in ECU memory, byte 0 first.

#include <cstdint>

namespace orvocom {

class EcuRaw
{
public:
    EcuRaw() = default;
    /// The number's least significant byte becomes byte 0; a length above 8 throws std::domain_error.
    EcuRaw(std::uint64_t value, std::uint8_t length);
    EcuRaw(const std::uint8_t* bytes, std::uint8_t length);

    static void checkSize(std::uint64_t length);

    std::uint64_t payload() const { return m_payload; }
    std::uint8_t length() const { return m_length; }
    std::uint8_t byte(unsigned i) const { return std::uint8_t(m_payload >> (8 * (i & 7))); }

    friend bool operator==(const EcuRaw&, const EcuRaw&) = default;

private:
    std::uint64_t m_payload = 0;
    std::uint8_t m_length = 0;
};

/// Where an object's bytes lie: the set orders entries by tag, then start address.
struct AddressRangeEntry
{
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint16_t tag = 0;

    std::uint64_t key() const { return (std::uint64_t(tag) << 48) + start; }
};

namespace AddressRangeSet {
inline bool less(const AddressRangeEntry& a, const AddressRangeEntry& b)
{
    return a.key() < b.key();
}
/// Takes two keys in either order.
AddressRangeEntry makeEntry(std::uint64_t a, std::uint64_t b);
} // namespace AddressRangeSet

} // namespace orvocom
