#include "orvocom/orvocom_commsapi.h"

namespace orvocom {

std::atomic<std::uint32_t> CommsApi::s_hotplug{1};
std::atomic<std::uint32_t> CommsApi::s_highBaud{1};
std::atomic<std::uint32_t> CommsApi::s_highBaudOnCom{0};
std::atomic<std::uint32_t> CommsApi::s_commsThrottling{1};

void CommsApi::setHotplug(bool on)
{
    s_hotplug.exchange(on ? 1 : 0);
}
void CommsApi::setHighBaud(bool on)
{
    s_highBaud.exchange(on ? 1 : 0);
}
void CommsApi::setHighBaudOnCom(bool on)
{
    s_highBaudOnCom.exchange(on ? 1 : 0);
}
void CommsApi::setCommsThrottling(bool on)
{
    s_commsThrottling.exchange(on ? 1 : 0);
}

bool CommsApi::hotplug()
{
    return s_hotplug.load() != 0;
}
bool CommsApi::highBaud()
{
    return s_highBaud.load() != 0;
}
bool CommsApi::highBaudOnCom()
{
    return s_highBaudOnCom.load() != 0;
}
bool CommsApi::commsThrottling()
{
    return s_commsThrottling.load() != 0;
}

} // namespace orvocom
