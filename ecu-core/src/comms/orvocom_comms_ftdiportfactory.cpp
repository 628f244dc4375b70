#include "orvocom/comms/orvocom_comms_ftdiportfactory.h"

#include "orvocom/comms/orvocom_comms_portadapterftdi.h"

namespace orvocom::comms {

FtdiPortFactory::FtdiPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial)
    : OrvoCommsFactory(settings), m_deviceSerial(deviceSerial)
{
    using S = orvo::SerialPortBase;
    m_portSettings.baudRate = settings.baudRate;
    m_portSettings.dataBits = S::DataBits8;
    m_portSettings.parity = S::ParityOdd;
    m_portSettings.stopBits = S::StopBitsOne;
    m_portSettings.flowControl = S::FlowNone;
    m_portSettings.readTimeoutConstantMs = 150;
    m_portSettings.readTimeoutPerByteMs = 3;
    m_portSettings.writeTimeoutConstantMs = 2000;
    m_portSettings.writeTimeoutPerByteMs = 3;
    m_portSettings.pulseRtsAfterWrite = false;
}

FtdiPortFactory::~FtdiPortFactory() = default;

std::unique_ptr<Port> FtdiPortFactory::createPort()
{
    return std::make_unique<PortAdapterFtdi>(m_deviceSerial, m_portSettings);
}

} // namespace orvocom::comms
