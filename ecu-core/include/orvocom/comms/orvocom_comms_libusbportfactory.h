#pragma once
// Comms factory of the libusb device, found by its name.

#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

class LibUsbPortFactory : public OrvoCommsFactory
{
public:
    LibUsbPortFactory(const CommsSettings& settings, const orvo::String& deviceName);
    ~LibUsbPortFactory() override;

    /// A closed PortAdapterLibUsb.
    std::unique_ptr<Port> createPort() override;

    const orvo::String& deviceName() const noexcept
    {
        return m_deviceName;
    }

private:
    orvo::String m_deviceName;
};

} // namespace orvocom::comms
