#include "orvocom/orvocom_ecuuploadfirmware.h"

#include <chrono>
#include <cstdio>

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_timerservice.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_firmwarefileinfo.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_looseversion.h"
#include "orvocom/orvocom_bytesizetext.h"
#include "orvocom/orvocom_parameter.h"
#include <filesystem>

namespace orvocom {

namespace {
constexpr EcuError kNotOnline = 0x10000000;
constexpr EcuError kNoRequest = 15;
constexpr EcuError kRefusedByCoPro = 24;
constexpr EcuError kResetDeclined = 8;
constexpr EcuError kIdentityNeverSeen = 6;
constexpr char kMinimumCoPro[] = "00X35";
constexpr char kFirstGuardedVersion[] = "02X00";

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n\0", 0, 5);
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n\0", std::string::npos, 5);
    return s.substr(first, last - first + 1);
}
} // namespace

// --- the base: the identity check after programming ---

EcuUploadFirmwareBase::EcuUploadFirmwareBase(const orvo::String& name) : EcuTransaction(name) {}

EcuUploadFirmwareBase::~EcuUploadFirmwareBase() = default;

void EcuUploadFirmwareBase::setFirmwareFile(const orvo::String& path)
{
    EcuIdentity identity;
    const DefinitionFits fits = [this](const EcuIdentity& id) {
        InstalledDefinitionRecord record;
        IEcuMediator* mediator = m_mediator.get();
        return mediator && mediator->findInstalledDefinition(id, record);
    };
    try
    {
        if (readFirmwareIdentity(path, identity, fits))
            m_firmwareIdentity = identity;
    }
    catch (const orvo::Exception&)
    {
        // An unreadable file has no identity; the transfer itself reports the file.
    }
}

std::uint64_t EcuUploadFirmwareBase::nowMs() const
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

void EcuUploadFirmwareBase::requestIdentify()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onIdentifyComplete(result); }); });
    if (!m_ecu || !issued(m_ecu->identify()))
        complete(kNoRequest);
}

void EcuUploadFirmwareBase::retryIdentifyLater()
{
    orvo::TimerService& service = m_timers ? *m_timers : orvo::TimerService::instance();
    m_retryTimer = service.scheduleIn(kRetryMs);
    orvo::GuardedPtr<EcuUploadFirmwareBase> self(this);
    m_retryTimer->fired().connect([self] {
        if (self && self->status() == EcuErrorRunning)
            self->guarded([&] { self->requestIdentify(); });
    });
}

void EcuUploadFirmwareBase::onIdentifyComplete(EcuError result)
{
    m_currentRequest = 0;
    IEcuMediator* mediator = m_mediator.get();
    if (result != 0)
    {
        if (mediator)
            mediator->closeConnection();
        complete(result);
        return;
    }
    const EcuIdentity reported = m_ecu ? m_ecu->comms().getIdentity() : EcuIdentity();
    if (m_firmwareIdentity.compare(reported) || m_firmwareIdentity.withoutBuildDetails().compare(reported))
    {
        // The new firmware brings its own definition: install it as a connect would.
        EcuIdentity identity = reported;
        identity.setNumber("ConnectReason", 2);
        const EcuError adopted = adoptKivForIdentity(identity);
        if (adopted == EcuErrorBusy)
        {
            retryIdentifyLater();
            return;
        }
        if (status() != EcuErrorRunning)
            return; // the adoption completed the transaction (no definition, save declined)
        message(orvo::translate("ECU name verified"), CommsMsgInfo);
        complete(adopted);
        return;
    }
    const std::uint64_t waited = nowMs() - m_lastIdentifyTick;
    if (!m_resetRequested)
    {
        if (waited > kResetAfterMs)
        {
            if (mediator)
                mediator->requestEcuReset(7);
            m_resetRequested = true;
            m_lastIdentifyTick = nowMs();
        }
        retryIdentifyLater();
        return;
    }
    if (waited > kGiveUpAfterMs)
    {
        message(orvo::translate("ECU name verification failed"), CommsMsgError);
        orvo::GuardedPtr<IEcuMediator> keep(mediator);
        complete(kIdentityNeverSeen);
        if (IEcuMediator* m = keep.get())
            m->closeConnection();
        return;
    }
    retryIdentifyLater();
}

// --- the main image ---

EcuUploadFirmware::EcuUploadFirmware(const orvo::String& path)
    : EcuUploadFirmwareBase(orvo::translate("Program Firmware (fin)")), m_firmwarePath(path)
{
    setFirmwareFile(path);
}

EcuUploadFirmware::EcuUploadFirmware(const orvo::String& path, const EcuIdentity& identity)
    : EcuUploadFirmwareBase(orvo::translate("Program Firmware (fin)")), m_firmwarePath(path)
{
    m_firmwareIdentity = identity;
}

bool EcuUploadFirmware::run()
{
    if (!isOnline())
    {
        complete(kNotOnline);
        return false;
    }
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    if (m_skipIfSameBaseType)
    {
        if (!kiv)
            throw orvo::Exception(orvo::translate("Invalid ECU definition pointer"));
        if (kiv->identity().withoutBuildDetails().compare(m_firmwareIdentity) || kiv->identity().compare(m_firmwareIdentity))
        {
            message(orvo::String(orvo::translate("Base ECU type is already %0, skipping upgrade..."))
                        .arg(m_firmwareIdentity.getDescription())
                        .str(),
                    CommsMsgInfo);
            complete(0);
            return true;
        }
    }
    if (kiv && !kiv->identity().isA2l())
        readCoProVersion();
    else
        sendFirmware();
    return true;
}

void EcuUploadFirmware::readCoProVersion()
{
    Kiv* kiv = m_ecu->getKiv();
    const EcuString* version = kiv ? kiv->findString(orvo::String("copro version")) : nullptr;
    if (!version)
    {
        enableIsp();
        return;
    }
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onCoProVersion(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    message(orvo::translate("Reading CoPro version..."), CommsMsgInfo);
    const EcuDataRef ref = version->dataRef();
    const EcuDataRef whole{ref.address, ref.size * version->length(), ref.addressExtension};
    if (!issued(m_ecu->readWrite(comms::Command(whole, comms::CommandRead), 16, -1)))
        complete(17);
}

bool EcuUploadFirmware::coProVersionAllows(const std::string& current)
{
    if (current.empty())
        return true;
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const std::string name = kiv ? orvo::ToUtf8(kiv->identity().getName()) : std::string();
    if (name.rfind("QDI80", 0) != 0 && name.rfind("ZQ80", 0) != 0)
        return true;
    const std::string version = orvo::ToUtf8(m_firmwareIdentity.getVersion());
    FirmwareVersion firmware, guarded, minimum;
    if (!FirmwareVersion::tryParse(version, firmware) || !FirmwareVersion::tryParse(kFirstGuardedVersion, guarded) ||
        !FirmwareVersion::tryParse(kMinimumCoPro, minimum))
        return true;
    if (firmware < guarded)
        return true;
    const LooseVersion coPro(current);
    if (!coPro.isValid() || !(coPro < LooseVersion(kMinimumCoPro)))
        return true;
    message(orvo::String(orvo::translate(
                "%0 upgrade to version %1 failed: ECU must be running CoPro version of at least %2.  Current CoPro: %3."))
                .arg(name)
                .arg(version)
                .arg(kMinimumCoPro)
                .arg(current)
                .str(),
            CommsMsgError);
    return false;
}

void EcuUploadFirmware::onCoProVersion(const EcuOperation& record)
{
    m_currentRequest = 0;
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    const std::string text = trimmed(std::string(record.data.begin(), record.data.end()));
    message(orvo::translate("CoPro version: ") + orvo::FromUtf8(text), CommsMsgInfo);
    if (coProVersionAllows(text))
        enableIsp();
    else
        complete(kRefusedByCoPro);
}

void EcuUploadFirmware::enableIsp()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onIspEnabled(result); }); });
    message(orvo::translate("Enabling ISP..."), CommsMsgInfo);
    if (!issued(m_ecu->writeIspEnableCode(kIspEnableCode)))
    {
        message(orvo::translate("Could not create ISP Enable request.  Is the \"ISP Enable Code\" channel missing in "
                                "the KIV file?."),
                CommsMsgError);
        complete(kNoRequest);
    }
}

void EcuUploadFirmware::onIspEnabled(EcuError result)
{
    m_currentRequest = 0;
    if (result != 0)
        complete(result);
    else
        sendFirmware();
}

void EcuUploadFirmware::sendFirmware()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onFirmwareSent(result); }); });
    startStopwatch();
    if (m_firmwareIdentity.size() == 0)
        message(orvo::translate("Programming Firmware..."), CommsMsgInfo);
    else
        message(orvo::String(orvo::translate("Programming %0 Firmware..."))
                    .arg(m_firmwareIdentity.getDescription())
                    .str(),
                CommsMsgInfo);
    if (!issued(m_ecu->transferBlock(m_firmwarePath, EcuIdentity())))
        complete(kNoRequest);
}

void EcuUploadFirmware::onFirmwareSent(EcuError result)
{
    stopStopwatch();
    m_currentRequest = 0;
    if (result != 0)
    {
        complete(result);
        return;
    }
    const orvo::String what =
        m_firmwareIdentity.size() == 0 ? orvo::translate("firmware") : m_firmwareIdentity.getDescription();
    message(orvo::String(orvo::translate("Programmed %0 in %1 seconds.")).arg(what).arg(elapsedSecondsText()).str(),
            CommsMsgInfo);
    IEcuMediator* mediator = m_mediator.get();
    if (m_baudRateAfter != 0 && mediator && mediator->getLastBaudRate() != 0 &&
        mediator->getLastBaudRate() != m_baudRateAfter)
    {
        message(orvo::String(orvo::translate("Setting baudrate to %1.")).arg(m_baudRateAfter).str(), CommsMsgInfo);
        mediator->changeBaudRate(m_baudRateAfter);
    }
    if (mediator && !mediator->requestEcuReset(2))
    {
        complete(kResetDeclined);
        return;
    }
    if (m_firmwareIdentity.size() != 0 && m_verifyIdentityAfter)
    {
        m_lastIdentifyTick = nowMs();
        message(orvo::String(orvo::translate("Checking updated ECU identity is \"%0\""))
                    .arg(m_firmwareIdentity.getDescription())
                    .str(),
                CommsMsgInfo);
        requestIdentify();
        return;
    }
    complete(0);
}

// --- the co-processor image ---

namespace {
const MetaObject* resetBootChannel(Kiv* kiv)
{
    if (!kiv)
        return nullptr;
    const orvo::String name("CoProResetBoot");
    if (const Parameter* p = kiv->findParameter(name))
        return p;
    return kiv->findString(name);
}

bool isBootloaderDefinition(const Kiv& kiv)
{
    const std::string name = trimmed(orvo::ToUtf8(kiv.identity().getName()));
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "CPB") == 0)
        return true;
    for (const Kiv::MetaEntry& e : kiv.metaEntries())
        if (!e.empty() && e.front() == orvo::String("COPRO_BOOTLOADER"))
            return true;
    return false;
}

std::uint64_t ispLimit(const Kiv& kiv)
{
    for (const Kiv::MetaEntry& e : kiv.metaEntries())
        if (e.size() >= 2 && e.front() == orvo::String("COPRO_ISP_MAX_SIZE_BYTES"))
        {
            const std::string text = orvo::ToUtf8(e[1]);
            char* end = nullptr;
            const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
            if (end && end != text.c_str())
                return v;
        }
    return EcuUploadCoProcessorFirmware::kDefaultIspLimit;
}
} // namespace

EcuUploadCoProcessorFirmware::EcuUploadCoProcessorFirmware(const orvo::String& path)
    : EcuUploadFirmwareBase(orvo::translate("Program Firmware (bin)")), m_firmwarePath(path)
{
    setFirmwareFile(path);
}

orvo::String EcuUploadCoProcessorFirmware::description() const
{
    return m_firmwareIdentity.size() == 0 ? orvo::translate("Co-Processor") : m_firmwareIdentity.getDescription();
}

bool EcuUploadCoProcessorFirmware::run()
{
    if (!isOnline())
    {
        complete(kNotOnline);
        return false;
    }
    if (m_firmwareIdentity.size() == 0)
    {
        FirmwareFileInfo info;
        try
        {
            firmwareFileInfo(m_firmwarePath, info);
            m_firmwareIdentity = info.identity;
        }
        catch (const orvo::Exception&)
        {
            // The transfer reports an unreadable file.
        }
    }
    message(orvo::String(orvo::translate("Programming %0 Firmware...")).arg(description()).str(), CommsMsgInfo);
    Kiv* kiv = m_ecu->getKiv();
    if (!resetBootChannel(kiv))
    {
        sendBinary();
        return true;
    }
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(std::filesystem::path(orvo::ToUtf8(m_firmwarePath)), ec);
    message(orvo::String(orvo::translate("Firmware image size: %0")).arg(formatByteSize(ec ? 0 : size)).str(),
            CommsMsgInfo);
    const std::uint64_t limit = ispLimit(*kiv);
    message(orvo::String(orvo::translate("Max image size without reset: %0")).arg(formatByteSize(limit)).str(),
            CommsMsgInfo);
    if (!ec && size > limit)
        checkResetBootSupport();
    else
    {
        message(orvo::translate("Bootloader reset not required"), CommsMsgInfo);
        sendBinary();
    }
    return true;
}

void EcuUploadCoProcessorFirmware::checkResetBootSupport()
{
    message(orvo::translate("Checking support for bootloader reset..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onResetBootRead(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    const MetaObject* channel = resetBootChannel(m_ecu->getKiv());
    if (!channel || !issued(m_ecu->readWrite(comms::Command(channel->getAddressRange(), comms::CommandRead), -1, -1)))
        complete(kNoRequest);
}

void EcuUploadCoProcessorFirmware::onResetBootRead(const EcuOperation& record)
{
    m_currentRequest = 0;
    const MetaObject* channel = resetBootChannel(m_ecu ? m_ecu->getKiv() : nullptr);
    if (!channel)
    {
        complete(45);
        return;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < record.data.size() && i < 8; ++i)
        value = (value << 8) | record.data[i];
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    if (value == 0)
    {
        message(orvo::translate("Bootloader reset not supported"), CommsMsgError);
        complete(16);
        return;
    }
    message(orvo::translate("Resetting to bootloader..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError, int) { guarded([&] { onResetBootWritten(); }); });
    EcuDataRef code = channel->getAddressRange();
    code.size = 1;
    comms::Command write(code, comms::CommandWrite, comms::Command::NoReply, false);
    write.data = SmallBuffer{kResetBootCode};
    if (!issued(m_ecu->readWrite(write, 0, -1)))
        complete(kNoRequest);
}

void EcuUploadCoProcessorFirmware::onResetBootWritten()
{
    m_currentRequest = 0;
    message(orvo::translate("Waiting for reset..."), CommsMsgInfo);
    if (IEcuMediator* mediator = m_mediator.get())
        mediator->onEcuIdentified(EcuIdentity(), -1, 0);
    orvo::TimerService& service = m_timers ? *m_timers : orvo::TimerService::instance();
    m_waitTimer = service.scheduleIn(kResetWaitMs);
    orvo::GuardedPtr<EcuUploadCoProcessorFirmware> self(this);
    m_waitTimer->fired().connect([self] {
        if (self && self->status() == EcuErrorRunning)
            self->guarded([&] { self->checkForBootloader(); });
    });
}

void EcuUploadCoProcessorFirmware::checkForBootloader()
{
    message(orvo::translate("Checking for bootloader..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) {
        guarded([&] { onBootloaderIdentified(result); });
    });
    if (!issued(m_ecu->identify()))
        complete(kNoRequest);
}

void EcuUploadCoProcessorFirmware::onBootloaderIdentified(EcuError result)
{
    m_currentRequest = 0;
    if (result != 0)
    {
        complete(result);
        return;
    }
    const EcuIdentity reported = m_ecu->comms().getIdentity();
    Kiv* kiv = m_ecu->getKiv();
    if (!kiv || !kiv->identity().compare(reported))
    {
        IEcuMediator* mediator = m_mediator.get();
        orvo::RefCountedGuardedPtr<Kiv> loaded;
        try
        {
            if (mediator)
                loaded = mediator->openKiv(reported);
        }
        catch (const std::exception&)
        {
            loaded.reset();
        }
        if (!loaded)
        {
            complete(5);
            return;
        }
        if (!mediator->checkAndPromptSave())
        {
            complete(kResetDeclined);
            return;
        }
        mediator->setKiv(orvo::GuardedPtr<Kiv>(loaded.get()));
        refreshEcu();
        if (!m_ecu)
            return;
        mediator->onEcuIdentified(reported, m_ecu->getPortKind(), m_ecu->lastBaudRate());
        if (!m_ecu->comms().engine())
            return;
        kiv = m_ecu->getKiv();
    }
    if (kiv && isBootloaderDefinition(*kiv))
    {
        message(orvo::translate("Bootloader confirmed.  Programming..."), CommsMsgInfo);
        sendBinary();
        return;
    }
    message(orvo::translate("Bootloader reset failed - loaded KIV file does not appear to be a bootloader KIV "
                            "//[META,COPRO_BOOTLOADER]."),
            CommsMsgError);
    complete(kIdentityNeverSeen);
}

void EcuUploadCoProcessorFirmware::sendBinary()
{
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onBinarySent(result); }); });
    startStopwatch();
    message(orvo::translate("Sending Binary..."), CommsMsgInfo);
    if (!issued(m_ecu->transferBlockKind6(m_firmwarePath)))
        complete(kNoRequest);
}

void EcuUploadCoProcessorFirmware::onBinarySent(EcuError result)
{
    stopStopwatch();
    m_currentRequest = 0;
    if (result != 0)
        message(orvo::String(orvo::translate("Failed programming %0.")).arg(description()).str(), CommsMsgError);
    else
    {
        message(orvo::String(orvo::translate("Programmed %0 in %1 seconds."))
                    .arg(description())
                    .arg(elapsedSecondsText())
                    .str(),
                CommsMsgInfo);
    }
    if (m_firmwareIdentity.size() == 0)
    {
        message(orvo::translate("Re-connecting to ECU.  This may take several seconds."), CommsMsgInfo);
        orvo::RefCountedGuardedPtr<EcuTransaction> after(next());
        orvo::RefCountedGuardedPtr<EcuTransaction> connect(new EcuConnect(0));
        if (after)
            connect->setNext(after.get());
        setNext(connect.get());
        complete(result);
        return;
    }
    m_lastIdentifyTick = nowMs();
    requestIdentify();
}

} // namespace orvocom
