#pragma once
// SET_REQUEST STORE_CAL_REQ, then waits until GET_STATUS shows the request cleared.

#include <cstdint>

#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestStoreCal : public XcpRequest
{
public:
    XcpRequestStoreCal(XcpSession& session, std::uint64_t id, int resends = 3);
    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;

private:
    int m_resends;
    bool m_sent = false;
    bool m_waiting = false;
    bool m_acknowledged = false;
    std::uint32_t m_time = 0;
    std::uint32_t m_seenStatus = 0;
};

} // namespace orvocom
