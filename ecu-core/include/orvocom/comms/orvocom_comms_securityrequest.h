#pragma once
// Finds out whether the ECU is locked: reads its SECSTAT channel, or reads probe addresses that
// a locked ECU refuses. Finishes with 0 (not locked) or 9 (locked).

#include <cstddef>

#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom::comms {

struct SecurityState;

class SecurityRequest : public OrvoCommsRequest
{
public:
    SecurityRequest(OrvoComms& engine, SecurityState& state);

    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;

private:
    void finishUnlocked();

    SecurityState& m_state;
    int m_step = 0;
    std::size_t m_probe = 0;
    int m_outstanding = 0;
};

} // namespace orvocom::comms
