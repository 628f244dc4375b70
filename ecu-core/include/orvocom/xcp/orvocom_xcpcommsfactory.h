#pragma once
// Comms factory of an XCP link: creates the XCP engine, a fresh transport at every connect and
// the session settings for a loaded definition.

#include <functional>
#include <memory>

#include "orvo/orvo_canport.h"
#include "orvo/orvo_guardedobject.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransportcan.h"
#include "orvocom/xcp/orvocom_xcptransportethernet.h"

namespace orvocom {

class XcpTransport;

class XcpCommsFactory : public CommsFactory
{
public:
    using TransportMaker = std::function<std::unique_ptr<XcpTransport>()>;
    /// What the description of a loaded definition says, with the user's settings; null = no definition.
    using SettingsMaker = std::function<XcpSettings(Kiv*)>;

    XcpCommsFactory(const CommsSettings& settings, TransportMaker transport, SettingsMaker sessionSettings = {});
    ~XcpCommsFactory() override;

    std::unique_ptr<Comms> createComms(const CommsParameters& parameters) override;
    /// A closed transport with the trace attached; null when the maker yields none.
    std::unique_ptr<XcpTransport> createTransport(const std::shared_ptr<orvo::orvcap::Sink>& trace) const;
    XcpSettings sessionSettings(Kiv* definition) const;

    static std::shared_ptr<XcpCommsFactory> tcp(const CommsSettings& settings, const XcpEthernetSettings& link,
                                                SettingsMaker sessionSettings = {});
    static std::shared_ptr<XcpCommsFactory> udp(const CommsSettings& settings, const XcpEthernetSettings& link,
                                                SettingsMaker sessionSettings = {});
    static std::shared_ptr<XcpCommsFactory>
    can(const CommsSettings& settings, std::function<orvo::RefCountedGuardedPtr<orvo::CanPort>()> port,
        const XcpCanSettings& link, SettingsMaker sessionSettings = {});

private:
    TransportMaker m_transport;
    SettingsMaker m_sessionSettings;
};

} // namespace orvocom
