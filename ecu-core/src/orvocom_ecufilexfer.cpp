#include "orvocom/orvocom_ecufilexfer.h"

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecusynchronizecal.h"

namespace orvocom {

namespace {
constexpr EcuError kNoRequest = 15;
} // namespace

EcuFileXfer::EcuFileXfer(const orvo::String& name, int kind, const char* doneText)
    : EcuTransaction(name), m_kind(kind), m_doneText(doneText)
{
}

bool EcuFileXfer::run()
{
    if (needsConnect())
    {
        runBefore(new EcuSynchronizeCal(0));
        return true;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onDone(result); }); });
    startStopwatch();
    if (!m_ecu || !issued(issue()))
    {
        complete(kNoRequest);
        return false;
    }
    return true;
}

void EcuFileXfer::onDone(EcuError result)
{
    stopStopwatch();
    m_currentRequest = 0;
    if (result == 0)
        message(withSeconds(m_doneText), CommsMsgInfo);
    complete(result);
}

EcuReadEcuFile::EcuReadEcuFile(int kind, const orvo::String& path)
    : EcuFileXfer(orvo::translate("Read ECU File"), kind, "Read file in %1 seconds."), m_path(path)
{
}

std::uint64_t EcuReadEcuFile::issue()
{
    return m_ecu->transferBlockKind11(m_kind, m_path);
}

EcuWriteEcuFile::EcuWriteEcuFile(int kind, const orvo::String& path)
    : EcuFileXfer(orvo::translate("Write ECU File"), kind, "Wrote file in %1 seconds."), m_path(path)
{
}

std::uint64_t EcuWriteEcuFile::issue()
{
    return m_ecu->transferBlockKind10(m_kind, m_path);
}

EcuEraseEcuFile::EcuEraseEcuFile(int kind)
    : EcuFileXfer(orvo::translate("Erase ECU File"), kind, "Erased file in %1 seconds.")
{
}

std::uint64_t EcuEraseEcuFile::issue()
{
    return m_ecu->transferBlockKind12(m_kind);
}

} // namespace orvocom
