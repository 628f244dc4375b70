#include "orvocom/xcp/orvocom_xcprecords.h"

#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"

namespace orvocom {

XcpCommand::XcpCommand() = default;
XcpCommand::XcpCommand(XcpCommand&&) noexcept = default;
XcpCommand& XcpCommand::operator=(XcpCommand&&) noexcept = default;
XcpCommand::~XcpCommand() = default;

EcuError xcpErrorToEcuError(std::uint8_t e)
{
    switch (e)
    {
    case 0x00: return 32;
    case 0x10: return 28;
    case 0x11: return 33;
    case 0x12: return 34;
    case 0x20: return 16;
    case 0x21: return 35;
    case 0x22: return 36;
    case 0x23: return 37;
    case 0x24: return 38;
    case 0x25: return 9;
    case 0x26: return 39;
    case 0x27: return 40;
    case 0x28: return 41;
    case 0x29: return 42;
    case 0x2A: return 43;
    case 0x30: return 44;
    case 0x32: return 46;
    case 0x33: return 47;
    case 0x34: return 48;
    case 0x35: return 49;
    default: return 45;
    }
}

} // namespace orvocom
