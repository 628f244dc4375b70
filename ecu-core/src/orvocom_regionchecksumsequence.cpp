#include "orvocom/orvocom_regionchecksumsequence.h"

#include "orvo/orvo_crc16.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"

namespace orvocom {

namespace {

// The bytes as 16-bit words in the byte order (2: most significant first); an odd last byte
// is left out.
std::uint32_t wordSum(const std::uint8_t* bytes, std::size_t count, bool mostSignificantFirst)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < count; i += 2)
        sum += mostSignificantFirst ? std::uint32_t(bytes[i] << 8 | bytes[i + 1])
                                    : std::uint32_t(bytes[i + 1] << 8 | bytes[i]);
    return sum;
}

} // namespace

RegionChecksumSequence::RegionChecksumSequence(const Kiv& kiv, std::int32_t regionIndex)
    : m_kiv(kiv), m_current(regionIndex), m_first(regionIndex), m_last(regionIndex)
{
    const Region* region = kiv.getRegion(regionIndex);
    if (!region)
        throw orvo::Exception(orvo::translate(orvo::String("RegionChecksumSequence: Invalid region index")));
    if (!region->hasChecksum())
        throw orvo::Exception(orvo::translate(orvo::String("RegionChecksumSequence: Region does not have a checksum")));
    m_kind = region->kind();
    m_width = region->checksumLocation().size;
    m_byteOrder = region->getEndianMode();
    if (m_kind != 0 && m_kind != 1)
        throw orvo::Exception(orvo::translate(orvo::String("RegionChecksumSequence: Checksum type not handled")));
    m_value = m_kind == 0 ? 0 : 0xFFFF;
    while (m_first > 0 && kiv.getRegion(m_first - 1)->kind() == Region::DiscontinuousKind)
        --m_first;
    m_current = m_first - 1;
}

bool RegionChecksumSequence::next()
{
    ++m_current;
    return m_current <= m_last;
}

Region* RegionChecksumSequence::currentRegion() const
{
    return m_kiv.getRegion(m_current);
}

bool RegionChecksumSequence::add(const std::uint8_t* bytes, std::size_t count)
{
    if (m_kind == 1) {
        if (m_width != 2)
            return false;
        m_value = orvo::Crc16(bytes, count, std::uint16_t(m_value));
        return true;
    }
    switch (m_width) {
    case 0:
    case 1: {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum += bytes[i];
        m_value = (m_value + sum) & 0xFF;
        break;
    }
    case 2:
        m_value = (m_value + wordSum(bytes, count, m_byteOrder == 2)) & 0xFFFF;
        break;
    case 4:
        m_value = m_value + wordSum(bytes, count, m_byteOrder == 2);
        break;
    case 3:
        m_value &= 0xFFFFFF;
        break;
    default:
        break;
    }
    return true;
}

} // namespace orvocom
