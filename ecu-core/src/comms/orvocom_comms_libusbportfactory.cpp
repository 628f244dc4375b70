#include "orvocom/comms/orvocom_comms_libusbportfactory.h"

#include "orvo/orvo_logging.h"

namespace orvocom::comms {

LibUsbPortFactory::LibUsbPortFactory(const CommsSettings& settings, const orvo::String& deviceName)
    : OrvoCommsFactory(settings), m_deviceName(deviceName)
{
}

LibUsbPortFactory::~LibUsbPortFactory() = default;

std::unique_ptr<Port> LibUsbPortFactory::createPort()
{
    orvo::logging::logError("libusb ports are not available in this build");
    return nullptr;
}

} // namespace orvocom::comms
