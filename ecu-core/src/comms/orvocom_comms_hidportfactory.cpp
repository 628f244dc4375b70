#include "orvocom/comms/orvocom_comms_hidportfactory.h"

#include "orvo/orvo_logging.h"

namespace orvocom::comms {

HIDPortFactory::HIDPortFactory(const CommsSettings& settings, const orvo::String& devicePath)
    : OrvoCommsFactory(settings), m_devicePath(devicePath)
{
}

HIDPortFactory::~HIDPortFactory() = default;

std::unique_ptr<Port> HIDPortFactory::createPort()
{
    orvo::logging::logError("HID ports are not available in this build");
    return nullptr;
}

} // namespace orvocom::comms
