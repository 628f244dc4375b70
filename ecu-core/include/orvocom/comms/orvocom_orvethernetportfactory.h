#pragma once
// Comms factory of an Ethernet ECU: the native engine over a fresh Ethernet adapter at every
// connect.

#include <memory>

#include "orvocom/comms/orvocom_orvethernetsettings.h"
#include "orvocom/comms/orvocom_orvethernettimings.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom {

class OrvEthernetPortFactory : public OrvoCommsFactory
{
public:
    OrvEthernetPortFactory(const CommsSettings& settings, const OrvEthernetSettings& ethernet,
                           const OrvEthernetTimings& timings = {});
    ~OrvEthernetPortFactory() override;

    /// A closed PortAdapterOrvEthernet over the factory's Ethernet settings.
    std::unique_ptr<comms::Port> createPort() override;

    const OrvEthernetSettings& ethernetSettings() const noexcept
    {
        return m_ethernet;
    }

private:
    OrvEthernetSettings m_ethernet;
    OrvEthernetTimings m_timings;
};

} // namespace orvocom
