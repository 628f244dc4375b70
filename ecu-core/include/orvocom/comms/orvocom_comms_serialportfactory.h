#pragma once
// Comms factory of a serial line: 8 data bits, odd parity, one stop bit, no flow control.

#include "orvo/orvo_serialportbase.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

class SerialPortFactory : public OrvoCommsFactory
{
public:
    /// The record's baud rate is the settings' one.
    SerialPortFactory(const CommsSettings& settings, const orvo::String& portName);
    ~SerialPortFactory() override;

    /// A PortAdapterSerial over the name and the record.
    std::unique_ptr<Port> createPort() override;

    void setPulseRts(bool on) noexcept
    {
        m_portSettings.pulseRtsAfterWrite = on;
    }
    orvo::String portName() const override
    {
        return m_portName;
    }
    const orvo::SerialPortBase::Settings& portSettings() const noexcept
    {
        return m_portSettings;
    }

private:
    orvo::String m_portName;
    orvo::SerialPortBase::Settings m_portSettings;
};

} // namespace orvocom::comms
