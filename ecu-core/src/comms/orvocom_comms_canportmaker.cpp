#include "orvocom/comms/orvocom_comms_canportmaker.h"

#include "orvo/orvo_canportudp.h"
#include "orvo/orvo_kvasercanport.h"
#include "orvo/orvo_pcanport.h"
#include "orvo/orvo_tandrixcanport.h"

namespace orvocom::comms {

orvo::RefCountedGuardedPtr<orvo::CanPort> makeCanPort(const orvo::CanPortID& id, const CanUdpEndpoint& udp)
{
    using Type = orvo::CanPortType;
    switch (id.type) {
    case Type::PCan: return orvo::RefCountedGuardedPtr<orvo::CanPort>(new orvo::PCanPort(id.dev));
    case Type::Kvaser: return orvo::RefCountedGuardedPtr<orvo::CanPort>(new orvo::KvaserCanPort(id.dev));
    case Type::Tandrix: return orvo::RefCountedGuardedPtr<orvo::CanPort>(new orvo::TandrixCanPort(id.dev));
    case Type::Udp:
        return orvo::RefCountedGuardedPtr<orvo::CanPort>(
            new orvo::CanPortUDP(udp.remoteHost, udp.remotePort, udp.localPort));
    }
    return {};
}

} // namespace orvocom::comms
