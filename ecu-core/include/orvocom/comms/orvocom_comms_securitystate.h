#pragma once
// What the native engine knows about the ECU's lock: whether the definition has security at all,
// whether the ECU was found locked, the SECSTAT channel and the addresses whose reads tell a
// locked ECU from an unlocked one. Configured from each definition; GUI thread.

#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/comms/orvocom_comms_channelconverter.h"

namespace orvocom {
class Kiv;
}

namespace orvocom::comms {

struct SecurityState
{
    /// From the definition; empty state without one.
    void configure(Kiv* kiv);
    void reset();

    bool securable = false;
    bool locked = false;
    ChannelValueConverter secstat;
    std::vector<EcuDataRef> probes;
};

} // namespace orvocom::comms
