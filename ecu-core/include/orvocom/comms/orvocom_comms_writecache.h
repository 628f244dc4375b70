#pragma once
// The native engine's standing write request over its write store: turns pending ranges into
// write packets as the link has room and retires each range when the ECU echoes it. A range
// that fails more than four times is dropped and reported once. GUI thread only.

#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"
#include "orvocom/orvocom_writestore.h"

namespace orvocom::comms {

class WriteCache : public OrvoCommsRequest
{
public:
    /// Failures a write survives before its range is dropped.
    static constexpr int kAttempts = 4;
    /// The code of a dropped write.
    static constexpr EcuError kDropped = 0x4000012;

    explicit WriteCache(OrvoComms& engine);

    WriteStore& store() { return m_store; }
    const WriteStore& store() const { return m_store; }

    void cancel() override {}
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override { return !m_store.pendingBlocks().empty(); }
    bool isFinished() override { return false; }

private:
    WriteStore m_store;
    std::vector<std::uint8_t> m_reply;
};

} // namespace orvocom::comms
