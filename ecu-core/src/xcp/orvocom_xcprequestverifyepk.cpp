#include "orvocom/xcp/orvocom_xcprequestverifyepk.h"

#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpRequestVerifyEPK::XcpRequestVerifyEPK(XcpSession& session, std::uint64_t id, std::uint32_t address,
                                         std::string expected)
    : XcpRequest(session, id), m_transfer(session), m_address(address), m_expected(std::move(expected))
{
}

bool XcpRequestVerifyEPK::issue()
{
    if (m_transfer.state() != XcpMemoryTransfer::UploadIdle)
        return false;
    if (!m_transfer.startUpload(EcuDataRef{m_address, std::uint32_t(m_expected.size()), 0}, *this))
        return false;
    reportInfo("Verifying EPK...");
    if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
    {
        reportInfo("EPK verified \"" + m_expected + "\"");
        complete(0);
    }
    return true;
}

void XcpRequestVerifyEPK::onResponse(XcpPacketSlot& slot)
{
    m_transfer.onUploadResponse(slot, *this);
    if (isFinished())
        return;
    if (m_transfer.state() == XcpMemoryTransfer::UploadDone)
    {
        const std::vector<std::uint8_t> bytes = m_transfer.takeData();
        const std::string read(bytes.begin(), bytes.end());
        if (read == m_expected)
        {
            reportInfo("EPK verified \"" + m_expected + "\"");
            complete(0);
            return;
        }
        reportError("EPK verification failed.  Expected \"" + m_expected + "\", got \"" + read + "\"");
        complete(kMismatch);
        XcpIdentityValues values = m_session.identityValues();
        bool replaced = false;
        for (auto& v : values)
            if (v.first == "EPK")
            {
                v.second = read;
                replaced = true;
            }
        if (!replaced)
            values.emplace_back("EPK", read);
        m_session.setIdentityValues(std::move(values));
    }
    else if (m_transfer.state() == XcpMemoryTransfer::UploadFailed)
    {
        if (m_retries > 0)
        {
            --m_retries;
            m_transfer.reset();
        }
        else
            complete(m_transfer.failure());
    }
}

} // namespace orvocom
