#include "orvocom/comms/orvocom_comms_serialportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterserial.h"
#include "orvocom_comms_byteport.h"

namespace orvocom::comms {

SerialPortFactory::SerialPortFactory(const CommsSettings& settings, const orvo::String& portName)
    : OrvoCommsFactory(settings), m_portName(portName),
      m_portSettings(byteport::ecuLineSettings(settings.baudRate, {150, 10, 40, 3, true}))
{
}

SerialPortFactory::~SerialPortFactory() = default;

std::unique_ptr<Port> SerialPortFactory::createPort()
{
    return std::make_unique<PortAdapterSerial>(m_portName, m_portSettings);
}

} // namespace orvocom::comms
