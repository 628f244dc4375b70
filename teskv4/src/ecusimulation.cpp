#include "teskv4/ecusimulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_runnablethread.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_ecuuploadfirmware.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_firmwarefileinfo.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "teskv4/ecusimethernetserver.h"
#include "teskv4/ecusimrawlog.h"
#include "teskv4/ecusimsensorreplay.h"

static_assert(EcuSimulation::kIspEnableCode == orvocom::EcuUploadFirmware::kIspEnableCode,
              "the simulated ECU takes the code the engine's firmware upload writes");

namespace {

using orvocom::EcuDataRef;

std::mutex& instancesMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<EcuSimulation>& slot(int kind)
{
    static std::unique_ptr<EcuSimulation> slots[2];
    return slots[kind];
}

const orvocom::EcuObject* usable(const orvocom::EcuObject* object)
{
    return object && object->dataRef().hasAddress() && object->dataRef().size != 0 ? object : nullptr;
}

const orvocom::EcuObject* channel(const orvocom::Kiv& kiv, const char* name)
{
    return usable(kiv.findParameter(orvo::String(name)));
}

bool parseDecimal(const orvo::String& text, long& value)
{
    const std::string s = orvo::ToUtf8(text);
    if (s.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

} // namespace

EcuSimulation* EcuSimulation::instance(int kind)
{
    if (kind != SerialKind && kind != EthernetKind)
        return nullptr;
    std::lock_guard lock(instancesMutex());
    static const bool registered = [] {
        std::atexit(&EcuSimulation::shutdownAll);
        return true;
    }();
    (void)registered;
    std::unique_ptr<EcuSimulation>& s = slot(kind);
    if (!s)
        s = std::make_unique<EcuSimulation>(kind);
    return s.get();
}

void EcuSimulation::shutdownAll()
{
    std::unique_ptr<EcuSimulation> serial;
    std::unique_ptr<EcuSimulation> ethernet;
    {
        std::lock_guard lock(instancesMutex());
        serial = std::move(slot(SerialKind));
        ethernet = std::move(slot(EthernetKind));
    }
    if (ethernet)
        ethernet->requestStop();
    if (serial)
    {
        serial->stop();
        serial.reset();
    }
    if (ethernet)
    {
        ethernet->stop();
        ethernet.reset();
    }
}

EcuSimulation::EcuSimulation(int kind)
    : m_kind(kind), m_protocol(orvocom::ProtocolInfo::defaultFor(0)), m_linkType(kind == EthernetKind ? "Ethernet" : "COM"),
      m_receiver(std::make_unique<Receiver>(*this))
{
    m_protocol.readLength = 2;
    m_protocol.writeLength = 2;
    m_replay = std::make_unique<EcuSimSensorReplay>();
    m_identity.fill(0);
    m_identity[13] = std::uint8_t(8192 & 0xFF);
    m_identity[14] = std::uint8_t(8192 >> 8);
    firmwareUploaded.connect(m_receiver.get(), &Receiver::firmware);
    coProcessorFirmwareUploaded.connect(m_receiver.get(), &Receiver::coProcessor);
}

EcuSimulation::~EcuSimulation()
{
    stop();
    m_logThread.reset();
    m_receiver.reset();
    m_link.reset();
    m_external.reset();
    m_kiv = nullptr;
}

// --- the thread ---

void EcuSimulation::start()
{
    if (hasThread())
        stop();
    if (m_kind == EthernetKind)
    {
        m_link.reset();
        m_link = m_linkFactory ? m_linkFactory(*this, m_listenAddress)
                               : EcuSimEthernetServer::makeLink(*this, m_listenAddress);
    }
    m_endThread = false;
    orvo::Thread::start();
}

void EcuSimulation::requestStop()
{
    if (m_link)
        m_link->stopService();
    std::lock_guard lock(m_mutex);
    m_requestAvailable.notify_all();
}

void EcuSimulation::run()
{
    orvo::setThreadName("EcuSimulation Thread");
    m_passwordProgress = 0;
    m_state = Idle;
    m_phase = 0;
    setComok(kComokStart);
    m_currentBaud = 0;
    resetTeskBaudEx();
    m_started = std::chrono::steady_clock::now();
    m_lastGood = m_started;
    try
    {
        if (m_kind == EthernetKind && m_link)
            m_link->start();
        while (isRunning() && !m_endThread)
            step();
    }
    catch (...)
    {
        orvo::postSignal(stoppedByError);
    }
    if (m_link)
    {
        try
        {
            m_link->stopService();
        }
        catch (...)
        {
        }
    }
}

void EcuSimulation::serveOnce()
{
    m_stepping = true;
    try
    {
        step();
    }
    catch (...)
    {
        m_stepping = false;
        throw;
    }
    m_stepping = false;
}

void EcuSimulation::step()
{
    inactivityCheck();
    switch (m_state.load())
    {
    case Idle: serveRequest(); break;
    case CalibrationUpload:
    case FirmwareUpload: serveUpload(); break;
    case CalibrationDownload:
    case LogDownload:
    case BootloaderDownload:
    case FirmwareDownload: serveDownload(); break;
    default:
        sendError();
        m_state = Idle;
        break;
    }
}

void EcuSimulation::inactivityCheck()
{
    if (!m_external)
        return;
    if (std::chrono::steady_clock::now() - m_lastGood > m_inactivityLimit)
        resetTeskBaudEx();
}

void EcuSimulation::updateRunTime()
{
    if (!m_runTime)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    const double value = (seconds - m_runTimeOffset) / m_runTimeFactor;
    const std::uint32_t type = m_runTime->getRawType(&m_memory);
    const double whole = std::isfinite(value) ? std::clamp(std::floor(value), 0.0, 4294967295.0) : 0.0;
    m_memory.writeObject(m_runTime, orvocom::Var(std::uint64_t(whole), type));
}

// --- set-up ---

void EcuSimulation::loadDefinition(const orvo::String& linkTypeName, orvocom::Kiv* kiv)
{
    std::lock_guard settings(m_settingsMutex);
    m_secstat = nullptr;
    m_regions.clear();
    m_kiv = kiv;
    if (m_memory.getKiv() != kiv)
        m_memory.bindDefinition(kiv);
    m_linkType = linkTypeName;
    m_comok = m_runTime = m_ftrAck = m_ispEnable = m_teskBaudEx = m_ehlEditEnable = nullptr;
    m_register1 = m_register2 = m_lastFixedText = m_logBuffer = nullptr;
    m_blocks.clear();
    m_baudMap.clear();
    m_baudEnumerated = false;
    m_passwordProgress = 0;
    m_streamCount = 0;
    if (!kiv)
        return;

    m_secstat = channel(*kiv, "secstat");
    m_protocol = orvocom::ProtocolInfo::fromSelection(kiv->defaultProtocol());
    for (const orvocom::Kiv::ConnectionRecord& record : kiv->connections())
        if (record.name.CmpNoCase(linkTypeName) == 0)
        {
            m_protocol = orvocom::ProtocolInfo::fromSelection(kiv->getConnectionProtocol(record));
            break;
        }
    if (m_protocol.isInvalid())
        m_protocol = orvocom::ProtocolInfo::defaultFor(0);

    const orvocom::Security& security = kiv->security();
    for (std::size_t i = 0; i < orvocom::Security::CharCount; ++i)
    {
        const EcuDataRef& ref = security.chars[i].dataRef();
        m_passwordPresent[i] = ref.hasAddress();
        m_passwordAddresses[i] = ref.address;
    }

    if (const orvocom::EcuLogBuffer* log = kiv->getLogBuffer(); log && log->dataRef().hasAddress())
    {
        m_logBuffer = log;
        m_streamCount = log->length();
    }
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
    {
        const orvocom::Region* r = kiv->getRegion(i);
        const EcuDataRef range = r->getRange();
        m_regions.push_back({r->start().address, r->length(), std::uint64_t(range.address) + range.size});
    }

    m_register1 = usable(kiv->getRegister(0));
    m_register2 = usable(kiv->getRegister(1));
    m_comok = channel(*kiv, "comok");
    m_ispEnable = channel(*kiv, "ISP Enable Code");
    if (!m_ispEnable)
        m_ispEnable = usable(kiv->findOption(orvo::String("ISP Enable Code")));
    m_runTime = channel(*kiv, "Run Time");
    if (m_runTime)
    {
        const double factor = m_runTime->getMultiplier().toDouble();
        m_runTimeFactor = factor == 0.0 || std::isnan(factor) ? 1.0 : factor;
        const double offset = m_runTime->getOffset().toDouble();
        m_runTimeOffset = std::isnan(offset) ? 0.0 : offset;
    }
    m_lastFixedText = usable(kiv->getFixedString(orvocom::FeatureCtrlId));
    m_ftrAck = channel(*kiv, "FTR_ACK");

    std::int32_t highest = -1;
    const std::vector<orvocom::Kiv::Blob> blobs = kiv->getBlobs();
    for (const orvocom::Kiv::Blob& b : blobs)
        if (b.first >= 0 && b.first < 4096)
            highest = std::max(highest, b.first);
    m_blocks.resize(std::size_t(highest + 1));
    for (const orvocom::Kiv::Blob& b : blobs)
        if (b.first >= 0 && b.first < 4096 && b.second > 0)
            m_blocks[std::size_t(b.first)].size = std::uint32_t(std::min(b.second, 64 * 1024 * 1024));

    m_teskBaudEx = channel(*kiv, "TeskBaudEx");
    if (m_teskBaudEx)
        if (const orvocom::Enumeration* e = m_teskBaudEx->getEnumeration(&m_memory))
        {
            m_baudEnumerated = true;
            for (std::int32_t i = 0; i < e->getItemCount(); ++i)
            {
                long baud = 0;
                if (parseDecimal(e->getItem(i).text, baud))
                    m_baudMap[e->getItem(i).value.toInt64()] = int(baud);
            }
        }
    m_ehlEditEnable = channel(*kiv, "EHL Edit Enable");
    // The layouts are compiled here, on the GUI thread, so the simulator thread only reads them.
    for (const orvocom::EcuObject* o : {m_secstat, m_comok, m_runTime, m_ftrAck, m_ispEnable, m_teskBaudEx,
                                        m_ehlEditEnable, m_register1, m_register2, m_lastFixedText})
        if (o)
            (void)o->memoryMask();
    writeSerialNumber();
}

void EcuSimulation::setIdentity(const Identity& identity)
{
    m_identity = identity;
    m_memory.writeBytes(EcuDataRef{kIdentityAddress, std::uint32_t(kIdentitySize), 0}, identity.data(),
                        orvocom::KeepState, true);
}

void EcuSimulation::setSerialNumber(std::uint32_t low, std::uint32_t high)
{
    m_serialLow = low;
    m_serialHigh = high;
    if (!m_kiv)
        return;
    writeSerialNumber();
    if (m_kind == EthernetKind && m_link)
        m_link->refreshSerial();
}

void EcuSimulation::writeSerialNumber()
{
    const orvocom::EcuString* serial = m_kiv ? m_kiv->getSerialNumberObject() : nullptr;
    if (!serial || !serial->dataRef().hasAddress() || serial->length() == 0)
        return;
    // Big-endian, as the engine reads the number back.
    const std::uint64_t value = (std::uint64_t(m_serialHigh) << 32) | m_serialLow;
    const std::uint32_t n = std::min<std::uint32_t>(serial->length(), 8);
    std::vector<std::uint8_t> bytes(n);
    for (std::uint32_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t(value >> (8 * (n - 1 - i)));
    m_memory.writeBytes(EcuDataRef{serial->dataRef().address, n, 0}, bytes.data(), orvocom::KeepState, true);
}

void EcuSimulation::setExternalPort(std::unique_ptr<orvocom::comms::Port> port)
{
    const bool wasRunning = isRunning();
    stop();
    m_external = std::move(port);
    m_currentBaud = 0;
    if (wasRunning)
        start();
}

void EcuSimulation::setBaudRate(unsigned baud)
{
    m_defaultBaud = int(baud);
    if (isRunning())
    {
        stop();
        start();
    }
}

bool EcuSimulation::loadSensorLog(const orvo::String& path)
{
    std::lock_guard settings(m_settingsMutex);
    return m_replay->load(path, m_kiv.get());
}

bool EcuSimulation::startSensorReplay()
{
    std::lock_guard settings(m_settingsMutex);
    return m_replay->start();
}

void EcuSimulation::stopSensorReplay()
{
    std::lock_guard settings(m_settingsMutex);
    m_replay->stop();
}

void EcuSimulation::replayTick()
{
    // The replay keeps its own lock, taken before the memory's; no settings lock on the
    // engine's reader thread.
    m_replay->tick(m_memory);
}

void EcuSimulation::createLog(CreateRawLogRequest request)
{
    orvo::RefCountedGuardedPtr<orvocom::Calibration> copy;
    {
        std::lock_guard settings(m_settingsMutex);
        if (m_kiv)
        {
            copy = orvocom::Calibration::create(m_kiv.get());
            if (copy && !copy->copyFromCompatible(m_memory))
                copy.reset();
        }
    }
    if (!copy)
    {
        if (request.completion)
            request.completion(CreateRawLogResult::failed(orvo::String("ECU does not support internal logging")));
        return;
    }
    orvo::RunnableThread* thread = nullptr;
    if (auto* app = orvo::gui::wx::App::instance())
        thread = app->runnableThread();
    if (!thread)
    {
        if (!m_logThread)
        {
            m_logThread = std::make_unique<orvo::RunnableThread>();
            m_logThread->start();
        }
        thread = m_logThread.get();
    }
    postSimulatedRawLogTask(*thread, std::move(request), copy.get());
}

bool EcuSimulation::isSecured()
{
    bool changed = false;
    bool secured = false;
    {
        std::lock_guard settings(m_settingsMutex);
        if (m_kiv && m_secstat)
        {
            const bool now = (m_memory.readObject(m_secstat).toInt64() & 0x80) != 0;
            changed = now != m_secured;
            m_secured = now;
        }
        secured = m_secured;
    }
    if (changed)
        orvo::postSignal(securedChanged, secured);
    return secured;
}

void EcuSimulation::setSecured(bool secured)
{
    {
        std::lock_guard settings(m_settingsMutex);
        if (secured == m_secured)
            return;
        m_secured = secured;
        if (m_secstat)
        {
            std::int64_t v = m_memory.readObject(m_secstat).toInt64();
            v = secured ? (v | 0x80) : (v & ~std::int64_t(0x80));
            m_memory.writeObject(m_secstat, orvocom::Var(std::uint64_t(v), m_secstat->getRawType(&m_memory)));
        }
    }
    orvo::postSignal(securedChanged, secured);
}

bool EcuSimulation::loadCalibration(const orvo::String& path)
{
    try
    {
        orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv = m_kiv;
        orvocom::ICalibration::Messages messages;
        auto cal = orvocom::Calibration::loadFile(path, kiv, messages);
        if (!cal)
            return false;
        std::lock_guard settings(m_settingsMutex);
        return m_memory.copyFrom(*cal);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool EcuSimulation::saveCalibration(const orvo::String& path)
{
    try
    {
        std::lock_guard settings(m_settingsMutex);
        if (!m_kiv)
            return false;
        auto cal = orvocom::Calibration::create(m_kiv.get());
        if (!cal || !cal->copyFromCompatible(m_memory))
            return false;
        orvocom::ICalibration::Messages messages;
        return cal->save(path, messages) == 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void EcuSimulation::setPath(PathKind kind, const orvo::String& path)
{
    if (kind < 0 || kind >= PathCount)
        return;
    std::lock_guard settings(m_settingsMutex);
    m_paths[std::size_t(kind)] = path;
}

orvo::String EcuSimulation::path(PathKind kind) const
{
    if (kind < 0 || kind >= PathCount)
        return {};
    std::lock_guard settings(m_settingsMutex);
    return m_paths[std::size_t(kind)];
}

std::vector<std::uint8_t> EcuSimulation::uploadedFirmware() const
{
    std::lock_guard settings(m_settingsMutex);
    return m_lastFirmware;
}

bool EcuSimulation::engineHistoryWriteAllowed()
{
    if (!m_ehlEditEnable)
        return true;
    return m_memory.readObject(m_ehlEditEnable).toInt64() == kEngineHistoryEditCode;
}

// --- baud-rate emulation of the external port ---

void EcuSimulation::handleTeskBaudEx()
{
    if (!m_external || !m_teskBaudEx)
        return;
    const orvocom::Var raw = m_memory.readObject(m_teskBaudEx);
    long baud = 0;
    if (m_baudEnumerated)
    {
        const auto it = m_baudMap.find(raw.toInt64());
        if (it == m_baudMap.end())
        {
            resetTeskBaudEx();
            return;
        }
        baud = it->second;
    }
    else
    {
        const double real = m_teskBaudEx->rawToReal(raw, orvocom::Axes::empty(), &m_memory).toDouble();
        baud = std::isfinite(real) ? long(real) : 0;
    }
    if (baud <= 0)
    {
        resetTeskBaudEx();
        return;
    }
    if (baud == m_currentBaud)
        return;
    m_external->setBaudRate(unsigned(baud));
    m_currentBaud = int(baud);
    orvo::postSignal(statusMessage, orvo::String("Simulator baud rate set to %1").arg(int(baud)).str());
}

void EcuSimulation::resetTeskBaudEx()
{
    if (!m_external || m_state.load() != Idle || m_currentBaud == m_defaultBaud.load())
        return;
    const int baud = m_defaultBaud.load();
    m_external->setBaudRate(unsigned(baud));
    m_currentBaud = baud;
    orvo::postSignal(statusMessage, orvo::String("Simulator baud rate reset to %1").arg(baud).str());
}

// --- firmware reload ---

void EcuSimulation::reloadFirmware(bool coProcessor)
{
    Identity identity = m_identity;
    stop();
    m_state = Idle;
    m_phase = 0;
    try
    {
        const orvo::String folder = orvo::GetProductFolder(orvo::FolderRoamingAppData, true);
        const orvo::String file = orvo::AppendPath(folder, orvo::String(coProcessor ? "SimCoProISP.bin" : "SimISP.fin"));
        if (!coProcessor)
        {
            const std::vector<std::uint8_t> image = uploadedFirmware();
            orvo::WriteFileBytes(file, image.data(), image.size());
        }
        orvocom::EcuIdentity found;
        orvocom::readFirmwareIdentity(file, found);
        if (found.size() != 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv =
                m_lookup ? m_lookup(found) : orvocom::Kiv::loadKivForIdentity(found);
            if (kiv)
            {
                loadDefinition(m_linkType, kiv.get());
                writeSerialNumber();
                const std::string name = orvo::ToUtf8(kiv->ecuName());
                const std::string version = orvo::ToUtf8(kiv->ecuVersion());
                for (std::size_t i = 0; i < 8; ++i)
                    identity[i] = i < name.size() ? std::uint8_t(name[i]) : 0;
                for (std::size_t i = 0; i < 5; ++i)
                    identity[8 + i] = i < version.size() ? std::uint8_t(version[i]) : 0;
                setIdentity(identity);
            }
        }
    }
    catch (const std::exception&)
    {
    }
    start();
}

// --- the port ---

std::uint32_t EcuSimulation::open()
{
    if (!m_kiv)
        return 5;
    if (!isRunning())
        return 3;
    return orvocom::comms::PortOk;
}

std::uint32_t EcuSimulation::reopen()
{
    return open();
}

std::uint32_t EcuSimulation::close()
{
    return orvocom::comms::PortOk;
}

void EcuSimulation::onBeforeRead()
{
    if (!m_external)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPause > std::chrono::milliseconds(100))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_lastPause = std::chrono::steady_clock::now();
        }
    }
    replayTick();
}

bool EcuSimulation::takeWritten(std::vector<std::uint8_t>& out, unsigned count)
{
    if (count == 0)
        return true;
    if (m_link)
    {
        const std::size_t at = out.size();
        out.resize(at + count);
        const bool ok = m_link->tunnelRead(out.data() + at, count);
        if (!ok)
            out.resize(at);
        return ok;
    }
    if (m_external)
    {
        struct Checker : orvo::PortCanRunChecker
        {
            explicit Checker(EcuSimulation& s) : s(s) {}
            bool canRun() override { return s.serving(); }
            EcuSimulation& s;
        } checker(*this);
        const std::size_t at = out.size();
        const std::uint32_t result = m_external->readAppend(out, count, checker);
        return result == orvocom::comms::PortOk && out.size() == at + count;
    }
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + m_readWait;
    while (m_txQueue.size() < count && serving())
        if (!m_requestAvailable.wait_until(lock, deadline, [&] { return m_txQueue.size() >= count || !serving(); }))
            break;
    const std::size_t moved = std::min<std::size_t>(count, m_txQueue.size());
    out.insert(out.end(), m_txQueue.begin(), m_txQueue.begin() + std::ptrdiff_t(moved));
    m_txQueue.erase(m_txQueue.begin(), m_txQueue.begin() + std::ptrdiff_t(moved));
    return moved == count;
}

bool EcuSimulation::supplyReadData(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return true;
    if (m_link)
        return m_link->tunnelWrite(bytes.data(), unsigned(bytes.size()));
    if (m_external)
        return m_external->writeAll(bytes) == orvocom::comms::PortOk;
    return PortAdapter::supplyReadData(bytes);
}

void EcuSimulation::clearWritten()
{
    if (m_link)
        m_link->tunnelPurge();
    else if (m_external)
        m_external->purge();
    else
        PortAdapter::clearWritten();
}

std::vector<std::uint8_t> EcuSimulation::takeAnswers()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint8_t> out;
    out.swap(m_rxQueue);
    return out;
}

std::size_t EcuSimulation::queuedRequestBytes()
{
    std::lock_guard lock(m_mutex);
    return m_txQueue.size();
}
