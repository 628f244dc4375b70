#include "orvocom/comms/orvocom_orvethernetbroadcastlistener.h"

#include <algorithm>

#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenerthread.h"
#include "orvocom/orvocom_globals.h"

namespace orvocom {

namespace {
// Ages computed on 32 bits; a tick counter that is behind the entry has wrapped, unless it is
// only a little behind.
bool isExpired(std::uint32_t now, std::uint32_t tick)
{
    const std::uint32_t age = now - tick;
    if (now >= tick)
        return age > OrvEthernetBroadcastListener::kExpiryMs;
    return age > OrvEthernetBroadcastListener::kExpiryMs && age <= 0xFF000000u;
}
} // namespace

OrvEthernetBroadcastListener::OrvEthernetBroadcastListener(const orvo::ClockSource& clock)
    : m_service(OrvEthernetBroadcastListenerSvc::instance()), m_clock(&clock)
{
    // The service's signals carry what the thread posted; they are emitted on the GUI thread
    // only, where listeners live.
    OrvEthernetBroadcastListenerSvc& service = *m_service;
    service.broadcastSignal.connect(this, &OrvEthernetBroadcastListener::handleAnnouncement);
    service.firewallStatusSignal.connect(this, &OrvEthernetBroadcastListener::onFirewall);
    service.errorTextSignal.connect(this, &OrvEthernetBroadcastListener::onText);
}

OrvEthernetBroadcastListener::~OrvEthernetBroadcastListener()
{
    m_service->broadcastSignal.disconnect(this);
    m_service->firewallStatusSignal.disconnect(this);
    m_service->errorTextSignal.disconnect(this);
    m_service.reset();
}

bool OrvEthernetBroadcastListener::expireOld()
{
    const std::uint32_t now = m_clock->tickMs();
    bool any = false;
    for (auto it = m_list.begin(); it != m_list.end();)
    {
        if (!isExpired(now, it->receivedTick))
        {
            ++it;
            continue;
        }
        const OrvEthernetBroadcast gone = *it;
        it = m_list.erase(it);
        any = true;
        expired.emit(gone);
    }
    return any;
}

void OrvEthernetBroadcastListener::clear()
{
    std::vector<OrvEthernetBroadcast> gone;
    gone.swap(m_list);
    m_bySerial.clear();
    for (const auto& b : gone)
        expired.emit(b);
}

void OrvEthernetBroadcastListener::handleAnnouncement(const OrvEthernetBroadcast& announcement)
{
    expireOld();
    auto it = std::find(m_list.begin(), m_list.end(), announcement);
    if (it != m_list.end())
        it->receivedTick = announcement.receivedTick;
    else
    {
        m_list.push_back(announcement);
        appeared.emit(announcement);
    }
    received.emit(announcement);
    if (announcement.serial == 0)
        return;
    OrvEthernetBroadcast& stored = m_bySerial[announcement.serial];
    if (!(stored == announcement))
    {
        stored = announcement;
        changed.emit(announcement);
    }
    else
        stored.receivedTick = announcement.receivedTick;
}

void OrvEthernetBroadcastListener::onFirewall(OrvEthernetFirewallStatus status)
{
    firewallStatusChanged.emit(status);
}

void OrvEthernetBroadcastListener::onText(orvo::String message)
{
    text.emit(message);
}

} // namespace orvocom
