#pragma once
// One exchange with the ECU as requests, the mediator and transactions see it: what was sent,
// the raw reply, the decoded data (or the data written), the result code and when it happened.

#include <cstdint>
#include <vector>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom {

class EcuOperation
{
public:
    comms::Command command;
    std::vector<std::uint8_t> frame;
    SmallBuffer data;
    /// 1 until the first exchange, 0 success, else the failure code.
    std::uint32_t error = 1;
    /// Engine clock in microseconds when the exchange began (when it ended for one above 800 ms).
    std::uint64_t sentAt = 0;
};

} // namespace orvocom
