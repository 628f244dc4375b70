#include "orvocom/comms/orvocom_comms_orvsbportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterorvsb.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

OrvSBPortFactory::OrvSBPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial)
    : OrvoCommsFactory(settings), m_deviceSerial(deviceSerial),
      m_portSettings(byteport::ecuLineSettings(settings.baudRate, {40, 3, 40, 3, false}))
{
}

OrvSBPortFactory::~OrvSBPortFactory() = default;

std::unique_ptr<Port> OrvSBPortFactory::createPort()
{
    return std::make_unique<PortAdapterOrvSB>(m_deviceSerial, m_portSettings);
}

} // namespace orvocom::comms
