#pragma once
// Walks the chain of regions one checksum covers (the discontinuous regions directly before a
// region with a checksum, then that region) and accumulates the checksum: an 8-, 16- or 32-bit
// additive sum or the CRC-16/CCITT-FALSE.

#include <cstddef>
#include <cstdint>

namespace orvocom {

class Kiv;
class Region;

class RegionChecksumSequence
{
public:
    /// Throws orvo::Exception for an index outside the regions, a region without a checksum and
    /// a checksum kind other than 0 (sum) and 1 (CRC).
    RegionChecksumSequence(const Kiv& kiv, std::int32_t regionIndex);

    /// To the next region of the chain; false past its last.
    bool next();
    Region* currentRegion() const;
    std::int32_t currentIndex() const { return m_current; }
    /// Adds bytes of the current region; false when the kind and width cannot be computed.
    bool add(const std::uint8_t* bytes, std::size_t count);
    std::uint32_t value() const { return m_value; }

private:
    const Kiv& m_kiv;
    std::int32_t m_current;
    std::int32_t m_first;
    std::int32_t m_last;
    std::int32_t m_kind = 0;
    std::uint32_t m_width = 0;
    std::int32_t m_byteOrder = 0;
    std::uint32_t m_value = 0xFFFFFFFFu;
};

} // namespace orvocom
