#include "orvocom/comms/orvocom_comms_hidportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterhid.h"

namespace orvocom::comms {

HIDPortFactory::HIDPortFactory(const CommsSettings& settings, const orvo::String& devicePath)
    : OrvoCommsFactory(settings), m_devicePath(devicePath)
{
}

HIDPortFactory::~HIDPortFactory() = default;

std::unique_ptr<Port> HIDPortFactory::createPort()
{
    return std::make_unique<PortAdapterHID>(m_devicePath);
}

} // namespace orvocom::comms
