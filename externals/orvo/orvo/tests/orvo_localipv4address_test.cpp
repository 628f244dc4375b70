#include "orvo/orvo_localipv4address.h"

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

using orvo::platform::Ipv4InterfaceAddress;

std::uint32_t ip(const char* text)
{
    return ::inet_addr(text);
}

TEST(LocalIPv4Address, Choice)
{
    const Ipv4InterfaceAddress lo{"lo", true, true, ip("127.0.0.1")};
    const Ipv4InterfaceAddress eth0{"eth0", true, false, ip("192.168.1.20")};
    const Ipv4InterfaceAddress eth1{"eth1", true, false, ip("10.0.0.5")};
    const Ipv4InterfaceAddress down{"wlan0", false, false, ip("172.16.0.9")};
    struct Case
    {
        const char* name;
        std::vector<Ipv4InterfaceAddress> list;
        bool found;
        std::uint32_t address;
    } cases[] = {
        {"the first adapter that is up", {lo, down, eth0, eth1}, true, ip("192.168.1.20")},
        {"only loopback is up", {down, lo}, true, ip("127.0.0.1")},
        {"nothing is up", {down}, false, 0},
        {"no addresses", {}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::uint32_t address = 0;
        EXPECT_EQ(c.found, orvo::findLocalIPv4Address(c.list, address));
        EXPECT_EQ(c.address, address);
    }
}

// This machine: the answer, when there is one, is an address of an interface that is up.
TEST(LocalIPv4Address, ThisMachine)
{
    const auto all = orvo::platform::ipv4InterfaceAddresses();
    std::uint32_t address = 0;
    const bool found = orvo::findLocalIPv4Address(address);
    const bool anyUp = std::any_of(all.begin(), all.end(), [](const auto& a) { return a.up; });
    ASSERT_EQ(anyUp, found);
    if (found)
    {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& a) { return a.up && a.address == address; }));
    }
}

} // namespace
