#pragma once
// The local IPv4 address the Ethernet ECU simulator announces.

#include <cstdint>
#include <vector>

#include "orvo/platform/netif.h"

namespace orvo {

/// The address (network byte order) of the first interface that is up; false when none is.
bool findLocalIPv4Address(std::uint32_t& address);
/// The choice among listed addresses: loopback only when no other interface is up, as the
/// system lists it after the real adapters.
bool findLocalIPv4Address(const std::vector<platform::Ipv4InterfaceAddress>& addresses, std::uint32_t& address);

} // namespace orvo
