#pragma once
// Comms factory of a HID device at a path; with an empty path the adapter searches the
// maker's devices for one.

#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

class HIDPortFactory : public OrvoCommsFactory
{
public:
    HIDPortFactory(const CommsSettings& settings, const orvo::String& devicePath);
    ~HIDPortFactory() override;

    /// A closed PortAdapterHID.
    std::unique_ptr<Port> createPort() override;

    const orvo::String& devicePath() const noexcept
    {
        return m_devicePath;
    }

private:
    orvo::String m_devicePath;
};

} // namespace orvocom::comms
