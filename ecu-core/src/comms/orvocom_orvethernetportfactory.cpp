#include "orvocom/comms/orvocom_orvethernetportfactory.h"

#include "orvocom/comms/orvocom_portadapterorvethernet.h"

namespace orvocom {

OrvEthernetPortFactory::OrvEthernetPortFactory(const CommsSettings& settings, const OrvEthernetSettings& ethernet,
                                               const OrvEthernetTimings& timings)
    : OrvoCommsFactory(settings), m_ethernet(ethernet), m_timings(timings)
{
}

OrvEthernetPortFactory::~OrvEthernetPortFactory() = default;

std::unique_ptr<comms::Port> OrvEthernetPortFactory::createPort()
{
    return std::make_unique<PortAdapterOrvEthernet>(m_ethernet, m_timings);
}

} // namespace orvocom
