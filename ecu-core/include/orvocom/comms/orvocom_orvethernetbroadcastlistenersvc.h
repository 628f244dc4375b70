#pragma once
// The one announcement listener service of the process: it owns the listener thread while any
// listener or Ethernet connection holds it, keeps what the link and the dialogs ask of it and
// re-emits on its own signals what the thread posts to the GUI thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetfirewallstatus.h"

namespace orvocom {

class OrvEthernetBroadcastListenerThread;

class OrvEthernetBroadcastListenerSvc : public orvo::GuardedObject
{
public:
    /// The live service, or a new one with its thread started.
    static std::shared_ptr<OrvEthernetBroadcastListenerSvc> instance();
    /// Port of services created from now on; 0 lets the system choose (tests).
    static void setListenPort(std::uint16_t port);

    ~OrvEthernetBroadcastListenerSvc() override;

    bool announcementSeen() const
    {
        return m_announcementSeen.load() != 0;
    }
    /// Multimedia-timer milliseconds of the last announcement.
    std::uint32_t lastAnnouncementTime() const
    {
        return m_lastAnnouncementTime.load();
    }
    orvo::String lastText() const;
    OrvEthernetFirewallStatus lastFirewallStatus() const;

    OrvEthernetBroadcastListenerThread& thread()
    {
        return *m_thread;
    }

    /// Emitted on the GUI thread, once per value the thread delivers.
    orvo::Signal<OrvEthernetBroadcast> broadcastSignal;
    orvo::Signal<OrvEthernetFirewallStatus> firewallStatusSignal;
    orvo::Signal<orvo::String> errorTextSignal;

private:
    OrvEthernetBroadcastListenerSvc();
    void onAnnouncement(OrvEthernetBroadcast announcement);
    void onFirewall(OrvEthernetFirewallStatus status);
    void onText(orvo::String text);

    orvo::String m_lastText;
    OrvEthernetFirewallStatus m_lastFirewall;
    std::unique_ptr<OrvEthernetBroadcastListenerThread> m_thread;
    std::atomic<std::uint32_t> m_lastAnnouncementTime{0};
    std::atomic<std::uint32_t> m_announcementSeen{0};
};

} // namespace orvocom
