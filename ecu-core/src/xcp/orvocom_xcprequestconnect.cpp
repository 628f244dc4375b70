#include "orvocom/xcp/orvocom_xcprequestconnect.h"

#include <cstdio>

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

bool XcpRequestConnect::issue()
{
    if (m_waiting || m_state == Done)
        return false;
    if (m_state == Connect || m_state == ConnectAgain)
        m_session.resetBeforeConnect();
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
        return false;
    switch (m_state)
    {
    case Connect:
    case ConnectAgain:
        m_session.setState(XcpSession::Connecting);
        slot->command = XcpPacket{0xFF, 0x00};
        break;
    case Synch:
        slot->command = XcpPacket{0xFC};
        break;
    default:
        slot->command = XcpPacket{0xFB};
        break;
    }
    m_waiting = true;
    return true;
}

void XcpRequestConnect::onResponse(XcpPacketSlot& slot)
{
    m_waiting = false;
    if (isFinished())
        return;
    if (slot.completion != 0)
    {
        m_state = Connect;
        return;
    }
    const XcpPacket& r = slot.response;
    char text[160];
    switch (m_state)
    {
    case Connect:
        m_state = Synch;
        return;
    case Synch:
        m_state = ConnectAgain;
        return;
    case ConnectAgain:
    {
        if (r.size() < 8)
        {
            m_state = Connect;
            return;
        }
        XcpConnectionInfo info;
        info.resource = r[1];
        info.commModeBasic = r[2];
        info.maxCto = r[3];
        info.maxDto = xcpWord(r.data() + 4, (r[2] & 1) != 0);
        info.protocolVersion = r[6];
        info.transportVersion = r[7];
        info.carried = 0xFFFF;
        std::snprintf(text, sizeof text, "Resource: %02Xh, Mode: %02Xh, Max CTO: %u, Protocol v%u, Transport v%u",
                      info.resource, info.commModeBasic, unsigned(info.maxCto), unsigned(info.protocolVersion),
                      unsigned(info.transportVersion));
        reportInfo(text);
        m_session.storeConnectionInfo(info);
        XcpNotification n;
        n.kind = XcpNotification::Connection;
        n.id = m_id;
        n.connection = info;
        m_session.postNotification(std::move(n));
        if (info.commModeBasic & 0x80)
        {
            m_state = CommModeInfo;
            return;
        }
        break;
    }
    case CommModeInfo:
    {
        XcpConnectionInfo info = m_session.connectionInfo();
        if (r.size() >= 8)
        {
            info.commModeOptional = r[2];
            info.maxBs = r[4];
            info.minSt = r[5];
            info.queueSize = r[6];
            info.driverVersion = r[7];
        }
        m_session.storeConnectionInfo(info);
        XcpNotification n;
        n.kind = XcpNotification::Connection;
        n.id = m_id;
        n.connection = info;
        m_session.postNotification(std::move(n));
        std::snprintf(text, sizeof text, "Optional Mode: %02Xh, MAX_BS: %u, MIN_ST: %u, Queue Size: %u, XCP Driver v%u",
                      info.commModeOptional, unsigned(info.maxBs), unsigned(info.minSt), unsigned(info.queueSize),
                      unsigned(info.driverVersion));
        reportInfo(text);
        break;
    }
    default:
        return;
    }
    m_session.setState(XcpSession::Connected);
    m_state = Done;
    complete(0);
}

} // namespace orvocom
