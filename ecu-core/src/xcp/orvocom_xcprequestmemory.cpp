#include "orvocom/xcp/orvocom_xcprequestmemory.h"

#include <memory>

#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

namespace {

void postMemoryResult(XcpSession& session, std::uint64_t id, std::uint16_t access, const EcuDataRef& range,
                std::vector<std::uint8_t> bytes)
{
    auto result = std::make_shared<XcpMemoryResult>();
    result->access = access;
    result->range = range;
    result->bytes = std::move(bytes);
    XcpNotification n;
    n.kind = XcpNotification::MemoryResult;
    n.id = id;
    n.memory = std::move(result);
    session.postNotification(std::move(n));
}

} // namespace

XcpRequestRead::XcpRequestRead(XcpSession& session, std::uint64_t id, const EcuDataRef& range, int retries,
                               std::uint16_t second)
    : XcpRequest(session, id), m_range(range), m_retries(retries), m_second(second), m_transfer(session)
{
}

bool XcpRequestRead::issue()
{
    if (m_transfer.state() != XcpMemoryTransfer::UploadIdle)
        return false;
    if (!m_transfer.startUpload(m_range, *this))
        return false;
    if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
    {
        postMemoryResult(m_session, m_id, 2, m_range, m_transfer.takeData());
        complete(0);
    }
    return true;
}

void XcpRequestRead::onResponse(XcpPacketSlot& slot)
{
    m_transfer.onUploadResponse(slot, *this);
    if (isFinished())
        return;
    if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
    {
        postMemoryResult(m_session, m_id, 2, m_range, m_transfer.takeData());
        complete(0);
    }
    else if (m_transfer.state() == XcpMemoryTransfer::UploadFailed)
    {
        if (m_retries <= 0)
            complete(m_transfer.failure());
        else
        {
            --m_retries;
            m_transfer.reset();
        }
    }
}

XcpRequestWrite::XcpRequestWrite(XcpSession& session, std::uint64_t id, const EcuDataRef& range,
                                 std::vector<std::uint8_t> bytes, int retries, std::uint16_t second)
    : XcpRequest(session, id), m_range(range), m_bytes(std::move(bytes)), m_retries(retries), m_second(second),
      m_transfer(session)
{
}

bool XcpRequestWrite::issue()
{
    if (m_transfer.state() != XcpMemoryTransfer::DownloadIdle)
        return false;
    if (!m_transfer.XcpDownload(m_range, m_bytes, *this))
        return false;
    if (m_transfer.state() == XcpMemoryTransfer::DownloadDone)
    {
        postMemoryResult(m_session, m_id, 3, m_range, {});
        complete(0);
    }
    return true;
}

void XcpRequestWrite::onResponse(XcpPacketSlot& slot)
{
    m_transfer.onDownloadResponse(slot, *this);
    if (isFinished())
        return;
    const int state = m_transfer.state();
    if (state == XcpMemoryTransfer::DownloadDone)
    {
        postMemoryResult(m_session, m_id, 3, m_range, {});
        complete(0);
    }
    else if (state == XcpMemoryTransfer::DownloadFailed ||
             (state == XcpMemoryTransfer::DownloadFailedTransient && m_retries <= 0))
        complete(m_transfer.failure());
    else if (state == XcpMemoryTransfer::DownloadFailedTransient)
    {
        --m_retries;
        m_transfer.reset();
    }
}

} // namespace orvocom
