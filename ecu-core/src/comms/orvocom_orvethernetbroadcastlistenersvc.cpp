#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"

#include "orvo/orvo_clocksource.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenerthread.h"
#include "orvocom/orvocom_globals.h"

namespace orvocom {

namespace {
std::weak_ptr<OrvEthernetBroadcastListenerSvc>& liveService()
{
    static std::weak_ptr<OrvEthernetBroadcastListenerSvc> service;
    return service;
}
std::atomic<std::uint16_t> listenPort{OrvEthernetBroadcast::kPort};
} // namespace

void OrvEthernetBroadcastListenerSvc::setListenPort(std::uint16_t port)
{
    listenPort.store(port);
}

std::shared_ptr<OrvEthernetBroadcastListenerSvc> OrvEthernetBroadcastListenerSvc::instance()
{
    orvo::CriticalSection::Scope lock(ethernetAnnouncementLock());
    if (auto live = liveService().lock())
        return live;
    std::shared_ptr<OrvEthernetBroadcastListenerSvc> service(new OrvEthernetBroadcastListenerSvc);
    liveService() = service;
    return service;
}

OrvEthernetBroadcastListenerSvc::OrvEthernetBroadcastListenerSvc()
    : m_thread(std::make_unique<OrvEthernetBroadcastListenerThread>(listenPort.load()))
{
    m_thread->announcementSignal.connect(this, &OrvEthernetBroadcastListenerSvc::onAnnouncement);
    m_thread->firewallSignal.connect(this, &OrvEthernetBroadcastListenerSvc::onFirewall);
    m_thread->textSignal.connect(this, &OrvEthernetBroadcastListenerSvc::onText);
    m_thread->start();
}

OrvEthernetBroadcastListenerSvc::~OrvEthernetBroadcastListenerSvc()
{
    m_thread->stop();
    m_thread.reset();
}

void OrvEthernetBroadcastListenerSvc::onAnnouncement(OrvEthernetBroadcast announcement)
{
    m_announcementSeen.exchange(1);
    m_lastAnnouncementTime.store(orvo::ClockSource::system().tickMs());
    broadcastSignal.emit(announcement);
}

void OrvEthernetBroadcastListenerSvc::onFirewall(OrvEthernetFirewallStatus status)
{
    {
        orvo::CriticalSection::Scope lock(ethernetAnnouncementLock());
        m_lastFirewall = status;
    }
    firewallStatusSignal.emit(status);
}

void OrvEthernetBroadcastListenerSvc::onText(orvo::String text)
{
    {
        orvo::CriticalSection::Scope lock(ethernetAnnouncementLock());
        m_lastText = text;
    }
    errorTextSignal.emit(text);
}

orvo::String OrvEthernetBroadcastListenerSvc::lastText() const
{
    orvo::CriticalSection::Scope lock(ethernetAnnouncementLock());
    return m_lastText;
}

OrvEthernetFirewallStatus OrvEthernetBroadcastListenerSvc::lastFirewallStatus() const
{
    orvo::CriticalSection::Scope lock(ethernetAnnouncementLock());
    return m_lastFirewall;
}

} // namespace orvocom
