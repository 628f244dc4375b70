#include "orvocom/xcp/orvocom_xcprequeststorecal.h"

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpstatusmonitor.h"

namespace orvocom {

XcpRequestStoreCal::XcpRequestStoreCal(XcpSession& session, std::uint64_t id, int resends)
    : XcpRequest(session, id), m_resends(resends)
{
}

bool XcpRequestStoreCal::issue()
{
    XcpStatusMonitor& monitor = m_session.statusMonitor();
    if (!m_sent)
    {
        XcpPacketSlot* slot = m_session.allocPacket(this);
        if (!slot)
            return false;
        XcpPacketBuilder(slot->command, 4, m_session.connectionInfo().bigEndian())
            .byte(0xF9)
            .byte(0x01)
            .word(monitor.status().configurationId);
        m_sent = true;
        m_waiting = true;
        m_time = XcpSession::nowMs();
        return true;
    }
    if (m_waiting)
        return false;
    // Only a status read after the acknowledgement tells whether the ECU finished storing.
    if (m_acknowledged && monitor.statusCount() != m_seenStatus &&
        std::int32_t(monitor.statusTime() - m_time) >= 0)
    {
        m_time = XcpSession::nowMs();
        m_seenStatus = monitor.statusCount();
        if ((monitor.status().sessionStatus & 0x01) == 0)
        {
            reportInfo("STORE_CAL_REQ completed");
            complete(0);
            return false;
        }
    }
    monitor.pollFast();
    return false;
}

void XcpRequestStoreCal::onResponse(XcpPacketSlot& slot)
{
    m_time = XcpSession::nowMs();
    if (slot.completion != 0)
    {
        if (slot.resendCount > m_resends)
        {
            m_waiting = false;
            complete(slot.completion);
        }
        else
            slot.flags |= XcpPacketSlot::Resend;
        return;
    }
    m_waiting = false;
    m_acknowledged = true;
    m_seenStatus = m_session.statusMonitor().statusCount();
    reportInfo("Waiting for STORE_CAL_REQ...");
}

} // namespace orvocom
