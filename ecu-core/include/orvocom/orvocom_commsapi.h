#pragma once
// The communication facade of the ECU core. So far: the process-wide option words that the user
// settings set on the GUI thread and the communication thread reads, each one atomic word.

#include <atomic>
#include <cstdint>

namespace orvocom {

class CommsApi
{
public:
    static void setHotplug(bool on);
    static void setHighBaud(bool on);
    static void setHighBaudOnCom(bool on);
    static void setCommsThrottling(bool on);

    static bool hotplug();
    static bool highBaud();
    static bool highBaudOnCom();
    static bool commsThrottling();

private:
    static std::atomic<std::uint32_t> s_hotplug;
    static std::atomic<std::uint32_t> s_highBaud;
    static std::atomic<std::uint32_t> s_highBaudOnCom;
    static std::atomic<std::uint32_t> s_commsThrottling;
};

} // namespace orvocom
