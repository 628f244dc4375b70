#include "orvocom/orvocom_ecucalxfer.h"

#include "orvo/orvo_noninteractivescope.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuchecknotrunning.h"
#include "orvocom/orvocom_ecusynchronizecal.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"

namespace orvocom {

namespace {
constexpr EcuError kTargetSet = 10;
constexpr EcuError kCalXferNoRequest = 15;
constexpr EcuError kNotConnected = 17;
constexpr EcuError kDoesNotFit = 6;
constexpr EcuError kConversionDeclined = 8;
constexpr int kResetAfterClear = 9;
} // namespace

// --- the base ---

EcuCalXfer::EcuCalXfer(const orvo::String& name) : EcuTransaction(name) {}

bool EcuCalXfer::run()
{
    if (!m_ecu || !isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    const Comms* engine = m_ecu->comms().engine();
    if (!m_notRunningChecked && engine && engine->identity().hasCalBlockTransfer())
    {
        m_notRunningChecked = true;
        runBefore(new EcuCheckNotRunning());
        return true;
    }
    startStopwatch();
    return transfer();
}

// --- read ---

EcuDownloadCal::EcuDownloadCal(int flags) : EcuCalXfer(orvo::translate("Read Calibration")), m_flags(flags) {}

EcuDownloadCal::EcuDownloadCal(const orvo::String& filePath, int flags)
    : EcuCalXfer(orvo::translate("Read Calibration")), m_filePath(filePath), m_flags(flags)
{
}

bool EcuDownloadCal::transfer()
{
    if (m_target)
    {
        complete(kTargetSet);
        return false;
    }
    m_target = Calibration::create(m_ecu->getKiv());
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onReadComplete(result); }); });
    if (!issued(m_ecu->readCalibration(m_target.get())))
    {
        m_target.reset();
        complete(kCalXferNoRequest);
        return false;
    }
    return true;
}

void EcuDownloadCal::onReadComplete(EcuError result)
{
    stopStopwatch();
    Ecu* ecu = m_ecu.get();
    const bool bind = (m_flags & DoNotBind) == 0;
    if (result == 0)
    {
        message(withSeconds("Read calibration in %1 seconds."), CommsMsgInfo);
        if (!m_filePath.empty() && m_target)
        {
            ICalibration::Messages notes;
            // With a key the file holds the image enciphered under it, never the plain image.
            const bool saved = m_fileKey.empty() ? m_target->save(m_filePath, notes) == 0
                                                 : m_target->saveEncrypted(m_filePath, m_fileKey, notes);
            if (!saved)
            {
                message(orvo::String(orvo::translate("Cannot save the calibration to %0.")).arg(m_filePath).str(),
                        CommsMsgError);
                result = 4;
            }
        }
        if (bind && ecu && m_target)
        {
            ecu->setCalibration(m_target.get());
            ecu->setConnectionReady(true);
        }
    }
    else if (bind && ecu)
        ecu->setCalibration(nullptr);
    m_target.reset();
    complete(result);
}

// --- write ---

EcuUploadCal::EcuUploadCal(const orvo::String& filePath)
    : EcuCalXfer(orvo::translate("Write Calibration")), m_filePath(filePath)
{
}

EcuUploadCal::EcuUploadCal(ICalibration* calibration)
    : EcuCalXfer(orvo::translate("Write Calibration")), m_source(calibration)
{
}

bool EcuUploadCal::transfer()
{
    connectSignals();
    Ecu* ecu = m_ecu.get();
    Kiv* ecuKiv = ecu->getKiv();
    if (!m_source && !loadSource(ecuKiv))
    {
        message(orvo::String(orvo::translate("Cannot load calibration file %0.")).arg(m_filePath).str(), CommsMsgError);
        complete(kDoesNotFit);
        return false;
    }
    auto fits = [&] {
        const Kiv* own = m_source->getKiv();
        return own && ecuKiv && own->identity().compare(ecuKiv->identity());
    };
    if (!fits())
    {
        if (!ecu->connectionReady())
        {
            runBefore(new EcuSynchronizeCal(0));
            return true;
        }
        const Kiv* own = m_source->getKiv();
        message(orvo::String(orvo::translate("Converting calibration data from %0 to %1..."))
                    .arg(own ? own->identity().getDescription() : orvo::String())
                    .arg(ecuKiv ? ecuKiv->identity().getDescription() : orvo::String())
                    .str(),
                CommsMsgInfo);
        orvo::RefCountedGuardedPtr<Calibration> target = Calibration::createFrom(*ecu);
        IEcuMediator* mediator = m_mediator.get();
        if (!mediator || !mediator->backupCalibration(m_source.get(), target.get(), 1))
        {
            complete(kConversionDeclined);
            return false;
        }
        m_source = target.get();
        message(orvo::translate("Conversion completed."), CommsMsgInfo);
    }
    if (!fits())
    {
        message(orvo::translate("Can not program calibration: could not convert calibration for this ECU."),
                CommsMsgError);
        complete(kDoesNotFit);
        return false;
    }
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onWritten(result); }); });
    if (!issued(ecu->writeCalibration(m_source.get(), false)))
    {
        complete(kCalXferNoRequest);
        return false;
    }
    return true;
}

bool EcuUploadCal::loadSource(Kiv* ecuKiv)
{
    // The ECU's definition when the file's identity matches it, else the installed definition
    // the loader finds for the file; the calibration is then converted like any foreign one.
    orvo::RefCountedGuardedPtr<Kiv> kiv(ecuKiv);
    ICalibration::Messages notes;
    Calibration::Ptr loaded;
    try
    {
        loaded = Calibration::loadFile(m_filePath, kiv, notes);
    }
    catch (const orvo::Exception& e)
    {
        message(e.message(), CommsMsgError);
    }
    catch (const std::exception& e)
    {
        message(orvo::FromUtf8(e.what()), CommsMsgError);
    }
    for (const orvo::String& note : notes)
        message(note, CommsMsgWarning);
    if (!loaded)
        return false;
    m_sourceKiv = kiv;
    m_source = loaded.get();
    return true;
}

void EcuUploadCal::onWritten(EcuError result)
{
    stopStopwatch();
    Ecu* ecu = m_ecu.get();
    if (result == 0)
    {
        message(withSeconds("Wrote calibration in %1 seconds."), CommsMsgInfo);
        if (ecu)
            ecu->setConnectionReady(true);
    }
    m_writeResult = result;
    if (m_secureAfterWrite && ecu && ecu->hasPassword())
    {
        connectSignals();
        m_requestCallbacks.finished().connect([this](EcuError, int) { guarded([&] { commit(); }); });
        if (issued(ecu->secure()))
            return;
    }
    commit();
}

void EcuUploadCal::commit()
{
    m_committing = true;
    if (!programEe())
        complete(m_writeResult);
}

void EcuUploadCal::complete(EcuError code)
{
    // Once the write is done, its result is the transaction's whatever the commit gives.
    EcuCalXfer::complete(m_committing ? m_writeResult : code);
}

void EcuUploadCal::onEeCommitted(EcuError)
{
    complete(m_writeResult);
}

// --- verify ---

EcuVerifyCal::EcuVerifyCal() : EcuCalXfer(orvo::translate("Verify Calibration")) {}

bool EcuVerifyCal::run()
{
    if (!m_ecu || !isOnline())
    {
        message(orvo::translate("Cannot verify when disconnected."), CommsMsgError);
        complete(kNotConnected);
        return false;
    }
    return EcuCalXfer::run();
}

ICalibration* EcuVerifyCal::readBack() const
{
    return m_readBack.get();
}

bool EcuVerifyCal::transfer()
{
    if (m_readBack)
    {
        complete(kTargetSet);
        return false;
    }
    Ecu* ecu = m_ecu.get();
    ecu->fixChecksums();
    m_copy = orvo::RefCountedGuardedPtr<Kiv>(new Kiv(*ecu->getKiv()));
    m_readBack = Calibration::create(m_copy.get());
    m_copy->setCalibration(m_readBack.get());
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onRead(result); }); });
    if (!issued(ecu->readCalibration(m_readBack.get())))
    {
        complete(kCalXferNoRequest);
        return false;
    }
    return true;
}

void EcuVerifyCal::onRead(EcuError result)
{
    stopStopwatch();
    if (result == 0)
        message(withSeconds("[Verify] Read calibration in %1 seconds."), CommsMsgInfo);
    IEcuMediator* mediator = m_mediator.get();
    int answer = 0;
    if (mediator)
    {
        if (nonInteractive())
        {
            orvo::gui::wx::msgbox::NonInteractiveScope scope;
            answer = mediator->reportVerification(m_readBack.get());
        }
        else
            answer = mediator->reportVerification(m_readBack.get());
    }
    if (m_copy)
        m_copy->setCalibration(nullptr);
    complete(EcuError(answer));
}

// --- clear ---

EcuClearCal::EcuClearCal(bool writeDefaults, int clearMode)
    : EcuCalXfer(orvo::translate("Clear Calibration")), m_writeDefaults(writeDefaults), m_clearMode(clearMode)
{
}

bool EcuClearCal::transfer()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onCleared(result); }); });
    Ecu* ecu = m_ecu.get();
    std::uint64_t id = 0;
    if (m_writeDefaults)
    {
        m_defaults = Calibration::create(ecu->getKiv());
        writeDefaultValues(*m_defaults, 4);
        m_defaults->fixChecksums();
        id = ecu->writeCalibration(m_defaults.get(), true);
    }
    else
        id = ecu->clearCalibration();
    if (!issued(id))
    {
        complete(kCalXferNoRequest);
        return false;
    }
    return true;
}

void EcuClearCal::onCleared(EcuError result)
{
    stopStopwatch();
    if (result != 0)
    {
        // A failed clear commits nothing: its own result ends the transaction.
        complete(result);
        return;
    }
    message(withSeconds("Cleared calibration in %1 seconds."), CommsMsgInfo);
    if (Ecu* ecu = m_ecu.get())
        ecu->setConnectionReady(true);
    if (!programEe())
        complete(0);
}

void EcuClearCal::onEeCommitted(EcuError code)
{
    if (m_clearMode == kResetAfterClear)
        if (IEcuMediator* mediator = m_mediator.get())
            mediator->requestEcuReset(kResetAfterClear);
    complete(code);
}

} // namespace orvocom
