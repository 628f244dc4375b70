#include "orvocom/orvocom_ecuprogrampgm.h"

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_firmwarefileinfo.h"

namespace orvocom {

EcuProgramPGM::EcuProgramPGM(const orvo::String& firmwarePath)
    : EcuTransaction(orvo::translate("Program ECU Firmware")), m_firmwarePath(firmwarePath)
{
}

bool EcuProgramPGM::run()
{
    connectSignals();
    EcuIdentity identity;
    try
    {
        FirmwareFileInfo info;
        firmwareFileInfo(m_firmwarePath, info);
        identity = info.identity;
    }
    catch (const orvo::Exception& e)
    {
        message(orvo::translate("Failed to ready ECU identity from firmware file: ") + e.message(), CommsMsgError);
        complete(kFileAccess);
        return false;
    }
    m_requestCallbacks.finished().connect([this](EcuError result, int) { complete(result); });
    startStopwatch();
    message(orvo::translate("Programming ECU..."), CommsMsgInfo);
    if (!m_ecu || !issued(m_ecu->transferBlock(m_firmwarePath, identity)))
    {
        complete(kNoRequest);
        return false;
    }
    return true;
}

} // namespace orvocom
