#include "orvocom/xcp/orvocom_xcpmemorytransfer.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcpcommandtables.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

namespace {

constexpr std::uint8_t kCmdSetMta = 0xF6;
constexpr std::uint8_t kCmdUpload = 0xF5;
constexpr std::uint8_t kCmdShortUpload = 0xF4;
constexpr std::uint8_t kCmdDownload = 0xF0;
constexpr std::uint8_t kCmdShortDownload = 0xED;

unsigned transferMaxCto(const XcpSession& session)
{
    // Before a CONNECT answer the smallest packet the standard allows.
    return std::max<unsigned>(session.connectionInfo().maxCto, 8);
}

bool isTransient(std::uint8_t xcpError)
{
    return xcpError == 0x00 || xcpError == 0x10 || xcpError == 0x11 || xcpError == 0x12 || xcpError == 0x29;
}

} // namespace

XcpMemoryTransfer::~XcpMemoryTransfer()
{
    // The request's destructor releases its claims; the handle only names it.
    m_mta = nullptr;
}

void XcpMemoryTransfer::limits()
{
    if (m_ag != 0)
        return;
    const XcpConnectionInfo& c = m_session.connectionInfo();
    m_ag = std::uint8_t(c.ag());
    m_uploadLimit = std::uint8_t(std::max<unsigned>(transferMaxCto(m_session) / m_ag, 2) - 1);
}

void XcpMemoryTransfer::reset()
{
    if (m_outstanding != 0)
        throw orvo::InternalException("Upload in progress");
    m_offset = 0;
    m_state = 0;
    m_short = false;
    m_transient = false;
    m_hard = false;
    m_failure = 0;
}

void XcpMemoryTransfer::release()
{
    XcpUnlockMTA(m_mta);
}

bool XcpMemoryTransfer::startUpload(const EcuDataRef& range, XcpRequest& request)
{
    if (!XcpLockMTA(m_mta, request))
        return false;
    reset();
    limits();
    m_range = m_session.translate(range);
    const bool big = m_session.connectionInfo().bigEndian();
    m_data.assign(m_range.size, 0);
    if (m_range.size == 0)
    {
        release();
        m_state = UploadDone;
        return true;
    }
    XcpPacketSlot* slot = m_session.allocPacket(&request);
    if (!slot)
    {
        release();
        return false;
    }
    const std::uint32_t ag = m_ag;
    if (std::uint32_t(m_uploadLimit) * ag >= m_range.size)
    {
        const std::uint32_t span = std::max(m_range.size, ag);
        XcpPacketBuilder(slot->command, 8, big)
            .byte(kCmdShortUpload)
            .byte(int((span + ag - 1) / ag))
            .byte(0)
            .byte(m_range.addressExtension & 0xFF)
            .dword(m_range.address);
        slot->userWord = 0;
        ++m_outstanding;
        m_state = UploadRunning;
        m_short = true;
        m_offset = span;
        return true;
    }
    buildSetMtaCommand(std::uint8_t(m_range.addressExtension & 0xFF), m_range.address, m_session.connectionInfo(),
                       slot->command);
    ++m_outstanding;
    m_state = UploadRunning;
    m_offset = 0;
    queueUploads(request);
    return true;
}

bool XcpMemoryTransfer::continueUpload(std::uint32_t length, XcpRequest& request)
{
    if (!XcpLockMTA(m_mta, request))
        return false;
    reset();
    limits();
    m_range = EcuDataRef{0, length, 0};
    m_data.assign(length, 0);
    m_state = UploadRunning;
    queueUploads(request);
    if (m_outstanding == 0)
    {
        release();
        m_state = length == 0 ? UploadDone : UploadIdle;
        return length == 0;
    }
    return true;
}

void XcpMemoryTransfer::queueUploads(XcpRequest& request)
{
    const std::uint32_t ag = m_ag;
    const std::uint32_t perAnswer = std::uint32_t(m_uploadLimit) * ag;
    while (m_offset < m_range.size && m_session.freeSlotCount() > 0)
    {
        std::uint32_t chunk = m_session.isSlaveBlockUsable() ? ag * 255 : perAnswer;
        chunk = std::max(std::min(chunk, m_range.size - m_offset), ag);
        const std::uint32_t elements = (chunk + ag - 1) / ag;
        XcpPacketSlot* slot = m_session.allocPacket(&request);
        slot->command = XcpPacket{kCmdUpload, std::uint8_t(elements)};
        slot->userWord = m_offset;
        const std::uint32_t answers = chunk <= perAnswer ? 1 : (chunk + perAnswer - 1) / perAnswer;
        slot->expectedResponses = slot->remainingResponses = std::uint16_t(answers);
        m_offset += chunk;
        ++m_outstanding;
    }
}

void XcpMemoryTransfer::onUploadResponse(XcpPacketSlot& slot, XcpRequest& request)
{
    bool finished = true;
    if (slot.completion != 0)
    {
        if (m_state == UploadRunning)
            m_failure = slot.completion;
        m_state = UploadErrorSeen;
        // What follows a failed command would land at the wrong place.
        m_outstanding = std::uint16_t(m_outstanding - std::min<std::size_t>(m_outstanding, m_session.dropQueued(&request)));
    }
    else
    {
        finished = slot.remainingResponses == 0;
        const std::uint8_t cmd = slot.command.empty() ? 0 : slot.command[0];
        if (cmd == kCmdShortUpload || cmd == kCmdUpload)
        {
            if (slot.response.size() < m_ag)
                throw orvo::InternalException("Read overrun");
            if (slot.userWord >= m_data.size())
                throw orvo::InternalException("Write overrun");
            const std::size_t n = std::min<std::size_t>(slot.response.size() - m_ag, m_data.size() - slot.userWord);
            std::copy_n(slot.response.data() + m_ag, n, m_data.begin() + slot.userWord);
            slot.userWord += std::uint32_t(n);
        }
        if (finished && (cmd == kCmdSetMta || cmd == kCmdUpload) && m_state == UploadRunning)
            queueUploads(request);
    }
    if (!finished)
        return;
    if (m_outstanding > 0)
        --m_outstanding;
    if (m_outstanding == 0)
    {
        release();
        m_state = m_state == UploadErrorSeen ? UploadFailed : UploadDone;
    }
}

bool XcpMemoryTransfer::XcpDownload(const EcuDataRef& range, std::vector<std::uint8_t> bytes, XcpRequest& request)
{
    if (!XcpLockMTA(m_mta, request))
        return false;
    reset();
    if (bytes.size() != range.size)
    {
        release();
        throw orvo::InternalException("XcpDownload: ref size vis buffer size mismatch");
    }
    limits();
    m_range = m_session.translate(range);
    m_data = std::move(bytes);
    if (m_range.size == 0)
    {
        release();
        m_state = DownloadDone;
        return true;
    }
    XcpPacketSlot* slot = m_session.allocPacket(&request);
    if (!slot)
    {
        release();
        return false;
    }
    const bool big = m_session.connectionInfo().bigEndian();
    const std::uint32_t ag = m_ag;
    const unsigned cto = transferMaxCto(m_session);
    const std::uint32_t shortLimit = cto < 9 ? 0 : (cto - 8) / ag;
    if (shortLimit * ag >= m_range.size)
    {
        const std::uint32_t span = std::max(m_range.size, ag);
        XcpPacketBuilder b(slot->command, 8 + span, big);
        b.byte(kCmdShortDownload)
            .byte(int((span + ag - 1) / ag))
            .byte(0)
            .byte(m_range.addressExtension & 0xFF)
            .dword(m_range.address)
            .bytes(m_data.data(), m_data.size());
        slot->userWord = 0;
        ++m_outstanding;
        m_state = DownloadRunning;
        m_short = true;
        m_offset = span;
        return true;
    }
    buildSetMtaCommand(std::uint8_t(m_range.addressExtension & 0xFF), m_range.address, m_session.connectionInfo(),
                       slot->command);
    ++m_outstanding;
    m_state = DownloadRunning;
    m_offset = 0;
    queueDownloads(request);
    return true;
}

bool XcpMemoryTransfer::continueDownload(std::vector<std::uint8_t> bytes, XcpRequest& request)
{
    if (!XcpLockMTA(m_mta, request))
        return false;
    reset();
    limits();
    m_range = EcuDataRef{0, std::uint32_t(bytes.size()), 0};
    m_data = std::move(bytes);
    m_state = DownloadRunning;
    m_offset = 0;
    queueDownloads(request);
    if (m_outstanding == 0)
    {
        release();
        m_state = m_range.size == 0 ? DownloadDone : DownloadIdle;
        return m_range.size == 0;
    }
    return true;
}

void XcpMemoryTransfer::queueDownloads(XcpRequest& request)
{
    const std::uint32_t ag = m_ag;
    const unsigned cto = transferMaxCto(m_session);
    const std::uint32_t full = std::max<std::uint32_t>(ag * ((cto - 2) / ag), ag);
    const bool big = m_session.connectionInfo().bigEndian();
    while (m_offset < m_range.size && m_session.freeSlotCount() > 0)
    {
        const std::uint32_t chunk = std::max(std::min(full, m_range.size - m_offset), ag);
        const std::uint32_t pad = ag == 4 ? 2 : 0;
        const std::uint32_t take = std::min(chunk, m_range.size - m_offset);
        XcpPacketSlot* slot = m_session.allocPacket(&request);
        XcpPacketBuilder b(slot->command, 2 + pad + chunk, big);
        b.byte(kCmdDownload).byte(int((chunk + ag - 1) / ag)).zeros(pad).bytes(m_data.data() + m_offset, take);
        slot->userWord = m_offset;
        m_offset += chunk;
        ++m_outstanding;
    }
}

void XcpMemoryTransfer::onDownloadResponse(XcpPacketSlot& slot, XcpRequest& request)
{
    if (m_outstanding > 0)
        --m_outstanding;
    if (slot.completion != 0)
    {
        if (!m_hard && !m_transient)
            m_failure = slot.completion;
        if (slot.completion == EcuErrorSecured)
            m_session.queueUnlock(0x01);
        if (isTransient(slot.errorByte))
        {
            m_transient = true;
            if (m_state != DownloadHard)
                m_state = DownloadTransient;
        }
        else
        {
            m_hard = true;
            m_state = DownloadHard;
        }
        // The ECU's MTA did not move: the DOWNLOADs still queued would write their bytes at the
        // wrong addresses.
        m_outstanding = std::uint16_t(m_outstanding - std::min<std::size_t>(m_outstanding, m_session.dropQueued(&request)));
    }
    else if (m_state == DownloadRunning && !m_short)
        queueDownloads(request);
    if (m_outstanding == 0)
    {
        release();
        m_state = m_hard ? DownloadFailed : m_transient ? DownloadFailedTransient : DownloadDone;
    }
}

} // namespace orvocom
