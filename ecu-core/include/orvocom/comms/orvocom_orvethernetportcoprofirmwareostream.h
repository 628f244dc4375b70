#pragma once
// The co-processor firmware upload (file kind 2): a plain file output stream that the firmware
// update can tell apart.

#include "orvocom/comms/orvocom_orvethernetportfileostream.h"

namespace orvocom {

class OrvEthernetPortCoProFirmwareOStream : public OrvEthernetPortFileOStream
{
public:
    explicit OrvEthernetPortCoProFirmwareOStream(OrvEthernetFileLink& port) : OrvEthernetPortFileOStream(port, 2) {}
};

} // namespace orvocom
