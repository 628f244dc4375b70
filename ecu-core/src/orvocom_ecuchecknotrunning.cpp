#include "orvocom/orvocom_ecuchecknotrunning.h"

#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"

namespace orvocom {

EcuCheckNotRunning::EcuCheckNotRunning() : EcuTransaction(orvo::translate("Check Not Running Flag")) {}

bool EcuCheckNotRunning::run()
{
    if (!isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    check();
    return true;
}

void EcuCheckNotRunning::check()
{
    connectSignals();
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    if (!kiv)
    {
        complete(5);
        return;
    }
    const EcuRegister* status = kiv->getRegister(2);
    if (!status || !status->dataRef().hasAddress())
    {
        complete(0);
        return;
    }
    message(orvo::translate("Checking not running flag..."), CommsMsgInfo);
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onStatus(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    if (!issued(ecu->readStatusRange()))
    {
        message(orvo::translate("Cannot create STAT1 request."), CommsMsgError);
        complete(15);
    }
}

void EcuCheckNotRunning::onStatus(const EcuOperation& record)
{
    m_currentRequest = 0;
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    // Multi-byte fields of the native protocol are big-endian.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < record.data.size() && i < 4; ++i)
        value = (value << 8) | record.data[i];
    if ((value & kRunningBit) == 0)
    {
        message(orvo::translate("System is not running."), CommsMsgInfo);
        complete(0);
        return;
    }
    message(orvo::translate("System is running."), CommsMsgError);
    IEcuMediator* mediator = m_mediator.get();
    if (!nonInteractive() && mediator && mediator->requestEngineStop())
    {
        check();
        return;
    }
    complete(kRunning);
}

} // namespace orvocom
