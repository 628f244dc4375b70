#pragma once
// One announcement of an Ethernet ECU as delivered to listeners, and the parser of the UDP
// datagram that carries it (beginning "ORVOCOM", at least 30 bytes).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "orvo/orvo_string.h"

namespace orvocom {

struct OrvEthernetBroadcast
{
    /// UDP port the ECUs announce themselves to.
    static constexpr std::uint16_t kPort = 37372;
    static constexpr std::size_t kMinLength = 30;

    /// Exactly 8 bytes, zero bytes included.
    std::string name;
    /// Exactly 5 bytes, zero bytes included.
    std::string version;
    std::uint8_t extraByte = 0;
    std::uint32_t serial = 0;
    /// Most significant byte first in the dotted form.
    std::uint32_t deviceIp = 0;
    std::string fromAddress;
    std::uint16_t fromPort = 0;
    std::uint32_t receivedTick = 0;

    /// Null for a datagram that is too short or carries another magic.
    static std::optional<OrvEthernetBroadcast> parse(const void* data, std::size_t length,
                                                     const std::string& fromAddress, std::uint16_t fromPort,
                                                     std::uint32_t tick);
    /// "a.b.c.d".
    orvo::String deviceIpText() const;

    /// The extra byte and the tick do not count.
    friend bool operator==(const OrvEthernetBroadcast& a, const OrvEthernetBroadcast& b)
    {
        return a.name == b.name && a.version == b.version && a.serial == b.serial && a.deviceIp == b.deviceIp &&
               a.fromAddress == b.fromAddress && a.fromPort == b.fromPort;
    }
};

} // namespace orvocom
