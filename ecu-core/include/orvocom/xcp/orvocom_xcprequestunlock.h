#pragma once
// Opens a protected resource with GET_SEED and UNLOCK; the key comes from the session's
// seed-and-key handlers. Queued by the session ahead of every other request.

#include <cstdint>
#include <vector>

#include "orvocom/xcp/orvocom_xcprequest.h"

namespace orvocom {

class XcpRequestUnlock : public XcpRequest
{
public:
    enum State
    {
        Idle = 0,
        ReadingSeed = 1,
        SendingKey = 2,
        Done = 3,
        Failed = 4,
    };

    XcpRequestUnlock(XcpSession& session, std::uint8_t resource);

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
    int state() const { return m_state; }

private:
    void computeKey();
    void sendKeyPart();
    XcpPacketSlot& newSlot();

    int m_state = Idle;
    std::uint8_t m_resource;
    std::vector<std::uint8_t> m_seed;
    std::uint32_t m_seedReceived = 0;
    bool m_seedSized = false;
    std::vector<std::uint8_t> m_key;
    std::uint32_t m_keySent = 0;
};

} // namespace orvocom
