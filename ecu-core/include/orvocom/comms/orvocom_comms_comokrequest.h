#pragma once
// The link keep-alive: while the link is to be confirmed it keeps reading the definition's COMOK
// channel until the ECU answers 0. Packets that need an established link wait meanwhile. One per
// engine, configured from each definition; its packets are built on the engine thread.

#include <atomic>
#include <mutex>

#include "orvocom/comms/orvocom_comms_channelconverter.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom {
class Kiv;
}

namespace orvocom::comms {

class ComokRequest : public OrvoCommsRequest
{
public:
    static constexpr int kMaxOutstanding = 3;

    ComokRequest(OrvoComms& engine, std::mutex& channelLock);

    /// GUI thread: reads the channel "COMOK"; without one the link counts as established.
    void configure(Kiv* kiv);
    void reset();
    /// Starts confirming the link again (when the definition has the channel).
    void recheckLink();
    bool hasLink() const { return m_linkEstablished.load() != 0; }
    bool enabled() const { return m_enabled.load(); }
    int lastValue() const { return m_lastValue.load(); }

    void cancel() override {}
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool isFinished() override { return false; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    bool hasStreamWork() override;
    int classCode() override { return 2; }

private:
    std::mutex& m_channelLock;
    std::atomic<int> m_linkEstablished{1};
    std::atomic<bool> m_enabled{false};
    bool m_hasCommand = false;
    Command m_command;
    ChannelValueConverter m_converter;
    std::atomic<int> m_lastValue{0};
    std::atomic<int> m_outstanding{0};
};

} // namespace orvocom::comms
