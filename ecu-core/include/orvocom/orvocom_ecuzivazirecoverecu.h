#pragma once
// Recovers an ECU that no longer answers: needs no connection, has the ECU object create the
// engine for the current port and run the external flash library in recovery mode, and asks
// that engine to stop once the request ends, whatever its result.

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecutransaction.h"

namespace orvocom {

class EcuZivaziRecoverECU : public EcuTransaction
{
public:
    static constexpr EcuError kNoRequest = 15;

    EcuZivaziRecoverECU(const orvo::String& firmwarePath, const EcuIdentity& identity);

    bool run() override;

private:
    void onRecoveryEnd(EcuError result);

    orvo::String m_firmwarePath;
    EcuIdentity m_recoveryIdentity;
};

} // namespace orvocom
