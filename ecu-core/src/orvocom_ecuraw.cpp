#include "orvocom/orvocom_ecuraw.h"

#include <stdexcept>
#include <utility>

namespace orvocom {

void EcuRaw::checkSize(std::uint64_t length)
{
    if (length > 8)
        throw std::domain_error("Invalid size for orvocom::EcuRaw");
}

EcuRaw::EcuRaw(std::uint64_t value, std::uint8_t length)
{
    checkSize(length);
    // Bytes beyond the length are 0, whatever the number held there.
    m_payload = length >= 8 ? value : value & ((std::uint64_t(1) << (8 * length)) - 1);
    m_length = length;
}

EcuRaw::EcuRaw(const std::uint8_t* bytes, std::uint8_t length)
{
    checkSize(length);
    for (unsigned i = 0; i < length; ++i)
        m_payload |= std::uint64_t(bytes[i]) << (8 * i);
    m_length = length;
}

namespace AddressRangeSet {

AddressRangeEntry makeEntry(std::uint64_t a, std::uint64_t b)
{
    if (b < a)
        std::swap(a, b);
    AddressRangeEntry entry;
    entry.start = std::uint32_t(a);
    entry.size = std::uint32_t(b) - std::uint32_t(a);
    entry.tag = std::uint16_t(a >> 48);
    return entry;
}

} // namespace AddressRangeSet

} // namespace orvocom
