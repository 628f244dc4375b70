#pragma once
// One job of the XCP engine, run on the session's thread: the session calls issue whenever the
// request may send and onResponse for every answer (or failure) of a slot it owns. A request never
// talks to the transport. Finished (completion not 1) requests are reported and removed.

#include <cstdint>
#include <string>

#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

class XcpSession;
struct XcpNotification;
struct XcpPacketSlot;

class XcpRequest
{
public:
    XcpRequest(XcpSession& session, std::uint64_t id);
    XcpRequest(const XcpRequest&) = delete;
    XcpRequest& operator=(const XcpRequest&) = delete;
    /// Releases every MTA claim still held.
    virtual ~XcpRequest();

    virtual void cancel();
    /// True when it queued a slot.
    virtual bool issue() = 0;
    virtual void onResponse(XcpPacketSlot& slot) = 0;
    virtual void fillCompletion(XcpNotification& notification);

    std::uint64_t id() const { return m_id; }
    EcuError completion() const { return m_completion; }
    bool isFinished() const { return m_completion != EcuErrorRunning; }
    /// 1 is refused with orvo::InternalException.
    void complete(EcuError code);

    void report(int level, const std::string& text);
    void reportInfo(const std::string& text) { report(0, text); }
    void reportDetail(const std::string& text) { report(1, text); }
    void reportError(const std::string& text) { report(3, text); }

    bool exclusive() const { return m_exclusive; }
    bool suppressIdleServices() const { return m_suppressIdle; }
    int mtaClaims() const { return m_mtaClaims; }
    /// Releases one claim; the last one frees the session's MTA.
    void unlockMTA();

protected:
    friend bool XcpLockMTA(XcpRequest*& handle, XcpRequest& request);

    XcpSession& m_session;
    std::uint64_t m_id;
    EcuError m_completion = EcuErrorRunning;
    bool m_exclusive = false;
    bool m_suppressIdle = false;
    int m_mtaClaims = 0;
};

/// Takes one MTA claim into the handle; false (handle left empty) when another request owns it.
bool XcpLockMTA(XcpRequest*& handle, XcpRequest& request);
/// Releases the claim a handle names and clears the handle; nothing for an empty handle.
void XcpUnlockMTA(XcpRequest*& handle);

/// Two hexadecimal digits, upper case.
std::string xcpHex2(unsigned value);

} // namespace orvocom
