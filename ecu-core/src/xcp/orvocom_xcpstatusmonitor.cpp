#include "orvocom/xcp/orvocom_xcpstatusmonitor.h"

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

namespace {
constexpr std::uint8_t kCmdGetStatus = 0xFD;
}

XcpStatusMonitor::XcpStatusMonitor(XcpSession& session) : XcpRequest(session, 0) {}

XcpStatusMonitor::~XcpStatusMonitor()
{
    if (m_mta)
    {
        m_mta = nullptr;
        m_mtaClaims = 0;
    }
}

bool XcpStatusMonitor::issue()
{
    const std::uint32_t now = XcpSession::nowMs();
    if (m_polled && std::uint32_t(now - m_lastPoll) < (m_fast ? kFastPollMs : kSlowPollMs))
        return false;
    if (!m_mta && !XcpLockMTA(m_mta, *this))
        return false;
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
    {
        XcpUnlockMTA(m_mta);
        return false;
    }
    m_fast = false;
    slot->command.assign(&kCmdGetStatus, 1);
    m_lastPoll = now;
    m_polled = true;
    return true;
}

void XcpStatusMonitor::onResponse(XcpPacketSlot& slot)
{
    if (slot.owner == this && m_mta)
        XcpUnlockMTA(m_mta);
    if (slot.command.empty() || slot.command[0] != kCmdGetStatus)
        return;
    if (slot.completion != 0)
    {
        m_polled = false;
        return;
    }
    m_lastPoll = XcpSession::nowMs();
    m_polled = true;
    XcpStatus s;
    const XcpPacket& r = slot.response;
    if (r.size() > 5)
    {
        s.sessionStatus = r[1];
        s.protectionStatus = r[2];
        s.following = r[3];
        s.configurationId = xcpWord(r.data() + 4, m_session.connectionInfo().bigEndian());
    }
    m_statusTime = m_lastPoll;
    ++m_statusCount;
    if (m_saved && s == m_status)
        return;
    m_saved = true;
    m_status = s;
    XcpNotification n;
    n.kind = XcpNotification::Status;
    n.status = s;
    m_session.postNotification(std::move(n));
}

} // namespace orvocom
