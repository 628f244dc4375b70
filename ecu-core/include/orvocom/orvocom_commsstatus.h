#pragma once
// The communication engine's 32-bit status word as a value.

#include <cstdint>

namespace orvocom {

class CommsStatus
{
public:
    enum Bit : std::uint32_t
    {
        /// The engine thread was started.
        Connected = 0x01,
        /// An ECU definition is loaded into the engine.
        DefinitionLoaded = 0x02,
        /// The ECU reports itself secured.
        Secured = 0x04,
        /// Communication errors since the last successful service pass.
        Errors = 0x08,
        /// The port was recreated, or several passes failed for more than 500 ms.
        Unreliable = 0x10,
    };

    constexpr CommsStatus() = default;
    constexpr explicit CommsStatus(std::uint32_t word) : m_word(word) {}

    constexpr std::uint32_t word() const { return m_word; }
    constexpr bool has(std::uint32_t bits) const { return (m_word & bits) == bits; }
    constexpr bool isConnected() const { return has(Connected); }
    /// Connected with a definition over a reliable link.
    constexpr bool isOnline() const { return (m_word & (Connected | DefinitionLoaded | Unreliable)) == (Connected | DefinitionLoaded); }
    constexpr bool isSecured() const { return has(Secured); }

    friend constexpr bool operator==(const CommsStatus&, const CommsStatus&) = default;

private:
    std::uint32_t m_word = 0;
};

} // namespace orvocom
