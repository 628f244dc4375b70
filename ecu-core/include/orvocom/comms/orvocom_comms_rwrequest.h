#pragma once
// Reads or writes one memory range, or sends one raw command, in chunks of what a frame carries,
// and hands the whole result over as one record.

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom::comms {

class RwRequest : public OrvoCommsRequest
{
public:
    static constexpr int kDefaultAttempts = 16;

    /// A negative largest chunk means no limit; the template's data are the bytes to write.
    RwRequest(OrvoComms& engine, const Command& command, int largestChunk);

    /// Negative: unlimited; 0: no resend.
    void setAttemptLimit(int attempts) { m_attemptLimit = attempts; }
    int attemptLimit() const { return m_attemptLimit; }

    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;

private:
    Command m_template;
    int m_largestChunk;
    int m_attemptLimit = kDefaultAttempts;
    SmallBuffer m_result;
    std::uint32_t m_offset = 0;
    int m_outstanding = 0;
    bool m_partial = false;
    bool m_built = false;
};

} // namespace orvocom::comms
