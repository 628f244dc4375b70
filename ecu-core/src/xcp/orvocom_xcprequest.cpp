#include "orvocom/xcp/orvocom_xcprequest.h"

#include <cstdio>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvocom {

XcpRequest::XcpRequest(XcpSession& session, std::uint64_t id) : m_session(session), m_id(id) {}

XcpRequest::~XcpRequest()
{
    if (m_mtaClaims > 0 && m_session.mtaOwner() == this)
        m_session.releaseMta(this);
    m_mtaClaims = 0;
}

void XcpRequest::cancel()
{
    m_completion = EcuErrorCancelled;
}

void XcpRequest::fillCompletion(XcpNotification&) {}

void XcpRequest::complete(EcuError code)
{
    if (code == EcuErrorRunning)
        throw orvo::InternalException("Invalid XcpRequest completion code");
    m_completion = code;
}

void XcpRequest::report(int level, const std::string& text)
{
    XcpNotification n;
    n.kind = XcpNotification::Message;
    n.id = m_id;
    n.level = level;
    n.text = text;
    m_session.postNotification(std::move(n));
}

void XcpRequest::unlockMTA()
{
    if (m_mtaClaims <= 0)
        throw orvo::InternalException("MTA unlocked more times than it was locked");
    if (--m_mtaClaims == 0)
        m_session.releaseMta(this);
}

bool XcpLockMTA(XcpRequest*& handle, XcpRequest& request)
{
    if (handle)
        throw orvo::InternalException("XcpLockMTA: already locked");
    if (request.m_mtaClaims == 0 && !request.m_session.claimMta(&request))
        return false;
    ++request.m_mtaClaims;
    handle = &request;
    return true;
}

void XcpUnlockMTA(XcpRequest*& handle)
{
    if (!handle)
        return;
    XcpRequest* r = handle;
    handle = nullptr;
    r->unlockMTA();
}

std::string xcpHex2(unsigned value)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02X", value & 0xFF);
    return b;
}

} // namespace orvocom
