#include "orvocom/xcp/orvocom_xcprequestzivaziflash.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_logging.h"
#include "orvocom/orvocom_pgmpackage.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

namespace {

constexpr int kEventFrame = 1;
constexpr int kEventMessage = 2;
constexpr std::uint8_t kCmdDisconnect = 0xFE;
constexpr std::uint32_t kExtendedBit = 0x20000000u;
constexpr int kStateFinished = 9;
constexpr int kStateCancelled = 10;
constexpr int kStateError = 11;

std::string narrow(const wchar_t* text)
{
    return text ? orvo::Utf8FromWideZ(text) : std::string();
}

bool parseIdentifier(const orvo::String& text, std::uint32_t& id, std::string& error)
{
    const std::string t = orvo::ToUtf8(text);
    if (t.empty())
        return true;
    const std::optional<std::int64_t> value = PgmPackage::parseIntegerText(t);
    if (!value || *value < 0 || *value > std::int64_t(orvo::CanId::kExtendedMask))
    {
        error = "Invalid CAN identifier \"" + t + "\"";
        return false;
    }
    id = std::uint32_t(*value);
    return true;
}

} // namespace

XcpRequestZivaziFlash::XcpRequestZivaziFlash(XcpSession& session, std::uint64_t id, orvo::String filePath,
                                             const EcuIdentity& identity, int mode, std::string libraryFolder)
    : XcpRequest(session, id), m_filePath(std::move(filePath)), m_identity(identity), m_mode(mode),
      m_libraryFolder(std::move(libraryFolder))
{
    m_exclusive = true;
    m_suppressIdle = true;
}

XcpRequestZivaziFlash::~XcpRequestZivaziFlash()
{
    m_stop = true;
    // A reflash still running would keep the join waiting: the library is asked to stop first.
    if (m_flash && m_thread.joinable() && !m_threadFinished)
        m_flash->cancel();
    if (m_thread.joinable())
        m_thread.join();
    if (m_flash && m_destroy)
        m_destroy(m_flash);
    m_flash = nullptr;
    m_library.unload();
}

const char* XcpRequestZivaziFlash::stateName(int state)
{
    static const char* const names[] = {"None",        "Initializing", "Begin",        "Connecting",
                                        "SoftBoot",    "Erasing",      "Application",  "Verification",
                                        "ShuttingDown", "Finished",    "Cancelled",    "Error"};
    return state >= 0 && state < int(std::size(names)) ? names[state] : "";
}

bool XcpRequestZivaziFlash::canIdentifiers(const EcuIdentity& identity, int mode, std::uint32_t& tool,
                                           std::uint32_t& ecu, bool& recovery, std::string& error)
{
    tool = 0xF9;
    ecu = 0xFC;
    recovery = false;
    if (orvo::ToUtf8(identity.getName()).rfind("VCU275", 0) == 0)
    {
        if (mode == kModeRecovery)
        {
            tool = 0x65C;
            ecu = 0x60C;
            recovery = true;
        }
        else
        {
            tool = 0x653;
            ecu = 0x603;
        }
    }
    const bool recoveryMode = mode == kModeRecovery;
    const orvo::String toolText = identity.getString(recoveryMode ? "ZivaziRecoveryToolID" : "ZivaziToolID");
    const orvo::String ecuText = identity.getString(recoveryMode ? "ZivaziRecoveryEcuID" : "ZivaziEcuID");
    if (recoveryMode && !ecuText.empty())
        recovery = true;
    return parseIdentifier(toolText, tool, error) && parseIdentifier(ecuText, ecu, error);
}

bool XcpRequestZivaziFlash::load()
{
    // Only an absolute folder from the settings: never the loader's search path or the working folder.
    if (m_libraryFolder.empty() || m_libraryFolder.front() != '/')
    {
        reportError(std::string(kLibraryName) + ": no flash library folder configured");
        return false;
    }
    if (!m_library.load(orvo::FromUtf8(m_libraryFolder + "/" + kLibraryName)))
    {
        reportError(std::string("Failed to load ") + kLibraryName + ": " + orvo::ToUtf8(m_library.lastError()));
        return false;
    }
    m_create = reinterpret_cast<CreateZivaziFlashFn>(m_library.getProc("CreateZivaziFlash"));
    m_destroy = reinterpret_cast<DestroyZivaziFlashFn>(m_library.getProc("DestroyZivaziFlash"));
    if (!m_create || !m_destroy)
    {
        reportError(std::string(kLibraryName) + " does not export CreateZivaziFlash and DestroyZivaziFlash");
        m_library.unload();
        return false;
    }
    m_flash = m_create(this);
    if (!m_flash)
    {
        reportError(std::string(kLibraryName) + ": CreateZivaziFlash failed");
        m_library.unload();
        return false;
    }
    m_thread = std::thread([this] { runFlash(); });
    return true;
}

void XcpRequestZivaziFlash::runFlash()
{
    std::uint32_t tool = 0, ecu = 0;
    bool recovery = false;
    std::string error;
    if (!canIdentifiers(m_identity, m_mode, tool, ecu, recovery, error))
    {
        Event e;
        e.kind = kEventMessage;
        e.severity = 3;
        e.text = error;
        e.state = kStateError;
        push(std::move(e));
        m_threadFinished = true;
        m_session.transport().cancelRead();
        return;
    }
    if (recovery)
    {
        m_toolId = tool;
        m_connected = false;
        m_recovering = true;
        for (int countdown = 12; countdown > 0 && !m_connected && !m_stop; countdown -= 2)
        {
            Event info;
            info.kind = kEventMessage;
            info.text = "Sending the recovery command for " + std::to_string(countdown) +
                        " seconds, please turn on the WakeSwitch and wait for the VCU to connect.";
            push(std::move(info));
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecoveryStepMs);
            while (std::chrono::steady_clock::now() < until && !m_connected && !m_stop)
            {
                Zivazi::CanFrame f;
                f.id = ecu;
                f.length = 8;
                const std::uint8_t request[8] = {0x02, 0x10, 0x02, 0, 0, 0, 0, 0};
                std::memcpy(f.data, request, 8);
                sendFrame(f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        m_recovering = false;
    }
    if (!m_stop)
        m_flash->reflash(tool, ecu, m_filePath.toStdWString().c_str());
    orvo::logging::logInfo(orvo::String("ZivaziFlash: reflash returned"));
    m_flash->finish();
    m_threadFinished = true;
    m_session.transport().cancelRead();
}

void XcpRequestZivaziFlash::push(Event event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
}

void XcpRequestZivaziFlash::sendFrame(const Zivazi::CanFrame& frame)
{
    Event e;
    e.kind = kEventFrame;
    e.frame = frame;
    push(std::move(e));
    m_session.transport().cancelRead();
    std::this_thread::yield();
}

void XcpRequestZivaziFlash::log(int level, const char* source, const char* text)
{
    Event e;
    e.kind = kEventMessage;
    e.severity = level <= 1 ? 0 : 3;
    e.text = std::string(source ? source : "") + ": " + (text ? text : "");
    push(std::move(e));
}

void XcpRequestZivaziFlash::reflashEvent(int state, int progress, int level, const wchar_t* eventName)
{
    Event e;
    e.kind = kEventMessage;
    e.severity = level <= 1 ? 0 : 3;
    const std::string name = narrow(eventName);
    e.text = stateName(state);
    if (name != "ReflashEvent")
        e.text += ": " + name;
    e.progress = progress;
    e.state = state;
    push(std::move(e));
}

void XcpRequestZivaziFlash::debugText(const wchar_t* text)
{
    orvo::logging::logInfo(orvo::FromUtf8("Assembly: " + narrow(text)));
}

void XcpRequestZivaziFlash::cancel()
{
    if (m_flash)
        m_flash->cancel();
    else
        complete(EcuErrorCancelled);
}

bool XcpRequestZivaziFlash::issue()
{
    if (isFinished())
        return false;
    if (!m_flash && !load())
    {
        complete(kFailed);
        return false;
    }
    processEvents();
    return true;
}

void XcpRequestZivaziFlash::processEvents()
{
    for (;;)
    {
        Event e;
        {
            std::lock_guard lock(m_mutex);
            if (m_events.empty())
                break;
            e = std::move(m_events.front());
            m_events.pop_front();
        }
        if (e.kind == kEventFrame)
        {
            XcpPacketSlot* slot = m_session.allocPacket(this);
            if (!slot)
            {
                std::lock_guard lock(m_mutex);
                m_events.push_front(std::move(e));
                return;
            }
            slot->flags |= XcpPacketSlot::NoResponse;
            const bool extended = (e.frame.id & kExtendedBit) != 0;
            slot->canId = orvo::CanId(e.frame.id & orvo::CanId::kExtendedMask, extended);
            slot->command.assign(e.frame.data, std::min<std::size_t>(e.frame.length, 8));
            continue;
        }
        if (e.text != m_lastMessage)
        {
            if (e.severity == 3)
                reportError(e.text);
            else
                reportInfo(e.text);
            m_lastMessage = e.text;
        }
        if (e.progress >= 0)
            m_session.postProgress(m_id, e.progress / 100.0);
        if (e.state == kStateFinished)
            m_status = 0;
        else if (e.state == kStateCancelled)
            m_status = EcuErrorCancelled;
        else if (e.state == kStateError)
            m_status = kFailed;
    }
    finishIfDone();
}

void XcpRequestZivaziFlash::finishIfDone()
{
    if (!m_threadFinished || isFinished())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_events.empty())
            return;
    }
    EcuError status = m_status;
    if (status == kRunning)
    {
        // The library returned without a final state: never counted as flashed.
        reportError("The flash library ended without reporting a result");
        status = kFailed;
    }
    if (XcpPacketSlot* slot = m_session.allocPacket(nullptr))
    {
        slot->flags |= XcpPacketSlot::NoResponse;
        slot->command = XcpPacket{kCmdDisconnect};
    }
    m_session.setState(XcpSession::Disconnected);
    complete(status);
}

void XcpRequestZivaziFlash::onResponse(XcpPacketSlot& slot)
{
    // Our own sent frames come back here too, without an answer.
    if (!m_flash || slot.completion != 0 || slot.response.empty() || !slot.canId)
        return;
    if (slot.response.size() > 8)
        return;
    const orvo::CanId id = *slot.canId;
    if (m_recovering)
    {
        if (!id.isExtended() && id.identifier() == m_toolId && slot.response.size() >= 3 && slot.response[1] == 0x50 &&
            slot.response[2] == 0x02)
        {
            reportInfo("Connected.  Please leave the WakeSwitch on and wait for the flash process to complete.");
            m_connected = true;
        }
        return;
    }
    Zivazi::CanFrame frame;
    frame.id = id.identifier() | (id.isExtended() ? kExtendedBit : 0);
    frame.length = std::uint8_t(slot.response.size());
    std::memcpy(frame.data, slot.response.data(), slot.response.size());
    m_flash->receiveFrame(frame);
}

} // namespace orvocom
