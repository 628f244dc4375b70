#include "orvocom/comms/orvocom_comms_serialportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterserial.h"

namespace orvocom::comms {

SerialPortFactory::SerialPortFactory(const CommsSettings& settings, const orvo::String& portName)
    : OrvoCommsFactory(settings), m_portName(portName)
{
    using S = orvo::SerialPortBase;
    m_portSettings.baudRate = settings.baudRate;
    m_portSettings.dataBits = S::DataBits8;
    m_portSettings.parity = S::ParityOdd;
    m_portSettings.stopBits = S::StopBitsOne;
    m_portSettings.flowControl = S::FlowNone;
    m_portSettings.readTimeoutConstantMs = 150;
    m_portSettings.readTimeoutPerByteMs = 10;
    m_portSettings.writeTimeoutConstantMs = 40;
    m_portSettings.writeTimeoutPerByteMs = 3;
    m_portSettings.pulseRtsAfterWrite = true;
}

SerialPortFactory::~SerialPortFactory() = default;

std::unique_ptr<Port> SerialPortFactory::createPort()
{
    return std::make_unique<PortAdapterSerial>(m_portName, m_portSettings);
}

} // namespace orvocom::comms
