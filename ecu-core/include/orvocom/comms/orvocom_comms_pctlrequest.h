#pragma once
// The programming-control handshake that makes the ECU store its calibration in non-volatile
// memory: check that PCTL is clear, write PCTL, wait until it clears again, then check that
// PACK holds the value written.

#include <cstdint>

#include "orvocom/comms/orvocom_comms_channelconverter.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom {
class Kiv;
}

namespace orvocom::comms {

class PctlRequest : public OrvoCommsRequest
{
public:
    static constexpr std::uint8_t kValue = 0x80;

    PctlRequest(OrvoComms& engine, Kiv* kiv);

    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override { return !m_finished && m_ready; }
    bool blocksQueue() override { return true; }

private:
    void advance();
    std::uint32_t elapsedMs() const;

    ChannelValueConverter m_pctl;
    ChannelValueConverter m_pack;
    bool m_hasStatProgEe = false;
    int m_step = 0;
    bool m_ready = true;
    std::uint32_t m_startTick = 0;
    double m_timeoutSeconds = 30.0;
};

} // namespace orvocom::comms
