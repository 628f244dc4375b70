#include "teskv4/ecumediator.h"

#include <algorithm>
#include <cstdio>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "orvo/orvo_commandhistory.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_noninteractivescope.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_calibrationcomparer.h"
#include "orvocom/orvocom_calibrationconverter.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_datafolders.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecusynchronizecal.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "teskv4/ecuprogressdialog.h"
#include "teskv4/portchooser.h"
#include "teskv4/usersettings.h"

namespace {

using orvo::logging::logInfo;

constexpr long kDifferencesStyle = 0x20001840;

orvo::String pointerText(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return orvo::String(buffer);
}

int showDifferences(const EcuPrompt& p)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    orvo::gui::wx::Dialog dialog(top, p.caption, kDifferencesStyle);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(&dialog, wxID_ANY);
    if (p.differences)
    {
        for (const auto& [a, b] : p.differences->objects)
            if (const orvocom::EcuObject* o = a ? a : b)
                list->Append(o->getDisplayName());
        for (const auto& [a, b] : p.differences->regions)
            if (const orvocom::Region* r = a ? a : b)
                list->Append(orvo::String(orvo::translate("Checksum of %0")).arg(r->getDisplayName()).str());
    }
    sizer->Add(list, 1, wxEXPAND | wxALL, 5);
    sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    dialog.SetSizer(sizer);
    dialog.SetSize(dialog.FromDIP(wxSize(500, 400)));
    dialog.CentreOnParent();
    return dialog.ShowModal();
}

// The wx form of each prompt; nothing is shown while message boxes are captured.
int showPrompt(const EcuPrompt& p)
{
    namespace msgbox = orvo::gui::wx::msgbox;
    if (msgbox::NonInteractiveDepth() != 0)
        return wxID_CANCEL;
    switch (p.kind)
    {
    case EcuPrompt::Kind::Message: return msgbox::AppMessageBox(p.text, p.style);
    case EcuPrompt::Kind::Custom:
    {
        orvo::gui::wx::ButtonSpecList buttons;
        for (const EcuPrompt::Button& b : p.buttons)
            buttons.emplace_back(b.id, b.label);
        return msgbox::AppCustomMessageBox(p.text, int(p.style), buttons);
    }
    case EcuPrompt::Kind::Task:
    {
        orvo::gui::wx::TaskDialogSpec spec;
        spec.caption = p.caption;
        spec.icon = orvo::gui::wx::FindPng(orvo::ToUtf8(p.iconName));
        spec.mainInstruction = p.instruction;
        spec.content = p.text;
        for (const EcuPrompt::Button& b : p.buttons)
            spec.commandLinks.emplace_back(b.id, b.label, 0, 0x900, orvo::gui::wx::FindPng(orvo::ToUtf8(b.iconName)),
                                           b.note);
        if (p.style & wxCANCEL)
            spec.buttons.emplace_back(wxID_CANCEL, orvo::translate("Cancel"));
        wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        auto* dialog = new orvo::gui::wx::TaskDialog(top, spec);
        orvo::GuardedPtr<orvo::gui::wx::TaskDialog> guard(dialog);
        const int result = dialog->ShowModal();
        if (orvo::gui::wx::TaskDialog* alive = guard.get())
            alive->Destroy();
        return result;
    }
    case EcuPrompt::Kind::Differences: return showDifferences(p);
    }
    return wxID_CANCEL;
}

} // namespace

EcuMediator::EcuMediator() : EcuMediator(appSettings().settings, &orvo::CommandHistory::instance())
{
}

EcuMediator::EcuMediator(const orvo::ISettings& settings, orvo::UndoHandler* history)
    : m_settings(settings), m_history(history)
{
    logInfo("EcuMediator::EcuMediator");
    bool ok = false;
    const double rate = settings.valueForKey("port/fastest_measurement_rate", orvo::Variant(10.0)).toDouble(&ok);
    m_fastestMeasurementRate = ok ? rate : 10.0;
    m_ecu = new orvocom::Ecu;
    m_ecu->setListenerRate(m_fastestMeasurementRate);
    m_ecu->setLiveValuesEnabled(true);
    orvocom::CommsApi::resetAllowedBaudRates();
    m_ecu->setCommandHistory(history);
    m_ecuConnections.emplace_back(m_ecu->kivAboutToChange.connect(this, &EcuMediator::onEcuKivBeforeReset));
    m_ecuConnections.emplace_back(m_ecu->kivChanged.connect(this, &EcuMediator::onEcuKivReset));
    m_ecuConnections.emplace_back(m_ecu->calibrationChanged.connect(this, &EcuMediator::onEcuCalReset));
    m_ecuConnections.emplace_back(m_ecu->serialNumberRead.connect(this, &EcuMediator::onReadSerialNumber));
    m_prompter = showPrompt;
    m_factorySource = [this]() -> std::shared_ptr<orvocom::CommsFactory> {
        const PortChooser chooser(m_settings);
        if (PortChooser::isXcpType(chooser.selectedType()))
            return chooser.createXcpFactory();
        return makeCommsFactory(m_settings);
    };
}

EcuMediator::~EcuMediator()
{
    logInfo("EcuMediator::~EcuMediator");
    if (orvocom::Ecu* ecu = m_ecu.get())
    {
        ecu->comms().clearDataListeners();
        ecu->setCommandHistory(nullptr);
        m_ecuConnections.clear();
        ecu->setKiv(nullptr, true);
    }
    m_ecu.reset();
}

void EcuMediator::setPrompter(Prompter prompter)
{
    m_prompter = prompter ? std::move(prompter) : Prompter(showPrompt);
}

void EcuMediator::setFactorySource(FactorySource source)
{
    m_factorySource = std::move(source);
}

void EcuMediator::setBackupBaseFolder(const orvo::String& folder)
{
    m_backupBaseFolder = folder;
}

int EcuMediator::prompt(const EcuPrompt& request) const
{
    return m_prompter(request);
}

// --- connection ---

bool EcuMediator::doConnect()
{
    logInfo("EcuMediator::doConnect");
    if (!checkAndPromptSave())
        return false;
    closeConnection();
    // A close that found the link already gone leaves nothing to wait for.
    if (m_disconnectPending && !(m_ecu && m_ecu->isConnected()))
        m_disconnectPending = false;
    if (!m_disconnectPending)
        return startConnect();
    m_reconnectPending = true;
    return true;
}

bool EcuMediator::startConnect()
{
    logInfo("EcuMediator::startConnect");
    m_reconnectPending = false;
    orvo::RefCountedGuardedPtr<orvocom::EcuTransaction> connect(new orvocom::EcuConnect(0));
    orvo::RefCountedGuardedPtr<orvocom::EcuTransaction> synchronize(new orvocom::EcuSynchronizeCal(0));
    connect->setNext(synchronize.get());
    return runWithProgress(connect, orvo::translate("Connecting to ECU"));
}

bool EcuMediator::runWithProgress(const orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>& transaction,
                                  const orvo::String& title)
{
    logInfo(orvo::String("EcuMediator::runWithProgress: ") + title);
    for (const orvo::GuardedPtr<EcuProgressDialog>& d : m_progressDialogs)
        if (EcuProgressDialog* dialog = d.get(); dialog && dialog->isFinished())
            dialog->Close();
    std::erase_if(m_progressDialogs, [](const orvo::GuardedPtr<EcuProgressDialog>& d) { return !d; });
    orvocom::TransactionOptions options;
    EcuProgressDialog* dialog = createEcuProgressDialog(title, transaction.get(), options);
    orvo::GuardedPtr<EcuProgressDialog> guard(dialog);
    // Modeless: nobody ends it, so closing it is its end.
    dialog->setDestroyOnClose(true);
    dialog->Show();
    const bool result = runImmediately(transaction, options);
    if (EcuProgressDialog* alive = guard.get())
    {
        alive->Update();
        m_progressDialogs.push_back(guard);
    }
    return result;
}

EcuProgressDialog* EcuMediator::lastProgressDialog() const
{
    return m_progressDialogs.empty() ? nullptr : m_progressDialogs.back().get();
}

orvocom::Ecu* EcuMediator::getEcu()
{
    return m_ecu.get();
}

std::shared_ptr<orvocom::CommsFactory> EcuMediator::getCommsFactory()
{
    logInfo("EcuMediator::getCommsFactory");
    return m_factorySource ? m_factorySource() : nullptr;
}

std::shared_ptr<orvo::orvcap::Sink> EcuMediator::getCaptureHandle()
{
    return {};
}

void EcuMediator::setKiv(const orvo::GuardedPtr<orvocom::Kiv>& kiv)
{
    logInfo("EcuMediator::setKiv");
    if (m_ecu)
        m_ecu->setKiv(kiv.get(), true);
}

bool EcuMediator::runImmediately(const orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>& transaction,
                                 const orvocom::TransactionOptions& options)
{
    logInfo(orvo::String("EcuMediator::runImmediately: ") + pointerText(transaction.get()));
    orvo::GuardedPtr<orvocom::EcuTransaction> self(transaction.get());
    if (transaction && transaction->start(this, options))
    {
        if (orvocom::EcuTransaction* t = self.get(); t && t->status() == orvocom::EcuErrorRunning)
            m_activeTransactions.emplace_back(t);
        return true;
    }
    options.emitFinished(orvocom::EcuErrorOperationFailed);
    return false;
}

void EcuMediator::transactionComplete(orvocom::EcuTransaction* transaction, orvocom::EcuError code)
{
    logInfo(orvo::String("EcuMediator::transactionComplete: ") + pointerText(transaction));
    const bool close = code != 0 && transaction && transaction->closeOnFailure();
    removeTransaction(transaction);
    m_lastCompletion = code;
    if (close)
        closeConnection();
    if (code == orvocom::EcuErrorIspRestricted)
        logInfo("EcuMediator::autoFirmwareUpgrade");
}

void EcuMediator::removeTransaction(orvocom::EcuTransaction* transaction)
{
    // The entry may hold the last reference: it goes after the list is changed.
    std::vector<orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>> removed;
    for (auto it = m_activeTransactions.begin(); it != m_activeTransactions.end();)
    {
        if (!*it || it->get() == transaction)
        {
            removed.push_back(std::move(*it));
            it = m_activeTransactions.erase(it);
        }
        else
            ++it;
    }
}

bool EcuMediator::prepareConnect()
{
    return true;
}

void EcuMediator::closeConnection()
{
    logInfo("EcuMediator::closeConnection");
    orvocom::Ecu* ecu = m_ecu.get();
    if (!ecu || !ecu->isConnected())
        return;
    const std::vector<orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>> active = m_activeTransactions;
    for (const orvo::RefCountedGuardedPtr<orvocom::EcuTransaction>& t : active)
        if (orvocom::EcuTransaction* alive = t.get())
            alive->cancel();
    m_disconnectPending = true;
    ecu->disconnect();
}

void EcuMediator::askPassword(orvo::String&, int& choice, int)
{
    // The password dialog is not part of this mediator yet: a secured ECU stays secured.
    choice = PasswordCancel;
}

bool EcuMediator::checkAndPromptSave()
{
    return true;
}

void EcuMediator::onEcuIdentified(const orvocom::EcuIdentity&, int, int baudRate)
{
    logInfo("EcuMediator::onEcuIdentified");
    m_lastBaudRate = baudRate;
}

void EcuMediator::onConnected(int state)
{
    logInfo(orvo::String("EcuMediator::onConnected: ") + orvo::String(std::to_string(state)));
    if (m_ecu)
        m_ecu->setConnectionReady(state == 0);
}

bool EcuMediator::validateLogList()
{
    return true;
}

void EcuMediator::changeBaudRate(int rate)
{
    logInfo(orvo::String("EcuMediator::changeBaudRate: ") + orvo::String(std::to_string(rate)));
    if (m_ecu && m_ecu->comms().engine())
        m_ecu->setCurrentBaudRate(rate);
    m_lastBaudRate = rate;
}

int EcuMediator::getLastBaudRate()
{
    return m_ecu && m_ecu->comms().engine() ? m_ecu->lastBaudRate() : m_lastBaudRate;
}

// --- prompts ---

bool EcuMediator::requestEngineStop()
{
    logInfo("EcuMediator::requestEngineStop");
    EcuPrompt p;
    p.kind = EcuPrompt::Kind::Custom;
    p.style = wxICON_EXCLAMATION;
    p.text = orvo::translate(
        "The requested operation cannot be performed safely whilst the system that the ECU controls is active.  "
        "(e.g. the engine is running with an engine ECU).\n\nPlease put the system into a safe state and then "
        "press OK to continue.");
    p.buttons = {{wxID_OK, orvo::translate("&OK"), {}, {}}, {wxID_CANCEL, orvo::translate("&Cancel"), {}, {}}};
    const int answer = prompt(p);
    logInfo(orvo::String("EcuMediator::requestEngineStop modal result: ") + orvo::String(std::to_string(answer)));
    return answer == wxID_OK;
}

bool EcuMediator::requestEcuReset(int reason)
{
    logInfo(orvo::String("EcuMediator::requestEcuReset: ") + orvo::String(std::to_string(reason)));
    if (reason != 7 && reason != 9)
        return true;
    EcuPrompt p;
    p.kind = EcuPrompt::Kind::Task;
    p.caption = orvo::translate("Reset ECU");
    p.instruction = orvo::translate("Reset ECU");
    p.text = orvo::translate("It is recommended to power-down and power-up the ECU.");
    p.iconName = "power.48x48.png";
    p.style = wxCANCEL;
    p.buttons = {{wxID_OK, orvo::translate("I have reset the ECU"),
                  orvo::translate("Failure to reset the ECU can lead to unexpected behaviour."), "tick.png"}};
    return prompt(p) == wxID_OK;
}

int EcuMediator::requestIgnoreCorruptedLogBlocks()
{
    logInfo("EcuMediator::requestIgnoreCorruptedLogBlocks");
    EcuPrompt p;
    p.text = orvo::translate(
        "Log Data Corruption\n\nThe log data transfer process is encountering unrecoverable corruption due to "
        "comms errors.\n\nWould you like to ignore these errors and continue anyway?");
    p.style = wxYES_NO | wxCANCEL | wxICON_QUESTION;
    switch (prompt(p))
    {
    case wxID_YES: return 1;
    case wxID_NO: return 0;
    default: return 2;
    }
}

// --- verification ---

int EcuMediator::showVerificationResult(orvocom::ICalibration& first, orvocom::ICalibration& second,
                                        bool reportEqual)
{
    orvocom::CalibrationComparer comparer;
    comparer.setFirstOption(false);
    comparer.setSecondOption(true);
    orvocom::ComparisonResult differences;
    comparer.compareByIndex(first, second, differences);
    if (differences.objects.empty() && differences.regions.empty())
    {
        if (reportEqual)
        {
            EcuPrompt p;
            p.text = orvo::translate("No Differences");
            p.style = wxOK | wxICON_INFORMATION;
            prompt(p);
        }
        return 0;
    }
    EcuPrompt warning;
    warning.text = orvo::translate("Differences Detected!");
    warning.style = wxOK | wxICON_WARNING;
    prompt(warning);
    EcuPrompt window;
    window.kind = EcuPrompt::Kind::Differences;
    window.caption = orvo::translate("Verification");
    window.differences = &differences;
    prompt(window);
    return orvocom::EcuErrorVerificationFailed;
}

int EcuMediator::reportVerification(orvocom::ICalibration* readBack)
{
    logInfo("EcuMediator::reportVerification");
    orvocom::Ecu* ecu = m_ecu.get();
    orvocom::ICalibration* working = ecu ? ecu->boundCalibration().get() : nullptr;
    if (!working)
        throw orvo::Exception(orvo::translate("Invalid source ECU"));
    if (!readBack)
        return orvocom::EcuErrorVerificationFailed;
    return showVerificationResult(*working, *readBack, true);
}

int EcuMediator::compareForVerification(orvocom::ICalibration* first, orvocom::ICalibration* second)
{
    logInfo("EcuMediator::compareForVerification");
    if (!first || !second)
        return orvocom::EcuErrorVerificationFailed;
    return showVerificationResult(*first, *second, false);
}

// --- backup ---

orvo::String EcuMediator::backupFileName(const std::tm& t)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d-merged.cal", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return orvo::String(buffer);
}

bool EcuMediator::backupCalibration(orvocom::ICalibration* source, orvocom::ICalibration* target, int)
{
    logInfo("EcuMediator::backupCalibration");
    if (!source || !target)
        return false;
    // Without the conversion wizard the automatic conversion is the whole run.
    orvocom::CalibrationConverter converter;
    converter.convert(*target, *source);
    orvo::String base = m_backupBaseFolder.empty() ? orvocom::dataFolderForKind(orvocom::CalibrationFolder)
                                                   : m_backupBaseFolder;
    const orvo::String folder = orvo::AppendPath(base, orvo::String("backup"));
    if (!orvo::IsDirectory(folder) && !orvo::CreateDirectories(folder))
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    orvocom::ICalibration::Messages messages;
    const orvo::String path = orvo::AppendPath(folder, backupFileName(local));
    if (target->save(path, messages) != 0)
    {
        logInfo(orvo::String("EcuMediator::backupCalibration: not saved: ") + path);
        return false;
    }
    return true;
}

// --- engine events ---

void EcuMediator::onRequestData(std::uint64_t, const orvocom::EcuOperation&)
{
}

void EcuMediator::onRequestProgress(std::uint64_t, double)
{
}

void EcuMediator::onRequestFinished(std::uint64_t, orvocom::EcuError)
{
}

void EcuMediator::onStatusText(std::uint64_t id, const orvo::String& text, orvocom::CommsMsgLevel level)
{
    statusText.emit(id, text, level);
}

void EcuMediator::onRequestError(std::uint64_t, orvocom::EcuError)
{
}

void EcuMediator::onWriteFailure(std::uint64_t, orvocom::EcuError, const orvocom::EcuOperation&)
{
}

void EcuMediator::onStatusChanged(orvocom::CommsStatus status)
{
    orvocom::Ecu* ecu = m_ecu.get();
    if (ecu)
        ecu->notifyCommsStatus(status);
    if (!m_disconnectPending || (ecu && ecu->isConnected()))
        return;
    m_disconnectPending = false;
    disconnected.emit();
    if (m_reconnectPending)
        startConnect();
}

std::uint64_t EcuMediator::nextSequenceNumber()
{
    return ++m_sequence;
}

bool EcuMediator::findInstalledDefinition(const orvocom::EcuIdentity&, orvocom::InstalledDefinitionRecord&)
{
    return false;
}

// --- ECU object signals ---

void EcuMediator::onEcuKivBeforeReset()
{
    logInfo("EcuMediator::onEcuKivBeforeReset");
    // Undo entries refer to objects of the old definition.
    if (m_history)
        m_history->clear();
}

void EcuMediator::onEcuKivReset()
{
    logInfo("EcuMediator::onEcuKivReset");
    m_serialNumber = orvo::String();
    m_serialNumberStale = true;
}

void EcuMediator::onEcuCalReset()
{
    logInfo("EcuMediator::onEcuCalReset");
}

void EcuMediator::onReadSerialNumber()
{
    logInfo("EcuMediator::onReadSerialNumber");
    if (m_ecu)
        m_serialNumber = m_ecu->getSerialNumber();
    m_serialNumberStale = false;
}
