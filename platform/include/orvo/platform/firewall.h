#pragma once
// Stands in for the Windows firewall manager's query of one UDP port: Linux has no firewall
// API of that kind, so the answer is the known state "no firewall API" rather than an error.

#include <cstdint>
#include <string>

namespace orvo::platform {

struct FirewallPortStatus
{
    /// False: there is no firewall interface to ask; the flags below are all false.
    bool apiAvailable = false;
    bool firewallEnabled = false;
    bool portAllowed = false;
    bool portRestricted = false;
    /// Why the query failed, when it failed; empty otherwise.
    std::string error;
};

/// Whether the current profile's firewall lets the given UDP port through for this program.
FirewallPortStatus queryFirewallUdpPort(std::uint16_t port);

} // namespace orvo::platform
