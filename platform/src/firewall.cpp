#include "orvo/platform/firewall.h"

namespace orvo::platform {

FirewallPortStatus queryFirewallUdpPort(std::uint16_t)
{
    return FirewallPortStatus{};
}

} // namespace orvo::platform
