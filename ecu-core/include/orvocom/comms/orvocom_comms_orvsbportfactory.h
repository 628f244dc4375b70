#pragma once
// Comms factory of the pot-box link, found by its serial number and shared through the registry of OrvSB ports.

#include "orvo/orvo_serialportbase.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

class OrvSBPortFactory : public OrvoCommsFactory
{
public:
    OrvSBPortFactory(const CommsSettings& settings, const orvo::String& deviceSerial);
    ~OrvSBPortFactory() override;

    /// A closed PortAdapterOrvSB.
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
