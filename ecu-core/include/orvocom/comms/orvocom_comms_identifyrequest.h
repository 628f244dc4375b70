#pragma once
// Reads the ECU's 21 identity bytes one at a time and, while no answer comes, hunts for the
// ECU's baud rate. Holds the link alone while it runs; resends without limit (the baud hunt
// cycles), so only a cancel or a disconnection ends it without an identity.

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace orvocom::comms {

class IdentifyRequest : public OrvoCommsRequest
{
public:
    static constexpr std::size_t kBytes = 21;
    using Callback = std::function<void(const std::array<std::uint8_t, kBytes>& bytes, const EcuIdentity& identity)>;
    using RateAllowed = std::function<bool(int rate)>;

    /// The order in which rates are tried.
    static const std::vector<int>& baudTable();
    /// The next rate to try after `justTried` failed: the first of the table not yet tried and
    /// allowed; when none is left, the first rate tried, and the tried set starts again.
    static int nextCandidate(int justTried, int firstTried, std::set<int>& tried, const RateAllowed& allowed);

    IdentifyRequest(OrvoComms& engine, Callback callback);

    void cancel() override;
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool wantsExclusive() override { return true; }
    /// The identity reads are the probe of the link; idle polls at one rate would stall the hunt.
    bool allowsIdlePoll() override { return false; }
    void finish(EcuError code) override;

    const EcuIdentity& identity() const { return m_identity; }

private:
    std::array<std::uint8_t, kBytes> m_bytes{};
    std::size_t m_requested = 0;
    std::size_t m_received = 0;
    int m_outstanding = 0;
    EcuIdentity m_identity;
    Callback m_callback;
    int m_currentRate = 0;
    int m_nextRate = 0;
    int m_firstRate = 0;
    bool m_nextChosen = false;
    std::set<int> m_tried;
    std::uint32_t m_startTick = 0;
    bool m_started = false;
    bool m_cancelled = false;
};

} // namespace orvocom::comms
