#include "orvocom/xcp/orvocom_xcpdatalistener.h"

#include <algorithm>
#include <cmath>

#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpDataListener::XcpDataListener(XcpSession& session, std::uint64_t id, double basePeriod)
    : XcpRequest(session, id), m_transfer(session), m_basePeriod(basePeriod)
{
}

std::uint32_t XcpDataListener::periodOf(const XcpListenRange& r) const
{
    const double p = r.rateExponent == 0 ? m_basePeriod : m_basePeriod * std::ldexp(1.0, int(std::min(r.rateExponent, 30u)));
    return std::uint32_t(std::clamp(p, 0.0, 86400000.0));
}

bool XcpDataListener::isSuppressed(const EcuDataRef& range) const
{
    return std::find(m_suppressed.begin(), m_suppressed.end(), range) != m_suppressed.end();
}

bool XcpDataListener::poll()
{
    if (m_transfer.state() != XcpMemoryTransfer::UploadIdle || m_ranges.empty())
        return false;
    const std::uint32_t now = XcpSession::nowMs();
    for (std::size_t looked = 0; looked < m_ranges.size(); ++looked)
    {
        if (m_cursor >= m_ranges.size())
            m_cursor = 0;
        const XcpListenRange& r = m_ranges[m_cursor++];
        const std::uint64_t key = keyOf(r.range);
        auto due = m_due.find(key);
        if (due != m_due.end() && !isDue(now, due->second))
            continue;
        if (isSuppressed(r.range))
            continue;
        m_due[key] = now + periodOf(r);
        if (m_transfer.startUpload(r.range, *this))
        {
            m_current = r.range;
            return true;
        }
    }
    return false;
}

void XcpDataListener::onResponse(XcpPacketSlot& slot)
{
    m_transfer.onUploadResponse(slot, *this);
    if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
    {
        XcpNotification n;
        n.kind = XcpNotification::ListenerData;
        n.id = m_id;
        n.range = m_current;
        n.bytes = m_transfer.takeData();
        n.time = slot.receiveTimestamp;
        m_session.postNotification(std::move(n));
        m_transfer.reset();
    }
    else if (m_transfer.state() == XcpMemoryTransfer::UploadFailed)
    {
        const EcuError code = m_transfer.failure();
        if ((code == 36 || code == 38 || code == 39) && !isSuppressed(m_current))
            m_suppressed.push_back(m_current);
        m_transfer.reset();
    }
}

void XcpDataListener::setRanges(std::vector<XcpListenRange> ranges)
{
    m_ranges = std::move(ranges);
    m_cursor = std::uint32_t(m_ranges.size());
    m_keys.clear();
    for (const XcpListenRange& r : m_ranges)
        m_keys.insert(keyOf(r.range));
    for (auto it = m_due.begin(); it != m_due.end();)
        it = m_keys.count(it->first) ? std::next(it) : m_due.erase(it);
}

void XcpDataListener::setBasePeriod(double ms)
{
    m_basePeriod = ms;
    const std::uint32_t now = XcpSession::nowMs();
    for (const XcpListenRange& r : m_ranges)
        m_due[keyOf(r.range)] = now + periodOf(r);
}

} // namespace orvocom
