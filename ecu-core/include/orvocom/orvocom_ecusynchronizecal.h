#pragma once
// Per-region checksums read from the connected ECU. EcuReadChecksums keeps the checksum of every
// calibration region (after a store, so that the mirror holds what the ECU computed);
// EcuSynchronizeCal reads a checksum word per region, then the whole calibration (or, for an
// ECU left locked, only its unsecure data) and hands the outcome to the mediator's connect.

#include <cstdint>
#include <vector>

#include "orvocom/orvocom_ecucalxfer.h"

namespace orvocom {

class EcuReadChecksums : public EcuTransaction
{
public:
    struct Entry
    {
        std::uint64_t value = 0;
        /// The low four bits of the checksum's typed-value code; 0 for a region without one.
        std::uint32_t type = 0;
    };

    EcuReadChecksums();
    bool run() override;
    const std::vector<Entry>& results() const { return m_results; }

private:
    void readStep();
    void onValue(const EcuOperation& record);

    std::vector<Entry> m_results;
};

class EcuSynchronizeCal : public EcuDownloadCal
{
public:
    /// Reason 4 (like an unlock the user declined) reads only the unsecure data.
    explicit EcuSynchronizeCal(int connectReason);
    bool run() override;
    void onReadComplete(EcuError result) override;
    const std::vector<std::uint32_t>& regionWords() const { return m_regionWords; }

private:
    void checksumStep();
    void onWord(const EcuOperation& record);
    void readCalibrationNow();
    void unsecureStep();

    int m_connectReason;
    std::vector<std::uint32_t> m_regionWords;
};

} // namespace orvocom
