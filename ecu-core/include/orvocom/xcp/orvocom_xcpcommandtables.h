#pragma once
// Stateless tables of the XCP engine: the SET_MTA command, the engine's error number for an
// XCP error code, and the standard name of an XCP command code for traces.

#include <cstdint>

#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class XcpPacket;
struct XcpConnectionInfo;

struct XcpCommandInfo
{
    /// One byte, or 0xC000 plus the second byte for the level-1 commands behind 0xC0.
    std::uint16_t code;
    const char* name;
};

/// Exactly 8 bytes: 0xF6, two reserved zeros, the extension, then the address in the slave's
/// byte order (COMM_MODE_BASIC bit 0).
void buildSetMtaCommand(std::uint8_t addressExtension, std::uint32_t address, const XcpConnectionInfo& connection,
                        XcpPacket& packet);
/// Only the low 8 bits count; 45 for codes without an entry (0x31 among them).
EcuError xcpErrorToCommsError(std::uint32_t xcpError);
/// Null for codes that are no standard command.
const XcpCommandInfo* xcpCommandInfo(std::uint16_t code);

} // namespace orvocom
