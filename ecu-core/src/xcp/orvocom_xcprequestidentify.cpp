#include "orvocom/xcp/orvocom_xcprequestidentify.h"

#include <algorithm>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_bytesizetext.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

namespace {

constexpr std::uint8_t kCmdGetId = 0xFA;
constexpr std::uint8_t kTypes[] = {0, 1, 2, 3, 5, 6, 7};
constexpr int kErrorLimit = 16;
constexpr int kAttemptLimit = 5;

struct GetIdTypeName
{
    const char* key;
    const char* report;
};

GetIdTypeName getIdTypeName(std::uint8_t type)
{
    switch (type)
    {
    case 0: return {"XcpStationID", "XCP Station ID: "};
    case 1: return {"FileName", "A2L Source: "};
    case 2: return {"Path", nullptr};
    case 3: return {"URL", "A2L URL: "};
    case 5: return {"EPK", "EPK Identifier: "};
    case 6: return {"ECU", "ECU Identifier: "};
    default: return {"POD", "POD Identifier: "};
    }
}

} // namespace

XcpRequestIdentify::XcpRequestIdentify(XcpSession& session, std::uint64_t id)
    : XcpRequest(session, id), m_transfer(session)
{
}

XcpRequestIdentify::~XcpRequestIdentify()
{
    // The connect it runs owns slots of its own that may still be out.
    if (m_connect)
        m_session.forgetRequest(m_connect.get());
}

std::uint8_t XcpRequestIdentify::type() const
{
    return kTypes[m_typeIndex];
}

bool XcpRequestIdentify::issue()
{
    if (m_waiting || m_uploading)
        return false;
    if (m_connect)
    {
        if (!m_connect->isFinished())
            return m_connect->issue();
        const EcuError result = m_connect->completion();
        m_session.forgetRequest(m_connect.get());
        m_connect.reset();
        if (result != 0)
        {
            complete(result);
            return false;
        }
    }
    if (m_needConnect || m_session.linkState() != XcpSession::Connected)
    {
        m_needConnect = false;
        if (m_session.linkState() != XcpSession::Disconnected)
        {
            if (XcpPacketSlot* slot = m_session.allocPacket(nullptr))
            {
                slot->command = XcpPacket{0xFE};
                slot->flags |= XcpPacketSlot::NoResponse;
            }
        }
        m_connect = std::make_unique<XcpRequestConnect>(m_session, m_id);
        m_errors = 0;
        return m_connect->issue();
    }
    return sendGetId();
}

bool XcpRequestIdentify::sendGetId()
{
    if (m_mtaClaims == 0 && !XcpLockMTA(m_mta, *this))
        return false;
    XcpPacketSlot* slot = m_session.allocPacket(this);
    if (!slot)
        return false;
    m_buffer.clear();
    slot->command = XcpPacket{kCmdGetId, type()};
    m_waiting = true;
    return true;
}

void XcpRequestIdentify::restart()
{
    XcpUnlockMTA(m_mta);
    m_typeIndex = 0;
    m_errors = 0;
    m_values.clear();
    m_needConnect = true;
}

void XcpRequestIdentify::nextType()
{
    const std::size_t zero = std::find(m_buffer.begin(), m_buffer.end(), 0) - m_buffer.begin();
    const std::string text(m_buffer.begin(), m_buffer.begin() + zero);
    if (!text.empty())
    {
        const GetIdTypeName name = getIdTypeName(type());
        m_values.emplace_back(name.key, text);
        if (name.report)
            reportInfo(name.report + text);
    }
    m_buffer.clear();
    m_errors = 0;
    if (++m_typeIndex < std::size(kTypes))
        return;
    finish();
}

void XcpRequestIdentify::finish()
{
    bool any = false;
    for (const auto& v : m_values)
        any = any || !v.second.empty();
    if (!any && !m_notSupported)
    {
        if (++m_attempts < kAttemptLimit)
        {
            restart();
            return;
        }
        report(2, "No ID information could be read from the ECU that this software can use to identify the A2L "
                  "file automatically.");
        m_notSupported = true;
    }
    XcpUnlockMTA(m_mta);
    reportInfo("Identified ECU");
    XcpIdentityValues values{{"DefinitionType", "a2l"}, {"IsXcpConnect", "1"}};
    values.insert(values.end(), m_values.begin(), m_values.end());
    if (m_notSupported)
        values.emplace_back("IsXcpIdentityNotSupported", "1");
    m_session.setIdentityValues(std::move(values));
    complete(0);
}

void XcpRequestIdentify::onResponse(XcpPacketSlot& slot)
{
    if (isFinished())
        return;
    if (m_uploading)
    {
        m_transfer.onUploadResponse(slot, *this);
        if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
        {
            m_uploading = false;
            m_buffer = m_transfer.takeData();
            m_transfer.reset();
            nextType();
        }
        else if (m_transfer.state() == XcpMemoryTransfer::UploadFailed)
        {
            m_uploading = false;
            m_transfer.reset();
        }
        return;
    }
    m_waiting = false;
    if (slot.completion != 0)
    {
        if (slot.completion == EcuErrorNotSupported)
        {
            m_notSupported = true;
            m_typeIndex = std::size(kTypes) - 1;
            m_values.clear();
            finish();
            return;
        }
        if (++m_errors > kErrorLimit)
            restart();
        return;
    }
    const XcpPacket& r = slot.response;
    if (r.size() < 8)
    {
        if (++m_errors > kErrorLimit)
            restart();
        return;
    }
    const std::uint8_t mode = r[1];
    const std::uint32_t length = xcpDword(r.data() + 4, m_session.connectionInfo().bigEndian());
    if (length > kSizeLimit)
    {
        XcpUnlockMTA(m_mta);
        reportError("Bad size reported for GET_ID:" + std::to_string(type()) + " (" +
                    orvo::ToUtf8(formatByteSize(length)) + ")");
        restart();
        return;
    }
    if (length == 0)
    {
        nextType();
        return;
    }
    if ((mode & 0x01) == 0)
    {
        if (m_transfer.continueUpload(length, *this))
            m_uploading = m_transfer.state() == XcpMemoryTransfer::UploadRunning;
        if (!m_uploading && m_transfer.state() == XcpMemoryTransfer::UploadDone)
        {
            m_buffer = m_transfer.takeData();
            m_transfer.reset();
            nextType();
        }
        return;
    }
    const std::size_t n = std::min<std::size_t>(length, r.size() - 8);
    m_buffer.assign(r.data() + 8, r.data() + 8 + n);
    nextType();
}

} // namespace orvocom
