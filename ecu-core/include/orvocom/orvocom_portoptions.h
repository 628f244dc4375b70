#pragma once
// The process-wide port switches as the communication engines see them, and the two engine
// flags. Each is one atomic word: written by the GUI thread, read by the engines without a lock.
// The switches share their words with CommsApi.

#include <atomic>
#include <cstdint>

namespace orvo {
class ISettings;
}

namespace orvocom {

class PortOptions
{
public:
    static bool hotplug();
    static bool highBaud();
    static bool highBaudOnCom();
    static bool commsThrottling();

    /// Replaces the four switches from "port/hotplug", "port/high_baud", "port/high_baud_on_com"
    /// and "port/comms_throttling"; a missing key gives the switch's start-up value.
    static void load(const orvo::ISettings& settings);

    /// The engines do not post their completions to the GUI thread (log playback dispatches).
    static std::atomic<std::uint32_t> directDispatch;
    static std::atomic<std::uint32_t> completionsPending;
};

} // namespace orvocom
