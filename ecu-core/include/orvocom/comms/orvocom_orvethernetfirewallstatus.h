#pragma once
// Whether the system firewall lets the Ethernet ECU announcements through.

#include "orvo/orvo_string.h"

namespace orvocom {

struct OrvEthernetFirewallStatus
{
    bool firewallEnabled = false;
    bool portAllowed = false;
    bool portRestricted = false;
    /// Empty when the query worked.
    orvo::String errorText;

    friend bool operator==(const OrvEthernetFirewallStatus& a, const OrvEthernetFirewallStatus& b)
    {
        return a.firewallEnabled == b.firewallEnabled && a.portAllowed == b.portAllowed &&
               a.portRestricted == b.portRestricted && a.errorText.IsSameAs(b.errorText);
    }
};

} // namespace orvocom
