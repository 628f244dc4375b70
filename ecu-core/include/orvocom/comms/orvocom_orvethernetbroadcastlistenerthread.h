#pragma once
// The background thread that receives the Ethernet ECU announcements on one UDP port and checks
// the firewall. Everything it reports is emitted on the GUI thread through posted delegates.

#include <atomic>
#include <cstdint>
#include <memory>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_thread.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetfirewallstatus.h"

namespace orvocom {

class OrvEthernetBroadcastListenerThread : public orvo::Thread
{
public:
    /// Binds at once; a bind failure is kept as a text that the thread reports when it runs.
    explicit OrvEthernetBroadcastListenerThread(std::uint16_t port = OrvEthernetBroadcast::kPort);
    ~OrvEthernetBroadcastListenerThread() override;

    void requestStop() override;

    /// The bound port; 0 when binding failed.
    std::uint16_t localPort() const;
    /// Datagrams dropped as too short or carrying another magic.
    std::uint32_t ignoredCount() const
    {
        return m_ignored.load(std::memory_order_relaxed);
    }

    orvo::Signal<OrvEthernetBroadcast> announcementSignal;
    orvo::Signal<OrvEthernetFirewallStatus> firewallSignal;
    orvo::Signal<orvo::String> textSignal;

protected:
    void run() override;

private:
    struct Impl;

    void postReceive();
    void onReceive(int error, const orvo::String& message, std::size_t length);
    void checkFirewall();
    void armFirewallTimer();

    std::unique_ptr<Impl> m_impl;
    std::atomic<std::uint32_t> m_ignored{0};
};

} // namespace orvocom
