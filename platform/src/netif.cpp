#include "orvo/platform/netif.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace orvo::platform {

std::vector<Ipv4InterfaceAddress> ipv4InterfaceAddresses()
{
    std::vector<Ipv4InterfaceAddress> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return list;
    for (const ifaddrs* p = all; p; p = p->ifa_next)
    {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET)
            continue;
        Ipv4InterfaceAddress a;
        a.interfaceName = p->ifa_name ? p->ifa_name : "";
        a.up = (p->ifa_flags & IFF_UP) && (p->ifa_flags & IFF_RUNNING);
        a.loopback = (p->ifa_flags & IFF_LOOPBACK) != 0;
        a.address = reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr;
        list.push_back(a);
    }
    ::freeifaddrs(all);
    return list;
}

} // namespace orvo::platform
