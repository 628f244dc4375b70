#include "orvocom/xcp/orvocom_xcprequestrawpacket.h"

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpRequestRawPacket::XcpRequestRawPacket(XcpSession& session, std::uint64_t id, XcpPacket bytes)
    : XcpRequest(session, id), m_bytes(std::move(bytes))
{
}

bool XcpRequestRawPacket::issue()
{
    if (m_sent)
        return false;
    if (m_bytes.empty())
    {
        complete(EcuErrorNoCommand);
        return false;
    }
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
        return false;
    slot->command = std::move(m_bytes);
    m_sent = true;
    return true;
}

void XcpRequestRawPacket::onResponse(XcpPacketSlot& slot)
{
    if (!isFinished())
        complete(slot.completion);
}

} // namespace orvocom
