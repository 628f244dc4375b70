#pragma once
// CONNECT, SYNCH, CONNECT again and GET_COMM_MODE_INFO (when offered); keeps trying until it
// succeeds or is cancelled.

#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestConnect : public XcpRequest
{
public:
    enum State
    {
        Connect = 0,
        Synch = 1,
        ConnectAgain = 2,
        CommModeInfo = 3,
        Done = 4,
    };

    using XcpRequest::XcpRequest;

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
    int state() const { return m_state; }

private:
    int m_state = Connect;
    bool m_waiting = false;
};

} // namespace orvocom
