#pragma once
// Shared by the XCP session targets: a transport that plays the input as a script of frames (one
// length byte, then the frame; each frame also goes through the Ethernet framing checks) and a
// notification sink that drops everything.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcptransport.h"
#include "orvocom/xcp/orvocom_xcptransportethernet.h"

namespace fuzzxcp {

using namespace orvocom;

class ScriptTransport : public XcpTransport
{
public:
    ScriptTransport(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool isEthernet() const override { return true; }
    void attachTrace(std::shared_ptr<orvo::orvcap::Sink>) override {}
    bool isOpen() const override { return true; }
    EcuError open() override { return 0; }
    EcuError close() override { return 0; }
    EcuError write(const XcpPacketSlot& slot) override
    {
        if (slot.command.empty())
            std::abort();
        return 0;
    }
    EcuError read(XcpReceivedPacket& packet) override
    {
        if (m_at >= m_size)
            return 0x4000001;
        const std::size_t n = m_data[m_at++];
        const std::size_t take = std::min(n, m_size - m_at);
        std::string error;
        XcpReceivedPacket framed;
        XcpTransportEthernet::parseFrame(m_data + m_at, long(take), framed, error);
        packet.bytes.assign(m_data + m_at, take);
        m_at += take;
        return take == 0 ? 0x4000001 : 0;
    }
    bool isBlockModeAllowed() const override { return true; }
    void discardInput() override {}
    void setTraceTag(std::uint16_t) override {}
    bool done() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class NullSink : public XcpNotificationSink
{
public:
    void postNotification(XcpNotification&&) override {}
};

} // namespace fuzzxcp
