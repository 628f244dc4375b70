#include "orvocom/comms/orvocom_orvethernetsettings.h"

#include "orvocom/orvocom_globals.h"

namespace orvocom {

const OrvEthernetSettings& OrvEthernetSettings::defaults()
{
    static const OrvEthernetSettings settings{defaultEthernetEndpoint.host, defaultEthernetEndpoint.port, 0, 0};
    return settings;
}

} // namespace orvocom
