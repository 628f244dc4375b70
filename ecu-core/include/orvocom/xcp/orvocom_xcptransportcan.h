#pragma once
// XCP on CAN: one packet per frame through a CAN port, answers filtered by the client identifier.

#include <cstdint>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_canport.h"
#include "orvo/orvo_guardedobject.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

struct XcpCanSettings
{
    std::uint64_t bitRate = 500000;
    /// Every frame the program sends.
    orvo::CanId hostId = orvo::CanId(0x200, false);
    /// What the ECU answers with.
    orvo::CanId clientId = orvo::CanId(0x300, false);
    orvo::CanId broadcastId = orvo::CanId(0x100, false);
    bool padFrames = true;
    bool clientBlockMode = false;
    bool incrementalCanId = false;
    std::int64_t channel = 0;
};

/// The port's status word as a result: base 0x4000000 for reads, 0x2000000 for writes, 0 for open.
EcuError xcpCanStatusToError(std::uint32_t status, EcuError base);

class XcpTransportCAN : public XcpTransport
{
public:
    XcpTransportCAN(orvo::RefCountedGuardedPtr<orvo::CanPort> port, const XcpCanSettings& settings);
    ~XcpTransportCAN() override;

    bool isEthernet() const override { return false; }
    void applySettings(const XcpSettings& settings) override;
    void attachTrace(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    bool isOpen() const override;
    EcuError open() override;
    EcuError close() override;
    EcuError write(const XcpPacketSlot& slot) override;
    EcuError read(XcpReceivedPacket& packet) override;
    void cancelRead() override;
    bool isBlockModeAllowed() const override { return m_settings.clientBlockMode; }
    void discardInput() override;
    void setTraceTag(std::uint16_t tag) override;

private:
    orvo::RefCountedGuardedPtr<orvo::CanPort> m_port;
    XcpCanSettings m_settings;
    bool m_pad;
    std::uint8_t m_maxDataLength = 8;
};

} // namespace orvocom
