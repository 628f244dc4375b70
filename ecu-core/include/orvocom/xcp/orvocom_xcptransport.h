#pragma once
// Carries whole XCP packets between the session and one ECU. No protocol work: framing, sending,
// receiving, identifier filtering and a trace. Results are EcuError words; a read that found
// nothing is non-zero too. Used only on the session's thread, except cancelRead.

#include <cstdint>
#include <memory>

#include "orvocom/orvocom_ecuerror.h"

namespace orvo::orvcap {
class Sink;
}

namespace orvocom {

struct XcpPacketSlot;
struct XcpReceivedPacket;
struct XcpSettings;

class XcpTransport
{
public:
    XcpTransport() = default;
    XcpTransport(const XcpTransport&) = delete;
    XcpTransport& operator=(const XcpTransport&) = delete;
    virtual ~XcpTransport();

    virtual bool isEthernet() const = 0;
    virtual void applySettings(const XcpSettings& settings);
    virtual void attachTrace(std::shared_ptr<orvo::orvcap::Sink> sink) = 0;
    virtual bool isOpen() const = 0;
    virtual EcuError open() = 0;
    virtual EcuError close() = 0;
    virtual EcuError write(const XcpPacketSlot& slot) = 0;
    virtual EcuError read(XcpReceivedPacket& packet) = 0;
    /// May be called from any thread.
    virtual void cancelRead();
    virtual bool isBlockModeAllowed() const = 0;
    virtual void discardInput() = 0;
    virtual void setTraceTag(std::uint16_t tag) = 0;
};

} // namespace orvocom
