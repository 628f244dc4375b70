#pragma once
// Sends one packet as given and completes with its slot's result; the answer is not delivered.

#include "orvocom/xcp/orvocom_xcppacket.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestRawPacket : public XcpRequest
{
public:
    XcpRequestRawPacket(XcpSession& session, std::uint64_t id, XcpPacket bytes);
    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    XcpPacket m_bytes;
    bool m_sent = false;
};

} // namespace orvocom
