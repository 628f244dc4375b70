#include "orvocom/xcp/orvocom_xcprecords.h"

#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"

namespace orvocom {

XcpCommand::XcpCommand() = default;
XcpCommand::XcpCommand(XcpCommand&&) noexcept = default;
XcpCommand& XcpCommand::operator=(XcpCommand&&) noexcept = default;
XcpCommand::~XcpCommand() = default;

} // namespace orvocom
