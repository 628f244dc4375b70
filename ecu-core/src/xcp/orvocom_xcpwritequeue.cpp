#include "orvocom/xcp/orvocom_xcpwritequeue.h"

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpWriteQueue::XcpWriteQueue(XcpSession& session, std::uint64_t id) : XcpRequest(session, id), m_transfer(session) {}

void XcpWriteQueue::add(XcpWrite write)
{
    if (m_free.empty())
        m_queued.push_back(std::move(write));
    else
    {
        m_queued.splice(m_queued.end(), m_free, m_free.begin());
        m_queued.back() = std::move(write);
    }
}

bool XcpWriteQueue::service()
{
    if (!m_inFlight.empty() || m_queued.empty())
        return false;
    XcpWrite& w = m_queued.front();
    if (!m_transfer.XcpDownload(w.range, w.bytes, *this))
        return false;
    m_inFlight.splice(m_inFlight.end(), m_queued, m_queued.begin());
    if (m_transfer.state() == XcpMemoryTransfer::DownloadDone)
    {
        XcpNotification n;
        n.kind = XcpNotification::Completion;
        n.code = 0;
        n.completion = std::move(m_inFlight.front().completion);
        m_session.postNotification(std::move(n));
        m_free.splice(m_free.end(), m_inFlight);
        m_transfer.reset();
    }
    return true;
}

void XcpWriteQueue::onResponse(XcpPacketSlot& slot)
{
    m_transfer.onDownloadResponse(slot, *this);
    const int state = m_transfer.state();
    if (state < XcpMemoryTransfer::DownloadDone || m_inFlight.empty())
        return;
    XcpNotification n;
    n.kind = XcpNotification::Completion;
    n.code = state == XcpMemoryTransfer::DownloadDone ? 0 : slot.completion != 0 ? slot.completion : EcuError(45);
    n.completion = std::move(m_inFlight.front().completion);
    m_session.postNotification(std::move(n));
    m_free.splice(m_free.end(), m_inFlight);
    m_transfer.reset();
}

void XcpWriteQueue::discard()
{
    if (m_transfer.outstanding() == 0)
        m_transfer.reset();
    m_free.splice(m_free.end(), m_queued);
    m_free.splice(m_free.end(), m_inFlight);
}

} // namespace orvocom
