#pragma once
// Polls GET_STATUS while the link is idle (every 4 s, or 100 ms when asked to hurry), keeps the
// last status for other requests and reports each change to the owner. Never completes.

#include <cstdint>

#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpStatusMonitor : public XcpRequest
{
public:
    static constexpr std::uint32_t kSlowPollMs = 4000;
    static constexpr std::uint32_t kFastPollMs = 100;

    explicit XcpStatusMonitor(XcpSession& session);
    ~XcpStatusMonitor() override;

    bool issue() override;
    /// Sees every finished slot of the session; only GET_STATUS answers count.
    void onResponse(XcpPacketSlot& slot) override;

    void pollFast() { m_fast = true; }
    bool hasStatus() const { return m_saved; }
    const XcpStatus& status() const { return m_status; }
    /// Session time of the last status received.
    std::uint32_t statusTime() const { return m_statusTime; }
    std::uint32_t statusCount() const { return m_statusCount; }

private:
    XcpRequest* m_mta = nullptr;
    std::uint32_t m_lastPoll = 0;
    bool m_polled = false;
    bool m_fast = false;
    XcpStatus m_status;
    bool m_saved = false;
    std::uint32_t m_statusTime = 0;
    std::uint32_t m_statusCount = 0;
};

} // namespace orvocom
