#include "orvocom/comms/orvocom_comms_libusbportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterlibusb.h"

namespace orvocom::comms {

LibUsbPortFactory::LibUsbPortFactory(const CommsSettings& settings, const orvo::String& deviceName)
    : OrvoCommsFactory(settings), m_deviceName(deviceName)
{
}

LibUsbPortFactory::~LibUsbPortFactory() = default;

std::unique_ptr<Port> LibUsbPortFactory::createPort()
{
    return std::make_unique<PortAdapterLibUsb>(m_deviceName);
}

} // namespace orvocom::comms
