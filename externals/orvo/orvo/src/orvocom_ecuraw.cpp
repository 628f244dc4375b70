#include "orvo/orvocom_ecuraw.h"

#include <stdexcept>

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

void EcuRaw::copyTo(std::uint8_t* bytes) const
{
    for (unsigned i = 0; i < m_length; ++i)
        bytes[i] = byte(i);
}

} // namespace orvocom
