#include "orvocom/xcp/orvocom_xcpcommsfactory.h"

#include "orvocom/xcp/orvocom_xcpcomms.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

XcpCommsFactory::XcpCommsFactory(const CommsSettings& settings, TransportMaker transport, SettingsMaker sessionSettings)
    : CommsFactory(settings), m_transport(std::move(transport)), m_sessionSettings(std::move(sessionSettings))
{
}

XcpCommsFactory::~XcpCommsFactory() = default;

std::unique_ptr<Comms> XcpCommsFactory::createComms(const CommsParameters& parameters)
{
    return std::make_unique<XcpComms>(parameters, std::static_pointer_cast<XcpCommsFactory>(shared_from_this()));
}

std::unique_ptr<XcpTransport> XcpCommsFactory::createTransport(const std::shared_ptr<orvo::orvcap::Sink>& trace) const
{
    std::unique_ptr<XcpTransport> transport = m_transport ? m_transport() : nullptr;
    if (transport)
        transport->attachTrace(trace);
    return transport;
}

XcpSettings XcpCommsFactory::sessionSettings(Kiv* definition) const
{
    if (m_sessionSettings)
        return m_sessionSettings(definition);
    return XcpSettings::fromDefinition(definition);
}

std::shared_ptr<XcpCommsFactory> XcpCommsFactory::tcp(const CommsSettings& settings, const XcpEthernetSettings& link,
                                                      SettingsMaker sessionSettings)
{
    return std::make_shared<XcpCommsFactory>(
        settings, [link] { return std::make_unique<XcpTransportTcp>(link); }, std::move(sessionSettings));
}

std::shared_ptr<XcpCommsFactory> XcpCommsFactory::udp(const CommsSettings& settings, const XcpEthernetSettings& link,
                                                      SettingsMaker sessionSettings)
{
    return std::make_shared<XcpCommsFactory>(
        settings, [link] { return std::make_unique<XcpTransportUdp>(link); }, std::move(sessionSettings));
}

std::shared_ptr<XcpCommsFactory>
XcpCommsFactory::can(const CommsSettings& settings, std::function<orvo::RefCountedGuardedPtr<orvo::CanPort>()> port,
                     const XcpCanSettings& link, SettingsMaker sessionSettings)
{
    return std::make_shared<XcpCommsFactory>(
        settings,
        [port = std::move(port), link]() -> std::unique_ptr<XcpTransport> {
            auto p = port ? port() : orvo::RefCountedGuardedPtr<orvo::CanPort>();
            if (!p)
                return nullptr;
            return std::make_unique<XcpTransportCAN>(std::move(p), link);
        },
        std::move(sessionSettings));
}

} // namespace orvocom
