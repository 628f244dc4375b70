#include "orvocom/orvocom_ecuzivazirecoverecu.h"

#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_iecumediator.h"

namespace orvocom {

EcuZivaziRecoverECU::EcuZivaziRecoverECU(const orvo::String& firmwarePath, const EcuIdentity& identity)
    : EcuTransaction(orvo::translate("Recover ECU")), m_firmwarePath(firmwarePath), m_recoveryIdentity(identity)
{
}

bool EcuZivaziRecoverECU::run()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { onRecoveryEnd(result); });
    startStopwatch();
    message(orvo::translate("Recovering ECU..."), CommsMsgInfo);
    IEcuMediator* mediator = m_mediator.get();
    const std::uint64_t id =
        m_ecu && mediator
            ? m_ecu->connectForRecovery(m_firmwarePath, mediator, mediator->getCommsFactory(), m_recoveryIdentity)
            : 0;
    if (!issued(id))
    {
        complete(kNoRequest);
        return false;
    }
    return true;
}

void EcuZivaziRecoverECU::onRecoveryEnd(EcuError result)
{
    // The engine made for the recovery goes with it.
    if (Ecu* ecu = m_ecu.get())
        ecu->disconnect();
    complete(result);
}

} // namespace orvocom
