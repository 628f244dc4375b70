#pragma once
// Fails while the system the ECU controls is running (bit 0x20 of the "STAT1" status object),
// unless the user stops it when asked; the prerequisite of calibration and log transfers.

#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class EcuCheckNotRunning : public EcuTransaction
{
public:
    static constexpr std::uint32_t kRunningBit = 0x20;
    static constexpr EcuError kRunning = 11;

    EcuCheckNotRunning();
    bool run() override;

private:
    void check();
    void onStatus(const EcuOperation& record);
};

} // namespace orvocom
