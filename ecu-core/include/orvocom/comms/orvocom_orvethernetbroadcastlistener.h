#pragma once
// The ECUs currently announcing themselves, as one interested object sees them: a list in
// order of first appearance and the latest announcement per serial number. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetfirewallstatus.h"

namespace orvocom {

class OrvEthernetBroadcastListenerSvc;

class OrvEthernetBroadcastListener : public orvo::GuardedObject
{
public:
    /// An entry expires this long after its last announcement.
    static constexpr std::uint32_t kExpiryMs = 15000;

    explicit OrvEthernetBroadcastListener(const orvo::ClockSource& clock = orvo::ClockSource::system());
    ~OrvEthernetBroadcastListener() override;
    OrvEthernetBroadcastListener(const OrvEthernetBroadcastListener&) = delete;
    OrvEthernetBroadcastListener& operator=(const OrvEthernetBroadcastListener&) = delete;

    /// Removes the expired entries, emitting `expired` for each; true when any was removed.
    bool expireOld();
    /// Forgets every entry, emitting `expired` for each.
    void clear();
    /// What the listener does with each announcement the thread delivers.
    void handleAnnouncement(const OrvEthernetBroadcast& announcement);

    const std::vector<OrvEthernetBroadcast>& announcements() const
    {
        return m_list;
    }
    const std::map<std::uint32_t, OrvEthernetBroadcast>& bySerial() const
    {
        return m_bySerial;
    }
    OrvEthernetBroadcastListenerSvc& service() const
    {
        return *m_service;
    }

    orvo::Signal<const OrvEthernetBroadcast&> received;
    orvo::Signal<const OrvEthernetBroadcast&> appeared;
    orvo::Signal<const OrvEthernetBroadcast&> expired;
    orvo::Signal<const OrvEthernetBroadcast&> changed;
    orvo::Signal<const OrvEthernetFirewallStatus&> firewallStatusChanged;
    orvo::Signal<orvo::String> text;

private:
    void onFirewall(OrvEthernetFirewallStatus status);
    void onText(orvo::String message);

    std::shared_ptr<OrvEthernetBroadcastListenerSvc> m_service;
    const orvo::ClockSource* m_clock;
    std::vector<OrvEthernetBroadcast> m_list;
    std::map<std::uint32_t, OrvEthernetBroadcast> m_bySerial;
};

} // namespace orvocom
