#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

XcpTransport::~XcpTransport() = default;

void XcpTransport::applySettings(const XcpSettings&) {}

void XcpTransport::cancelRead() {}

} // namespace orvocom
