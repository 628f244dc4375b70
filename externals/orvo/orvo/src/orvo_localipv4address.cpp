#include "orvo/orvo_localipv4address.h"

namespace orvo {

bool findLocalIPv4Address(const std::vector<platform::Ipv4InterfaceAddress>& addresses, std::uint32_t& address)
{
    const platform::Ipv4InterfaceAddress* loopback = nullptr;
    for (const platform::Ipv4InterfaceAddress& a : addresses)
    {
        if (!a.up)
            continue;
        if (!a.loopback)
        {
            address = a.address;
            return true;
        }
        if (!loopback)
            loopback = &a;
    }
    if (!loopback)
        return false;
    address = loopback->address;
    return true;
}

bool findLocalIPv4Address(std::uint32_t& address)
{
    return findLocalIPv4Address(platform::ipv4InterfaceAddresses(), address);
}

} // namespace orvo
