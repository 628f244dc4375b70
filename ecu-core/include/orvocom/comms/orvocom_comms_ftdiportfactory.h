#pragma once
// Comms factory of the FTDI adapter, found by its serial number.

#include "orvo/orvo_serialportbase.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

class FtdiPortFactory : public OrvoCommsFactory
{
public:
    FtdiPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial);
    ~FtdiPortFactory() override;

    /// A closed PortAdapterFtdi.
    std::unique_ptr<Port> createPort() override;

    const orvo::String& deviceSerial() const noexcept
    {
        return m_deviceSerial;
    }
    const orvo::SerialPortBase::Settings& portSettings() const noexcept
    {
        return m_portSettings;
    }

private:
    orvo::String m_deviceSerial;
    orvo::SerialPortBase::Settings m_portSettings;
};

} // namespace orvocom::comms
