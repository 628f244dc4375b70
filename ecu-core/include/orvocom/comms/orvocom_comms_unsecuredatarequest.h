#pragma once
// Reads the memory an ECU lets be read without unlocking it (its unsecure pages and the log
// rate option) into a calibration, in merged address order.

#include <atomic>
#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvocom_ecudataref.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"

namespace orvocom {
class ICalibration;
class Kiv;
} // namespace orvocom

namespace orvocom::comms {

class DownloadUnsecureDataRequest : public OrvoCommsRequest
{
public:
    DownloadUnsecureDataRequest(OrvoComms& engine, ICalibration* target);

    /// Sorted by start; a range reaching the next one's start absorbs it.
    static std::vector<EcuDataRef> merged(std::vector<EcuDataRef> ranges);

    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override { return !m_finished && (!m_ranges.empty() || m_total == 0); }
    int classCode() override { return 0; }

    const std::vector<EcuDataRef>& ranges() const { return m_ranges; }

private:
    orvo::GuardedPtr<ICalibration> m_target;
    std::vector<EcuDataRef> m_ranges;
    std::uint64_t m_done = 0;
    std::uint64_t m_total = 0;
};

struct RateSwitch
{
    /// The rate-switch channel and what is written to it.
    EcuDataRef code;
    std::vector<std::uint8_t> bytes;
    int rateA = 0;
    int rateB = 0;
};

/// Moves ECU and PC to another rate: the switch command is written, the port follows at once
/// (rate A, then B on alternate attempts) and the ECU must answer at the new rate; after four
/// failed rounds the port goes back to the connect rate and the request fails with 17.
class TransferRateSwitchRequest : public OrvoCommsRequest
{
public:
    TransferRateSwitchRequest(OrvoComms& engine, const RateSwitch& parameters);

    /// Builds nothing: marks the request as holding the link, so its packets follow.
    bool buildPacket(Operation&) override
    {
        m_started = true;
        return false;
    }
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override { return !m_finished && !m_hold.load() && !m_started.load(); }
    bool wantsExclusive() override { return true; }
    bool blocksQueue() override { return true; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    bool hasStreamWork() override { return !m_finished && !m_done.load() && m_started.load(); }
    int classCode() override { return 0; }

private:
    RateSwitch m_parameters;
    int m_step = 0;
    int m_attempt = 0;
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_success{false};
    std::atomic<bool> m_failure{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_started{false};
};

} // namespace orvocom::comms
