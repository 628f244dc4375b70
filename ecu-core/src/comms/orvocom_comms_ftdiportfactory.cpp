#include "orvocom/comms/orvocom_comms_ftdiportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterftdi.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

FtdiPortFactory::FtdiPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial)
    : OrvoCommsFactory(settings), m_deviceSerial(deviceSerial),
      m_portSettings(byteport::ecuLineSettings(settings.baudRate, {150, 3, 2000, 3, false}))
{
}

FtdiPortFactory::~FtdiPortFactory() = default;

std::unique_ptr<Port> FtdiPortFactory::createPort()
{
    return std::make_unique<PortAdapterFtdi>(m_deviceSerial, m_portSettings);
}

} // namespace orvocom::comms
