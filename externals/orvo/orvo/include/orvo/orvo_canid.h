#pragma once
// A CAN identifier with its flag bits in one 32-bit word: bit 29 marks a 29-bit extended
// identifier, bit 30 a remote request; all ones means no identifier.

#include <cstdint>

namespace orvo {

class CanId
{
public:
    static constexpr std::uint32_t kExtendedFlag = 0x20000000u;
    static constexpr std::uint32_t kRemoteFlag = 0x40000000u;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kStandardMask = 0x7FFu;
    static constexpr std::uint32_t kExtendedMask = 0x1FFFFFFFu;

    constexpr CanId() noexcept = default;
    /// The word as stored, flag bits included.
    constexpr explicit CanId(std::uint32_t value) noexcept : m_value(value) {}
    constexpr CanId(std::uint32_t identifier, bool extended) noexcept
        : m_value(extended ? (identifier & kExtendedMask) | kExtendedFlag : identifier & kStandardMask)
    {
    }

    constexpr std::uint32_t value() const noexcept
    {
        return m_value;
    }
    /// The identifier without the flag bits.
    constexpr std::uint32_t identifier() const noexcept
    {
        return m_value & kExtendedMask;
    }
    constexpr bool isValid() const noexcept
    {
        return m_value != kNone;
    }
    constexpr bool isExtended() const noexcept
    {
        return isValid() && (m_value & kExtendedFlag) != 0;
    }
    constexpr bool isRemote() const noexcept
    {
        return isValid() && (m_value & kRemoteFlag) != 0;
    }

    friend constexpr bool operator==(CanId a, CanId b) noexcept = default;

private:
    std::uint32_t m_value = kNone;
};

} // namespace orvo
