#include "orvocom/comms/orvocom_orvethernetbroadcast.h"

#include <cstring>

#include "orvo/orvo_bytes.h"
#include "orvo/orvo_stringarg.h"

namespace orvocom {

std::optional<OrvEthernetBroadcast> OrvEthernetBroadcast::parse(const void* data, std::size_t length,
                                                                const std::string& fromAddress,
                                                                std::uint16_t fromPort, std::uint32_t tick)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (length < kMinLength || std::memcmp(p, "ORVOCOM", 7) != 0)
        return std::nullopt;
    OrvEthernetBroadcast b;
    b.name.assign(reinterpret_cast<const char*>(p + 7), 8);
    b.version.assign(reinterpret_cast<const char*>(p + 15), 5);
    b.extraByte = p[20];
    b.serial = orvo::loadLE32(p + 21);
    b.deviceIp = orvo::loadLE32(p + 25);
    b.fromAddress = fromAddress;
    b.fromPort = fromPort;
    b.receivedTick = tick;
    return b;
}

orvo::String OrvEthernetBroadcast::deviceIpText() const
{
    return orvo::String("%0.%1.%2.%3")
        .arg(deviceIp >> 24)
        .arg((deviceIp >> 16) & 0xFF)
        .arg((deviceIp >> 8) & 0xFF)
        .arg(deviceIp & 0xFF);
}

} // namespace orvocom
