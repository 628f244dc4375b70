#include "orvocom/orvocom_ecuconnect.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_timerservice.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistener.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_looseversion.h"

namespace orvocom {

namespace {

constexpr int kMaxIdentifyRetries = 3;

orvo::String replaceArg(orvo::String text, const char* marker, const orvo::String& value)
{
    text.Replace(marker, value);
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto isPad = [](char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = text.size();
    while (b < e && isPad(text[b]))
        ++b;
    while (e > b && isPad(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

orvo::String secondText(const Kiv& kiv, const char* key, bool& present, bool& hasSecond)
{
    const Kiv::MetaEntry* entry = kiv.findMetaEntry(orvo::String(key));
    present = entry != nullptr;
    hasSecond = entry && entry->size() > 1;
    return hasSecond ? (*entry)[1] : orvo::String();
}

bool isNativeIdentity(const EcuIdentity& identity)
{
    if (identity.has("DefinitionType"))
        return identity.getString("DefinitionType") == "kiv";
    const orvo::String extension = identity.getPathExtension();
    if (!extension.empty())
        return extension == "kiv";
    return !identity.getVersion().empty();
}

} // namespace

EcuConnect::EcuConnect(int connectReason) : EcuTransaction(orvo::translate("Connecting to ECU")), m_connectReason(connectReason)
{
    m_closeOnFailure = true;
}

EcuConnect::~EcuConnect() = default;

void EcuConnect::setPasswords(const std::vector<orvo::String>& passwords)
{
    if (&passwords == &m_passwords)
        return;
    m_passwords.assign(passwords.begin(), passwords.end());
}

bool EcuConnect::enginePassive() const
{
    const Ecu* ecu = m_ecu.get();
    return ecu && ecu->comms().engine() && ecu->isPassive();
}

bool EcuConnect::run()
{
    connectSignals();
    m_identifyAttempts = 0;
    m_connectSteps &= ~std::uint32_t(StepIdentified | StepSecurityChecked | StepIspWritten);
    IEcuMediator* mediator = m_mediator.get();
    if (!mediator)
        return false;
    if (!m_ecu || !m_ecu->isConnected())
    {
        const std::shared_ptr<CommsFactory> factory = mediator->getCommsFactory();
        if (!factory)
        {
            message(orvo::translate("Port could not be opened."), CommsMsgError);
            return false;
        }
        if (!mediator->prepareConnect())
        {
            message(orvo::translate("Failed to prepare for connecting."), CommsMsgError);
            return false;
        }
        const orvo::String port = factory->portName();
        if (!port.empty())
            message(replaceArg(orvo::translate("Opening Connection on %0..."), "%0", port), CommsMsgInfo);
        else
            message(orvo::translate("Opening Connection..."), CommsMsgInfo);
        refreshEcu();
        Ecu* ecu = m_ecu.get();
        if (!ecu)
        {
            message(orvo::translate("Port could not be opened."), CommsMsgError);
            return false;
        }
        ecu->setUnlockDeclined(0);
        const EcuError result = ecu->connect(mediator, factory);
        if (result != 0)
        {
            message(replaceArg(orvo::translate("Failed to open the connection: %1"), "%1", ecuErrorDescription(result)),
                    CommsMsgError);
            return false;
        }
        m_expectedSerial = factory->settings().serialNumber;
        if (factory->portKind() == comms::PortTypeEthernet && !m_announcementListener)
        {
            m_announcementListener = std::make_unique<OrvEthernetBroadcastListener>();
            m_announcementListener->received.connect(this, &EcuConnect::onBroadcast);
        }
    }
    if (Ecu* ecu = m_ecu.get())
        ecu->setConnectionReady(false);
    identifyStep();
    return true;
}

void EcuConnect::onBroadcast(const OrvEthernetBroadcast& announcement)
{
    const auto trimmed = [](const std::string& field) {
        return orvo::String(field.substr(0, field.find('\0')).c_str());
    };
    orvo::String text = orvo::translate("Name %1, Version %2, Serial %3, Device IP %4");
    text = replaceArg(text, "%1", trimmed(announcement.name));
    text = replaceArg(text, "%2", trimmed(announcement.version));
    text = replaceArg(text, "%3", orvo::String(std::to_string(announcement.serial)));
    text = replaceArg(text, "%4", announcement.deviceIpText());
    onAnnouncement(std::int32_t(announcement.serial), text);
}

void EcuConnect::onAnnouncement(std::int32_t serial, const orvo::String& text)
{
    if (serial == m_expectedSerial)
        return;
    orvo::String note = orvo::translate("Note: Detected ECU with serial number %1, trying to connect to %2");
    note = replaceArg(note, "%1", orvo::String(std::to_string(serial)));
    note = replaceArg(note, "%2", orvo::String(std::to_string(m_expectedSerial)));
    message(note, CommsMsgInfo);
    message(replaceArg(orvo::translate("Note: %0"), "%0", text), CommsMsgInfo);
}

void EcuConnect::complete(EcuError code)
{
    orvo::RefCountedGuardedPtr<EcuTransaction> keep(this);
    m_retryTimer.reset();
    EcuTransaction::complete(code);
    if (code != 0)
        if (IEcuMediator* mediator = m_mediator.get())
            mediator->closeConnection();
}

// --- identify ---

void EcuConnect::identifyStep()
{
    connectSignals();
    m_requestCallbacks.finished().connect(this, &EcuConnect::onIdentified);
    Ecu* ecu = m_ecu.get();
    const int kind = ecu ? ecu->getPortKind() : -1;
    if (kind == 0 || kind == 1 || kind == 4)
        m_requestCallbacks.emitGuiMessage(orvo::String(), CommsMsgGuiNone);
    if (!ecu || !issued(ecu->identify()))
        complete(EcuErrorRequestNotCreated);
}

void EcuConnect::onIdentified(EcuError code)
{
    guarded([&] {
        m_currentRequest = 0;
        if (code != 0)
        {
            complete(code);
            return;
        }
        Ecu* ecu = m_ecu.get();
        if (!ecu)
        {
            complete(EcuErrorEcuPointer);
            return;
        }
        EcuIdentity identity = ecu->comms().getIdentity();
        m_xcpIdentityUnsupported = identity.has("IsXcpIdentityNotSupported");
        identity.setNumber("ConnectReason", m_connectReason);
        if (m_expectedIdentity.size() != 0 && !identity.compare(m_expectedIdentity))
        {
            message(orvo::translate("ECU identity mismatch."), CommsMsgError);
            complete(EcuErrorIncorrectEcuType);
            return;
        }
        Kiv* kiv = ecu->getKiv();
        if (kiv && (m_connectOptions & KeepLoadedDefinition))
        {
        }
        else if (!(m_connectOptions & AlwaysLoadDefinition) && kiv && kiv->identity().compare(identity))
        {
            if (refreshInstalledKiv() && m_ecu && m_ecu->getKiv())
                identity = m_ecu->getKiv()->identity();
        }
        else
        {
            orvo::GuardedPtr<EcuTransaction> self(this);
            const EcuError result = adoptKivForConnectedEcu();
            if (!self)
                return;
            if (result != 0)
            {
                if (m_status != EcuErrorRunning)
                    return;
                if (m_xcpIdentityUnsupported)
                {
                    // No retry can help: the ECU cannot say more about itself.
                    complete(result);
                    return;
                }
                if (result == EcuErrorBusy)
                {
                    m_identifyAttempts = 0;
                    retryIdentify(true);
                }
                else
                    retryIdentify(false);
                return;
            }
            if (m_ecu && m_ecu->getKiv())
                identity = m_ecu->getKiv()->identity();
        }
        ecu = m_ecu.get();
        if (ecu && ecu->comms().engine())
            ecu->comms().onEcuDefinitionLoaded(ecu->getKiv());
        m_connectSteps |= StepIdentified;
        if (IEcuMediator* mediator = m_mediator.get())
            mediator->onEcuIdentified(identity, ecu ? ecu->getPortKind() : -1, ecu ? ecu->lastBaudRate() : 0);
        refreshEcu();
        ecu = m_ecu.get();
        if (!ecu)
        {
            complete(EcuErrorEcuPointer);
            return;
        }
        if (Kiv* loaded = ecu->getKiv())
        {
            if (loaded->isUpgradeOnly() && !(m_connectOptions & NoAutomaticUpgrade))
                complete(EcuErrorIspRestricted);
            else
                continueAfterIdentify();
            return;
        }
        if (!ecu->comms().engine())
        {
            // The connection was closed meanwhile; the run still ends.
            if (m_status == EcuErrorRunning)
                complete(EcuErrorDisconnected);
            return;
        }
        message(orvo::translate("ECU was reset due to identity mismatch."), CommsMsgError);
        complete(EcuErrorDefinitionFile);
    });
}

void EcuConnect::retryIdentify(bool delayed)
{
    if (!delayed)
    {
        identifyAgain();
        return;
    }
    orvo::TimerService& service = m_timers ? *m_timers : orvo::TimerService::instance();
    m_retryTimer = service.scheduleIn(kBusyRetryMs);
    m_retryTimer->fired().connect(this, &EcuConnect::identifyAgain);
}

void EcuConnect::identifyAgain()
{
    guarded([&] {
        m_retryTimer.reset();
        if (m_status != EcuErrorRunning)
            return;
        if (m_identifyAttempts > kMaxIdentifyRetries)
        {
            complete(EcuErrorDefinitionFile);
            return;
        }
        ++m_identifyAttempts;
        // The same callbacks: their finished still leads to the identity step.
        Ecu* ecu = m_ecu.get();
        if (!ecu || !issued(ecu->identify()))
            complete(EcuErrorRequestNotCreated);
    });
}

void EcuConnect::continueAfterIdentify()
{
    if (enginePassive())
    {
        complete(0);
        return;
    }
    if (wantsIspEnable())
        ispStep();
    else
        securityOrSerial();
}

bool EcuConnect::wantsIspEnable() const
{
    return !enginePassive() && !(m_connectSteps & StepIspWritten) && (m_connectOptions & WriteIspEnable);
}

bool EcuConnect::wantsSecurityCheck() const
{
    const Ecu* ecu = m_ecu.get();
    return !enginePassive() && !(ecu && ecu->getUnlockDeclined() == 1) && !(m_connectSteps & StepSecurityChecked) &&
           (m_connectOptions & CheckSecurity);
}

void EcuConnect::securityOrSerial()
{
    if (wantsSecurityCheck())
        securityStep();
    else
        afterSecurity();
}

void EcuConnect::afterSecurity()
{
    if (wantsIspEnable())
        ispStep();
    else
        serialStep(0);
}

// --- ISP enable ---

void EcuConnect::ispStep()
{
    connectSignals();
    m_requestCallbacks.finished().connect(this, &EcuConnect::onIspWritten);
    Ecu* ecu = m_ecu.get();
    if (!ecu || !issued(ecu->writeIspEnableCode(kConnectIspEnableCode)))
    {
        m_connectSteps |= StepIspWritten;
        securityOrSerial();
    }
}

void EcuConnect::onIspWritten(EcuError code)
{
    guarded([&] {
        m_currentRequest = 0;
        Ecu* ecu = m_ecu.get();
        const bool declined = ecu && ecu->getUnlockDeclined() != 0;
        if (((code & EcuErrorCancelled) && declined) || !ecu || !ecu->getKiv())
        {
            complete(EcuErrorCancelled);
            return;
        }
        if (code != 0 && (code & EcuErrorCancelled))
        {
            complete(code);
            return;
        }
        if (code == 0 || declined)
            m_connectSteps |= StepIspWritten;
        else
        {
            m_connectSteps &= ~std::uint32_t(StepIspWritten);
            // A write refused once security has been settled would be asked again forever.
            if (m_connectSteps & StepSecurityChecked)
            {
                complete(code);
                return;
            }
        }
        if ((m_connectSteps & StepSecurityChecked) && !wantsSecurityCheck())
            afterSecurity();
        else
            securityStep();
    });
}

// --- security ---

void EcuConnect::securityStep()
{
    connectSignals();
    m_requestCallbacks.finished().connect(this, &EcuConnect::onSecurityChecked);
    Ecu* ecu = m_ecu.get();
    if (!ecu || !issued(ecu->requestSecurity()))
    {
        m_connectSteps |= StepSecurityChecked;
        afterSecurity();
    }
}

void EcuConnect::onSecurityChecked(EcuError code)
{
    guarded([&] {
        m_currentRequest = 0;
        if (code == 0)
        {
            m_connectSteps |= StepSecurityChecked;
            if (!(m_connectSteps & StepIspWritten) && wantsIspEnable())
                ispStep();
            else
                afterSecurity();
        }
        else if ((code & 0xFF) == EcuErrorSecured && (code & ~std::uint32_t(0xFF)) == 0)
        {
            m_connectSteps &= ~std::uint32_t(StepSecurityChecked);
            unlockStep();
        }
        else
            complete(code);
    });
}

bool EcuConnect::sendPassword(const std::string& password)
{
    connectSignals();
    m_requestCallbacks.finished().connect(this, &EcuConnect::onPasswordWritten);
    Ecu* ecu = m_ecu.get();
    return ecu && issued(ecu->setPassword(password));
}

void EcuConnect::unlockStep()
{
    m_currentRequest = 0;
    for (std::size_t i = m_nextPassword; i < m_passwords.size(); ++i)
    {
        if (m_passwords[i].empty())
            continue;
        if (sendPassword(orvo::ToUtf8(m_passwords[i])))
        {
            m_nextPassword = i + 1;
            return;
        }
    }
    m_nextPassword = m_passwords.size();
    IEcuMediator* mediator = m_mediator.get();
    if (!(m_connectSteps & StepStoredPasswordTried))
    {
        m_connectSteps |= StepStoredPasswordTried;
        const orvo::String stored = mediator ? mediator->getStoredPassword() : orvo::String();
        if (!stored.empty() && sendPassword(orvo::ToUtf8(stored)))
            return;
    }
    if (!(m_connectSteps & StepBlankPasswordTried))
    {
        m_connectSteps |= StepBlankPasswordTried;
        if (sendPassword(std::string(6, '\0')))
            return;
    }
    if (!mediator)
    {
        complete(EcuErrorAbortedByUser);
        return;
    }
    orvo::String text;
    int choice = 0;
    mediator->askPassword(text, choice, m_connectReason);
    if (choice == IEcuMediator::PasswordDestroyCalibration)
    {
        connectSignals();
        m_requestCallbacks.finished().connect(this, &EcuConnect::onPasswordWritten);
        if (!m_ecu || !issued(m_ecu->destroySecureCalibration()))
            complete(EcuErrorRequestNotCreated);
    }
    else if (choice == IEcuMediator::PasswordContinueSecured)
    {
        if (m_ecu)
            m_ecu->setUnlockDeclined(1);
        afterSecurity();
    }
    else if (!text.empty() && choice != IEcuMediator::PasswordCancel)
    {
        if (!sendPassword(orvo::ToUtf8(text)))
            complete(EcuErrorRequestNotCreated);
    }
    else
        complete(EcuErrorAbortedByUser);
}

void EcuConnect::onPasswordWritten(EcuError code)
{
    guarded([&] {
        m_currentRequest = 0;
        // A link that failed under the password write fails the security request too.
        if (code & (EcuErrorCancelled | 0xFF00u))
        {
            complete(code);
            return;
        }
        securityStep();
    });
}

// --- serial number ---

void EcuConnect::serialStep(int index)
{
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    if (!kiv)
    {
        complete(EcuErrorDefinitionFile);
        return;
    }
    const EcuString* object = kiv->getSerialNumberObject();
    if (!object || !object->dataRef().hasAddress())
    {
        finishStep();
        return;
    }
    const EcuDataRef ref = object->dataRef();
    const int count = object->length();
    if (index < count)
    {
        if (index == 0)
        {
            m_serialBytes.clear();
            m_serialBytes.reserve(std::size_t(count) * ref.size);
            message(orvo::translate("Reading serial number..."), CommsMsgInfo);
        }
        connectSignals();
        m_requestCallbacks.operation().connect(this, &EcuConnect::onSerialBlock);
        m_requestCallbacks.finished().connect(this, &EcuTransaction::fail);
        m_requestCallbacks.setTag(index);
        const EcuDataRef element{ref.address + std::uint32_t(index) * ref.size, ref.size, ref.addressExtension};
        if (!issued(ecu->readWrite(comms::Command(element, comms::CommandRead), -1, -1)))
            complete(EcuErrorRequestNotCreated);
        return;
    }
    ecu->setSerialBytes(m_serialBytes);
    message(orvo::translate("Read serial number successfully."), CommsMsgInfo);
    finishStep();
}

void EcuConnect::onSerialBlock(const EcuOperation& record, int index)
{
    guarded([&] {
        m_currentRequest = 0;
        if (record.error != 0)
        {
            message(orvo::translate("Failed to read serial number."), CommsMsgError);
            complete(record.error);
            return;
        }
        m_serialBytes.insert(m_serialBytes.end(), record.data.data(), record.data.data() + record.data.size());
        serialStep(index + 1);
    });
}

// --- finish ---

void EcuConnect::finishStep()
{
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    const EcuString* version = kiv ? kiv->findString(orvo::String("copro version")) : nullptr;
    if (!version)
    {
        finish();
        return;
    }
    connectSignals();
    m_requestCallbacks.operation().connect(this, &EcuConnect::onCoProVersion);
    m_requestCallbacks.finished().connect(this, &EcuTransaction::fail);
    message(orvo::translate("Reading CoPro version..."), CommsMsgInfo);
    const EcuDataRef ref = version->dataRef();
    const EcuDataRef whole{ref.address, ref.size * version->length(), ref.addressExtension};
    if (!issued(ecu->readWrite(comms::Command(whole, comms::CommandRead), 16, 1)))
    {
        message(orvo::translate("Cannot create CoPro version read request."), CommsMsgError);
        complete(EcuErrorRequestNotCreated);
    }
}

void EcuConnect::onCoProVersion(const EcuOperation& record)
{
    guarded([&] {
        m_currentRequest = 0;
        if (record.error != 0)
        {
            complete(record.error);
            return;
        }
        const std::string text(reinterpret_cast<const char*>(record.data.data()), record.data.size());
        message(orvo::translate("CoPro version: ") + orvo::FromUtf8(text), CommsMsgInfo);
        if (Ecu* ecu = m_ecu.get())
            ecu->setCoProVersion(text);
        finish();
    });
}

void EcuConnect::finish()
{
    warnOutdatedCoPro();
    applyLegacyOptions();
    complete(0);
}

void EcuConnect::warnOutdatedCoPro()
{
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    if (!kiv)
        return;
    const std::string current = trimmed(ecu->coProVersion());
    if (current.empty())
        return;
    const LooseVersion currentVersion(current);
    if (!currentVersion.isValid())
    {
        message(orvo::translate("CoPro version parse failed"), CommsMsgWarning);
        return;
    }
    bool present = false, hasSecond = false;
    const orvo::String minimum = secondText(*kiv, "MIN_COPRO_VERSION", present, hasSecond);
    const LooseVersion minimumVersion(orvo::ToUtf8(minimum));
    if (!minimumVersion.isValid())
        return;
    if (currentVersion < minimumVersion)
    {
        orvo::String text = orvo::translate("CoPro version %0 is outdated and may have compatibility issues with %1.  "
                                            "Upgrading to at least CoPro version %2 is recommended.");
        text = replaceArg(text, "%0", orvo::FromUtf8(current));
        text = replaceArg(text, "%1", kiv->identity().getDescription());
        text = replaceArg(text, "%2", minimum);
        message(text, CommsMsgWarning);
    }
}

void EcuConnect::applyLegacyOptions()
{
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    if (!kiv || !isNativeIdentity(kiv->identity()))
        return;
    bool present = false, hasSecond = false;
    const orvo::String second = secondText(*kiv, "COMMS_READ_OPTIMIZE", present, hasSecond);
    int setting = 0;
    if (present && !hasSecond)
        setting = 1;
    else if (present)
    {
        bool ok = false;
        const bool on = orvo::StringToBool(second, &ok);
        if (!ok)
            throw orvo::Exception(orvo::translate("Not a boolean value: ") + second);
        setting = on ? 1 : 2;
    }
    bool readOpt = setting != 2;
    bool writeOpt = readOpt;
    bool multi = true;
    if (setting == 0)
    {
        const bool isM = kiv->identity().getName() == "ZQ80_M";
        const std::string& text = ecu->coProVersion();
        if (text.empty() && !isM)
            readOpt = false;
        else if (LooseVersion(text).isValid())
        {
            const LooseVersion version(text);
            if (version < LooseVersion(isM ? "02S12" : "03x00"))
            {
                readOpt = writeOpt = false;
                message(orvo::translate("Disabling comms read/write optimizations due to legacy CoPro firmware.  "
                                        "This will result in less efficient bandwidth usage."),
                        CommsMsgInfo);
            }
            if (isM && version < LooseVersion("04S01"))
            {
                message(orvo::translate("Disabling multiple command packets due to legacy CoPro firmware (< 04S01).  "
                                        "This will result in less efficient bandwidth usage."),
                        CommsMsgInfo);
                multi = false;
            }
            else if (!isM && version < LooseVersion("01x07"))
            {
                message(orvo::translate("Disabling multiple command packets due to legacy CoPro firmware (< 01x07).  "
                                        "This will result in less efficient bandwidth usage."),
                        CommsMsgInfo);
                multi = false;
            }
        }
    }
    ecu->comms().setListenerReadOptimisation(readOpt ? 1 : 0);
    ecu->comms().setWriteCoalescing(writeOpt);
    ecu->comms().setReadBatching(multi);
}

// --- definitions ---

EcuError EcuConnect::adoptKivForConnectedEcu()
{
    Ecu* ecu = m_ecu.get();
    EcuIdentity identity = ecu ? ecu->comms().getIdentity() : EcuIdentity();
    identity.setNumber("ConnectReason", m_connectReason);
    return adoptKivForIdentity(identity);
}

bool EcuConnect::refreshInstalledKiv()
{
    Ecu* ecu = m_ecu.get();
    IEcuMediator* mediator = m_mediator.get();
    if (!ecu || !mediator)
        return false;
    const EcuIdentity identity = ecu->getIdentity();
    InstalledDefinitionRecord record;
    if (mediator->findInstalledDefinition(identity, record))
        return adoptKivForIdentity(identity) == 0;
    const orvo::String a = ecu->getKiv() ? ecu->getKiv()->identity().getString("FileSha1") : orvo::String();
    const orvo::String& b = record.fileSha1;
    if (a.empty() || b.empty() || a == b)
        return false;
    return adoptKivForIdentity(identity) == 0;
}

} // namespace orvocom
