#include "orvocom/orvocom_eculogxfer.h"

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_unsecuredatarequest.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuchecknotrunning.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecusynchronizecal.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logsamplespool.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom {

namespace {
constexpr EcuError kRefused = 8;
constexpr EcuError kNoRequest = 15;
constexpr EcuError kNoHistoryLog = 16;
constexpr EcuError kHistoryTooLarge = 25;
constexpr int kEraseFileKind = 11;
constexpr std::uint8_t kEditCodeOption = 63;
constexpr int kEditCodeMode = 2;

const orvo::String& editEnableName()
{
    static const orvo::String name(L"EHL Edit Enable");
    return name;
}

bool hasHistoryLog(const Ecu& ecu)
{
    const Kiv* kiv = ecu.getKiv();
    return kiv && kiv->findMetaEntry(orvo::String(L"HAS_EHL"));
}

orvo::String withNumber(const char* text, int number)
{
    return orvo::String(orvo::translate(text)).arg(number).str();
}
} // namespace

// --- log download ---

EcuDownloadLog::EcuDownloadLog(const orvo::String& path) : EcuTransaction(orvo::translate("Read Log")), m_path(path) {}

void EcuDownloadLog::setPreparePath(PreparePath prepare, orvo::GuardedObject* owner)
{
    m_preparePath = std::move(prepare);
    m_prepareOwner = owner;
}

bool EcuDownloadLog::hasNewLogFile() const
{
    return m_downloadStarted && orvo::PathExists(m_path) &&
           orvo::GetFileModificationTime(m_path) != m_previousFileTime && orvo::GetFileSize(m_path) != 0;
}

bool EcuDownloadLog::run()
{
    m_downloadStarted = false;
    m_previousFileTime = 0;
    Ecu* ecu = m_ecu.get();
    if (!ecu || !isOnline())
    {
        runBefore(new EcuConnect(1));
        return true;
    }
    if (!m_synchronised && (!ecu->boundCalibration() || !ecu->connectionReady()))
    {
        m_synchronised = true;
        runBefore(new EcuSynchronizeCal(1));
        return true;
    }
    Kiv* kiv = ecu->getKiv();
    if (!m_notRunningChecked)
    {
        m_notRunningChecked = true;
        if (!kiv || !kiv->findMetaEntry(orvo::String(L"NO_LOG_DOWNLOAD_NRF_CHECK")))
        {
            runBefore(new EcuCheckNotRunning());
            return true;
        }
    }
    if (!ecu->isSecured())
        if (IEcuMediator* mediator = m_mediator.get(); mediator && !mediator->validateLogList())
        {
            message(orvo::translate("Internal logging setup is not valid."), CommsMsgError);
            complete(kRefused);
            return false;
        }
    bool switchAsked = false;
    const int port = ecu->getPortKind();
    if ((port == 0 || port == 3 || port == 4) && m_ratePolicy && kiv)
        if (const Parameter* channel = kiv->findParameter(orvo::String(L"TeskBaudEx")))
        {
            RateRecord record{channel, ecu->comms().connectBaudRate(), ecu->lastBaudRate()};
            switchAsked = m_ratePolicy(record);
            m_rateChannel = channel;
            m_newRate = record.rate;
        }
    if (m_cancelled)
    {
        complete(kRefused);
        return false;
    }
    if (switchAsked)
        switchRate();
    else
        startDownload();
    return m_status == EcuErrorRunning;
}

bool EcuDownloadLog::issueRateSwitch(int rate)
{
    Ecu* ecu = m_ecu.get();
    if (!ecu || !m_rateChannel)
        return false;
    comms::RateSwitch parameters;
    parameters.code = m_rateChannel->getComCode(Axes::empty());
    const Var raw = m_rateChannel->realToRaw(Var::fromDouble(double(rate)), Axes::empty());
    const EcuRaw bytes = m_rateChannel->makeRaw(raw.payload, raw.type);
    parameters.bytes.resize(bytes.length());
    bytes.copyTo(parameters.bytes.data());
    parameters.rateA = parameters.rateB = rate;
    return issued(ecu->switchTransferRate(parameters));
}

void EcuDownloadLog::switchRate()
{
    connectSignals();
    m_previousRate = m_ecu ? m_ecu->lastBaudRate() : 0;
    message(withNumber("Switching transfer rate to %1...", m_newRate), CommsMsgInfo);
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onRateSwitched(result); }); });
    if (!issueRateSwitch(m_newRate))
        complete(kNoRequest);
}

void EcuDownloadLog::onRateSwitched(EcuError result)
{
    if (result != 0)
    {
        message(orvo::translate("Failed to switch transfer rate."), CommsMsgWarning);
        complete(result);
        return;
    }
    m_rateSwitched = true;
    message(withNumber("Transfer rate switched to %1.", m_newRate), CommsMsgInfo);
    startDownload();
}

void EcuDownloadLog::startDownload()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onDownloaded(result); }); });
    if (m_preparePath)
    {
        if (!m_prepareOwner)
        {
            complete(EcuErrorCancelled);
            return;
        }
        m_preparePath(m_path);
    }
    m_previousFileTime = orvo::PathExists(m_path) ? orvo::GetFileModificationTime(m_path) : 0;
    m_downloadStarted = true;
    startStopwatch();
    Ecu* ecu = m_ecu.get();
    const bool option = m_completionPolicy ? false : m_downloadOption;
    if (!ecu || !issued(ecu->transferBlockKind1(m_path, option)))
        complete(kNoRequest);
}

void EcuDownloadLog::onDownloaded(EcuError result)
{
    stopStopwatch();
    if (result != 0)
    {
        complete(result);
        return;
    }
    const orvo::String seconds = m_durationText.empty() ? elapsedSecondsText() : m_durationText;
    message(orvo::String(orvo::translate("Read log in %1 seconds.")).arg(seconds).str(), CommsMsgInfo);
    if (m_rateSwitched)
        revertRate();
    else
        goOn(0);
}

void EcuDownloadLog::revertRate()
{
    connectSignals();
    message(withNumber("Reverting transfer rate to %1...", m_previousRate), CommsMsgInfo);
    m_requestCallbacks.finished().connect([this](EcuError result, int) {
        guarded([&] {
            if (result == 0)
                message(orvo::translate("Reverted transfer rate."), CommsMsgInfo);
            goOn(result);
        });
    });
    if (!issueRateSwitch(m_previousRate))
        complete(kNoRequest);
}

void EcuDownloadLog::goOn(EcuError result)
{
    if (result != 0 || !m_completionPolicy)
    {
        complete(result);
        return;
    }
    switch (m_completionPolicy())
    {
    case 2: complete(kRefused); return;
    case 1:
    {
        connectSignals();
        m_requestCallbacks.finished().connect([this](EcuError erased, int) { complete(erased); });
        Ecu* ecu = m_ecu.get();
        if (!ecu || !issued(ecu->transferBlockKind7()))
            complete(kNoRequest);
        return;
    }
    default: complete(0); return;
    }
}

// --- log erase ---

EcuEraseLog::EcuEraseLog() : EcuTransaction(orvo::translate("Erase Log")) {}

bool EcuEraseLog::run()
{
    Ecu* ecu = m_ecu.get();
    if (!ecu || !isOnline())
    {
        runBefore(new EcuConnect(8));
        return true;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { complete(result); });
    const Kiv* kiv = ecu->getKiv();
    const std::uint64_t id =
        kiv && kiv->hasOrvlsVersion() ? ecu->transferBlockKind12(kEraseFileKind) : ecu->transferBlockKind7();
    if (!issued(id))
    {
        complete(kNoRequest);
        return false;
    }
    return true;
}

// --- engine history log read ---

EcuDownloadEngineHistoryLog::EcuDownloadEngineHistoryLog(const orvo::String& path)
    : EcuTransaction(orvo::translate("Read Engine History Log")), m_path(path)
{
}

bool EcuDownloadEngineHistoryLog::run()
{
    if (needsConnect())
    {
        runBefore(new EcuSynchronizeCal(0));
        return true;
    }
    Ecu* ecu = m_ecu.get();
    if (!hasHistoryLog(*ecu))
    {
        message(orvo::translate("ECU definition file does not report that EHL is supported."), CommsMsgError);
        complete(kNoHistoryLog);
        return false;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onRead(result); }); });
    startStopwatch();
    if (!issued(ecu->transferBlockKind8(m_path)))
    {
        complete(kNoRequest);
        return false;
    }
    return true;
}

void EcuDownloadEngineHistoryLog::onRead(EcuError result)
{
    stopStopwatch();
    if (result == 0)
        message(withSeconds("Read engine history log in %1 seconds."), CommsMsgInfo);
    // A failed read may leave nothing behind; what it left is wrapped like a whole log.
    if (!orvo::PathExists(m_path))
    {
        complete(result != 0 ? result : EcuError(EcuErrorOperationFailed));
        return;
    }
    if (orvo::GetFileSize(m_path) > kLargestLog)
    {
        complete(kHistoryTooLarge);
        return;
    }
    const std::string raw = orvo::ReadFileBytes(m_path);
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    log->setData(raw.data(), raw.size());
    if (Ecu* ecu = m_ecu.get())
    {
        orvo::RefCountedGuardedPtr<Calibration> current = Calibration::createFrom(*ecu);
        log->setCalibration(current.get());
    }
    log->save(m_path);
    complete(result);
}

// --- engine history log write ---

EcuWriteEngineHistoryLog::EcuWriteEngineHistoryLog(const orvo::String& path, std::uint16_t editEnableCode)
    : EcuTransaction(orvo::translate("Write Engine History Log")), m_editEnableCode(editEnableCode), m_path(path)
{
}

EcuWriteEngineHistoryLog::~EcuWriteEngineHistoryLog()
{
    if (!m_tempPath.empty() && orvo::PathExists(m_tempPath))
        orvo::RemoveFile(m_tempPath);
}

bool EcuWriteEngineHistoryLog::run()
{
    Ecu* ecu = m_ecu.get();
    if (!ecu || !isOnline() || !ecu->boundCalibration() || !ecu->connectionReady())
    {
        runBefore(new EcuSynchronizeCal(0));
        return true;
    }
    if (!hasHistoryLog(*ecu))
    {
        message(orvo::translate("ECU definition file does not report that EHL is supported."), CommsMsgError);
        complete(kNoHistoryLog);
        return false;
    }
    const Kiv* kiv = ecu->getKiv();
    if (kiv && kiv->findParameter(editEnableName()))
        enable();
    else
        guarded([this] { write(); });
    return m_status == EcuErrorRunning;
}

bool EcuWriteEngineHistoryLog::writeEditCode(std::uint16_t code, std::function<void(EcuError)> then)
{
    Ecu* ecu = m_ecu.get();
    const Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    const Parameter* channel = kiv ? kiv->findParameter(editEnableName()) : nullptr;
    if (!channel)
        return false;
    connectSignals();
    m_requestCallbacks.finished().connect([this, then](EcuError result, int) { guarded([&] { then(result); }); });
    const EcuRaw raw = channel->makeRaw(code, Var::UInt16);
    return issued(ecu->writeValues(channel->getComCode(Axes::empty()), raw, channel->memoryMask(), kEditCodeOption,
                                   kEditCodeMode));
}

void EcuWriteEngineHistoryLog::enable()
{
    const bool sent = writeEditCode(m_editEnableCode, [this](EcuError result) {
        stopStopwatch();
        if (result != 0)
            complete(result);
        else
            write();
    });
    if (!sent)
        complete(kNoRequest);
}

void EcuWriteEngineHistoryLog::write()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onWritten(result); }); });
    if (!m_tempPath.empty() && orvo::PathExists(m_tempPath))
        orvo::RemoveFile(m_tempPath);
    m_tempPath.clear();
    m_tempPath = LogSampleSpool::newTempFile(orvo::String(L"ehl"));
    orvo::RCPtr<EngineHistoryLog> log(new EngineHistoryLog);
    log->load(m_path);
    const std::vector<std::uint8_t>& data = log->data();
    if (!orvo::WriteFileBytes(m_tempPath, data.data(), data.size()))
        throw orvo::Exception(orvo::String(orvo::translate("Failed to write file '%0'")).arg(m_tempPath).str());
    startStopwatch();
    Ecu* ecu = m_ecu.get();
    if (!ecu || !issued(ecu->transferBlockKind9(m_tempPath)))
        complete(kNoRequest);
}

void EcuWriteEngineHistoryLog::onWritten(EcuError result)
{
    stopStopwatch();
    if (result == 0)
        message(withSeconds("Wrote engine history log in %1 seconds."), CommsMsgInfo);
    m_finalResult = result;
    const Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    if (!kiv || !kiv->findParameter(editEnableName()))
    {
        complete(m_finalResult);
        return;
    }
    // The edit lock closes after a failed write as well.
    if (!writeEditCode(0, [this](EcuError) { complete(m_finalResult); }))
        complete(kNoRequest);
}

} // namespace orvocom
