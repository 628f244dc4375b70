#pragma once
// The machine's IPv4 interface addresses, in place of the IP helper's adapter list.

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::platform {

struct Ipv4InterfaceAddress
{
    std::string interfaceName;
    bool up = false;       ///< administratively up and running
    bool loopback = false;
    std::uint32_t address = 0; ///< network byte order
};

/// One entry per IPv4 address, in the system's order; empty when the list cannot be read.
std::vector<Ipv4InterfaceAddress> ipv4InterfaceAddresses();

} // namespace orvo::platform
