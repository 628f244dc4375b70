#include "orvocom/comms/orvocom_comms_orvsbportfactory.h"

#include "orvo/orvo_logging.h"

namespace orvocom::comms {

OrvSBPortFactory::OrvSBPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial)
    : OrvoCommsFactory(settings), m_deviceSerial(deviceSerial)
{
    using S = orvo::SerialPortBase;
    m_portSettings.baudRate = settings.baudRate;
    m_portSettings.dataBits = S::DataBits8;
    m_portSettings.parity = S::ParityOdd;
    m_portSettings.stopBits = S::StopBitsOne;
    m_portSettings.flowControl = S::FlowNone;
    m_portSettings.readTimeoutConstantMs = 40;
    m_portSettings.readTimeoutPerByteMs = 3;
    m_portSettings.writeTimeoutConstantMs = 40;
    m_portSettings.writeTimeoutPerByteMs = 3;
    m_portSettings.pulseRtsAfterWrite = false;
}

OrvSBPortFactory::~OrvSBPortFactory() = default;

std::unique_ptr<Port> OrvSBPortFactory::createPort()
{
    orvo::logging::logError("OrvSB ports are not available in this build");
    return nullptr;
}

} // namespace orvocom::comms
