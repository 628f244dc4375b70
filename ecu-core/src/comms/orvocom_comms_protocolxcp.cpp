#include "orvocom/comms/orvocom_comms_protocolxcp.h"

namespace orvocom {

std::uint32_t IProtocolXcp::maxAddress() const { return 0xFFFFFFFFu; }
std::int32_t IProtocolXcp::index() const { return 2; }

} // namespace orvocom
