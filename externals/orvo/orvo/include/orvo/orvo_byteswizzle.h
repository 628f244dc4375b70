#pragma once
// Eight byte slots: slot i (bits 8i..8i+7) names the source byte for position i of the result,
// 0xFF for none.

#include <cstdint>
#include <string>

namespace orvo {

struct ByteSwizzle
{
    static constexpr std::uint64_t Identity = 0x0706050403020100ull;
    static constexpr std::uint64_t Empty = ~std::uint64_t(0);

    std::uint64_t value = Identity;

    /// One character per slot, most significant first: '0'-'7' or '#' for no byte; throws
    /// orvo::Exception "Invalid swizzle string" on any other character.
    static ByteSwizzle parse(const std::string& text);
    /// Bit k of the mask selects source byte k; unselected positions get no byte.
    static ByteSwizzle fromByteMask(std::uint8_t mask);

    std::uint8_t slot(unsigned i) const
    {
        return std::uint8_t(value >> (8 * i));
    }
    /// Leading empty slots are left out.
    std::string toText() const;
    std::string toSpacedText() const;

    friend bool operator==(const ByteSwizzle&, const ByteSwizzle&) = default;
};

} // namespace orvo
