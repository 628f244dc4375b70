#pragma once
// The error word of every byte-stream port: Win32 line-error bits in the low 16 bits, the
// library's own failures above. 0 is success.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

enum CommsError : std::uint32_t
{
    ErrorNone = 0,
    ErrorRxOver = 0x1,
    ErrorOverrun = 0x2,
    ErrorRxParity = 0x4,
    ErrorFrame = 0x8,
    ErrorBreak = 0x10,
    ErrorTxFull = 0x100,
    ErrorIo = 0x400,
    ErrorMode = 0x8000,
    ErrorCancelled = 0x800000,
    ErrorTimeout = 0x1000000,
    ErrorUnsupportedSettings = 0x2000000,
    ErrorInvalidSettings = 0x4000000,
    ErrorInvalidTimeouts = 0x8000000,
    ErrorInvalidPort = 0x10000000,
    ErrorPortInUse = 0x20000000,
    ErrorFailed = 0x40000000,
    ErrorIncomplete = 0x80000000,
};

/// A 32-bit word of enumeration bits.
template <class E>
class Flags
{
public:
    constexpr Flags() noexcept = default;
    constexpr Flags(E bit) noexcept : m_value(static_cast<std::uint32_t>(bit)) {}
    constexpr explicit Flags(std::uint32_t value) noexcept : m_value(value) {}

    constexpr std::uint32_t value() const noexcept
    {
        return m_value;
    }
    constexpr explicit operator bool() const noexcept
    {
        return m_value != 0;
    }
    constexpr bool testFlag(E bit) const noexcept
    {
        return (m_value & static_cast<std::uint32_t>(bit)) == static_cast<std::uint32_t>(bit);
    }

    constexpr Flags& operator|=(Flags o) noexcept
    {
        m_value |= o.m_value;
        return *this;
    }
    constexpr Flags& operator&=(Flags o) noexcept
    {
        m_value &= o.m_value;
        return *this;
    }
    friend constexpr Flags operator|(Flags a, Flags b) noexcept
    {
        return Flags(a.m_value | b.m_value);
    }
    friend constexpr Flags operator&(Flags a, Flags b) noexcept
    {
        return Flags(a.m_value & b.m_value);
    }
    friend constexpr Flags operator~(Flags a) noexcept
    {
        return Flags(~a.m_value);
    }
    friend constexpr bool operator==(Flags a, Flags b) noexcept = default;

private:
    std::uint32_t m_value = 0;
};

using CommsErrors = Flags<CommsError>;

constexpr CommsErrors operator|(CommsError a, CommsError b) noexcept
{
    return CommsErrors(a) | CommsErrors(b);
}

/// Each set bit's name followed by a space, in a fixed order, then "ErrorNone " (the cancelled
/// and incomplete bits have no text).
String CommsErrorText(CommsErrors errors);

} // namespace orvo
