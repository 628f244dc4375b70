#include "orvocom/xcp/orvocom_xcprequestcalibration.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpRequestCalibrationBase::XcpRequestCalibrationBase(XcpSession& session, std::uint64_t id,
                                                     std::shared_ptr<CalibrationTransfer> transfer,
                                                     CalibrationTransfer::Completion completion, std::uint32_t chunk)
    : XcpRequest(session, id), m_transfer(std::move(transfer)), m_completion(std::move(completion)),
      m_memory(session), m_chunk(chunk)
{
}

void XcpRequestCalibrationBase::fillCompletion(XcpNotification& notification)
{
    notification.completion = CalibrationTransfer::BoundCompletion(m_transfer, std::move(m_completion));
}

bool XcpRequestCalibrationBase::nextChunk(EcuDataRef& chunk)
{
    const auto& regions = m_transfer->regions();
    while (m_region < regions.size())
    {
        const CalibrationTransfer::Region& r = regions[m_region];
        if (m_offset > r.length)
            throw orvo::InternalException("Invalid transfer state");
        if (m_offset == r.length)
        {
            ++m_region;
            m_offset = 0;
            continue;
        }
        m_chunkLength = std::min(m_chunk, r.length - m_offset);
        chunk = EcuDataRef{r.address + m_offset, m_chunkLength, r.extension};
        return true;
    }
    return false;
}

void XcpRequestCalibrationBase::chunkDone()
{
    m_transfer->addDone(m_chunkLength);
    m_offset += m_chunkLength;
    m_memory.reset();
    m_running = false;
    m_session.postProgress(m_id, m_transfer->ratio());
}

XcpRequestReadCal::XcpRequestReadCal(XcpSession& session, std::uint64_t id,
                                     std::shared_ptr<CalibrationTransfer> transfer,
                                     CalibrationTransfer::Completion completion)
    : XcpRequestCalibrationBase(session, id, std::move(transfer), std::move(completion), 255)
{
}

bool XcpRequestReadCal::issue()
{
    if (m_running || m_memory.outstanding() != 0)
        return false;
    EcuDataRef chunk;
    if (!nextChunk(chunk))
    {
        complete(0);
        return false;
    }
    if (!m_memory.startUpload(chunk, *this))
        return false;
    m_running = true;
    return true;
}

void XcpRequestReadCal::onResponse(XcpPacketSlot& slot)
{
    m_memory.onUploadResponse(slot, *this);
    if (m_memory.state() == XcpMemoryTransfer::UploadDone)
    {
        const std::vector<std::uint8_t> bytes = m_memory.takeData();
        const std::uint64_t at = m_transfer->regions()[m_region].offset + m_offset;
        std::copy(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), m_chunkLength),
                  m_transfer->data().begin() + std::ptrdiff_t(at));
        chunkDone();
    }
    else if (m_memory.state() == XcpMemoryTransfer::UploadFailed)
    {
        // The same chunk again at the next issue.
        m_memory.reset();
        m_running = false;
    }
}

XcpRequestWriteCal::XcpRequestWriteCal(XcpSession& session, std::uint64_t id,
                                       std::shared_ptr<CalibrationTransfer> transfer)
    : XcpRequestCalibrationBase(session, id, std::move(transfer), {}, 256)
{
}

bool XcpRequestWriteCal::issue()
{
    if (m_running || m_memory.outstanding() != 0)
        return false;
    EcuDataRef chunk;
    if (!nextChunk(chunk))
    {
        complete(0);
        return false;
    }
    const std::uint64_t at = m_transfer->regions()[m_region].offset + m_offset;
    const auto first = m_transfer->data().begin() + std::ptrdiff_t(at);
    if (!m_memory.XcpDownload(chunk, std::vector<std::uint8_t>(first, first + m_chunkLength), *this))
        return false;
    m_running = true;
    return true;
}

void XcpRequestWriteCal::onResponse(XcpPacketSlot& slot)
{
    m_memory.onDownloadResponse(slot, *this);
    const int state = m_memory.state();
    if (state == XcpMemoryTransfer::DownloadDone)
        chunkDone();
    else if (state == XcpMemoryTransfer::DownloadFailedTransient)
    {
        m_memory.reset();
        m_running = false;
    }
    else if (state == XcpMemoryTransfer::DownloadFailed)
        complete(m_memory.failure());
}

} // namespace orvocom
