#include "orvocom/comms/orvocom_comms_command.h"

namespace orvocom::comms {

Command Command::identity()
{
    Command c(EcuDataRef{0x1F00, 1, 0}, CommandRead);
    c.flags |= Force13Bit;
    return c;
}

} // namespace orvocom::comms
