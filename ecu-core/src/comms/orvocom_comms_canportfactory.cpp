#include "orvocom/comms/orvocom_comms_canportfactory.h"

#include "orvocom/comms/orvocom_comms_portadaptercan.h"

namespace orvocom::comms {

CanPortFactory::CanPortFactory(const CommsSettings& settings, PortMaker maker, const CanPortSettings& canSettings)
    : OrvoCommsFactory(settings), m_maker(std::move(maker)), m_canSettings(canSettings)
{
}

CanPortFactory::~CanPortFactory() = default;

std::unique_ptr<Port> CanPortFactory::createPort()
{
    if (!m_maker)
        return nullptr;
    orvo::RefCountedGuardedPtr<orvo::CanPort> port = m_maker();
    if (!port.isAlive())
        return nullptr;
    return std::make_unique<PortAdapterCan>(port, m_canSettings.bitRate, m_canSettings.rxId, m_canSettings.txId);
}

} // namespace orvocom::comms
