#include "orvocom/xcp/orvocom_xcpsession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_orvcap_sink.h"
#include "orvo/orvo_string.h"
#include "orvocom/xcp/orvocom_xcpcommandtables.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcprequestunlock.h"
#include "orvocom/xcp/orvocom_xcpseedandkey.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcpstatusmonitor.h"
#include "orvocom/xcp/orvocom_xcpdatalistener.h"
#include "orvocom/xcp/orvocom_xcpwritequeue.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

namespace {

constexpr std::uint8_t kCmdSynch = 0xFC;
constexpr std::uint8_t kSessionCmdDisconnect = 0xFE;
constexpr std::uint8_t kErrCmdSynch = 0x00;
constexpr std::uint8_t kErrCmdBusy = 0x10;
constexpr std::uint8_t kErrCmdUnknown = 0x20;
constexpr std::uint8_t kEvCmdPending = 0x05;
constexpr EcuError kTimeout = 0x4002000;
// While a reply is due, or just after one (the next command of a burst follows within
// microseconds), the link is polled briefly before the thread sleeps: waking a sleeping thread
// costs more than a loopback or LAN reply takes.
constexpr std::uint32_t kSpinMicros = 200;

void traceNotification(orvo::orvcap::Sink& sink, const XcpNotification& n)
{
    std::string text;
    orvo::orvcap::RecordKind kind = orvo::orvcap::RecordKind::Information;
    switch (n.kind)
    {
    case XcpNotification::Message:
        if (n.level == 1)
            return;
        text = n.text;
        kind = n.level == 3 ? orvo::orvcap::RecordKind::Error
               : n.level == 2 ? orvo::orvcap::RecordKind::Warning
                              : orvo::orvcap::RecordKind::Information;
        break;
    case XcpNotification::Error:
    case XcpNotification::RequestCode:
        // An error answer is traced with the name of the command it refused.
        text = n.text.empty() ? orvo::ToUtf8(ecuErrorDescription(n.code))
                              : n.text + ": " + orvo::ToUtf8(ecuErrorDescription(n.code));
        kind = orvo::orvcap::RecordKind::Error;
        break;
    case XcpNotification::Status:
    {
        char b[64];
        std::snprintf(b, sizeof b, "XCP Status: %02X %02X %02X %04X", n.status.sessionStatus,
                      n.status.protectionStatus, n.status.following, n.status.configurationId);
        text = b;
        break;
    }
    case XcpNotification::LinkState:
    {
        if (n.errorFlag)
            return;
        static const char* const names[] = {"XCP: Disconnected", "XCP: Disconnecting", "XCP: Connecting",
                                            "XCP: Connected"};
        if (n.linkState > 3)
            return;
        text = names[n.linkState];
        break;
    }
    default:
        return;
    }
    orvo::orvcap::TraceRecord record;
    record.time = XcpSession::nowUs();
    record.kind = kind;
    record.tag = orvo::orvcap::kTextTag;
    const orvo::orvcap::PayloadPiece piece{text.data(), text.size()};
    sink.write(record, &piece, 1);
}

} // namespace

XcpNotificationSink::~XcpNotificationSink() = default;

XcpSession::XcpSession(XcpNotificationSink& worker, std::unique_ptr<XcpTransport> transport,
                       std::shared_ptr<orvo::orvcap::Sink> trace)
    : m_worker(worker), m_transport(std::move(transport)), m_trace(std::move(trace)),
      m_settings(std::make_unique<XcpSettings>())
{
    m_transport->applySettings(*m_settings);
    m_pool.reserve(kSlotCount);
    for (std::size_t i = 0; i < kSlotCount; ++i)
    {
        m_pool.push_back(std::make_unique<XcpPacketSlot>());
        m_free.push_back(m_pool.back().get());
    }
    m_monitor = std::make_unique<XcpStatusMonitor>(*this);
}

XcpSession::~XcpSession()
{
    // Requests release their MTA claims into this session as they go.
    m_requests.clear();
    m_listener.reset();
    m_writeQueue.reset();
    m_monitor.reset();
}

std::uint32_t XcpSession::nowMs()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t XcpSession::nowUs()
{
    using namespace std::chrono;
    return std::uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- commands ---

void XcpSession::addRequest(std::unique_ptr<XcpRequest> request)
{
    m_requests.push_back(std::move(request));
}

void XcpSession::cancelRequest(std::uint64_t id)
{
    for (auto& r : m_requests)
        if (r->id() == id)
        {
            r->cancel();
            return;
        }
}

void XcpSession::setSettings(std::unique_ptr<XcpSettings> settings)
{
    if (!settings)
        return;
    m_settings = std::move(settings);
    m_transport->applySettings(*m_settings);
    m_seedAndKey.clear();
    m_seedAndKeyLoaded = false;
}

// --- services ---

XcpPacketSlot* XcpSession::allocPacket(XcpRequest* owner)
{
    if (m_free.empty())
        return nullptr;
    XcpPacketSlot* slot = m_free.front();
    m_free.pop_front();
    slot->reset();
    slot->owner = owner;
    slot->timeoutMs = m_settings->t1();
    m_queued.push_back(slot);
    return slot;
}

bool XcpSession::isCommandSupported(std::uint16_t code) const
{
    if (code < 256)
        return !m_unsupported.test(code);
    return m_unsupportedHigh.count(code) == 0;
}

void XcpSession::queueUnlock(std::uint8_t resource)
{
    m_requests.push_front(std::make_unique<XcpRequestUnlock>(*this, resource));
}

XcpSeedAndKey* XcpSession::findSeedAndKeyHandler(std::uint8_t resource)
{
    if (!m_seedAndKeyLoaded)
    {
        m_seedAndKeyLoaded = true;
        if (m_settings->seedAndKey)
            m_seedAndKey = m_settings->seedAndKey();
    }
    if (resource == 0)
        return nullptr;
    for (auto& handler : m_seedAndKey)
    {
        std::uint8_t privileges = 0;
        if (handler && handler->isLoaded() && handler->getAvailablePrivileges(privileges) == 0 && privileges != 0)
            return handler.get();
    }
    return nullptr;
}

bool XcpSession::claimMta(XcpRequest* request)
{
    if (!m_mtaOwner)
        m_mtaOwner = request;
    return m_mtaOwner == request;
}

void XcpSession::releaseMta(XcpRequest* request)
{
    if (m_mtaOwner != request)
        throw orvo::Exception("Unlock MTA: Invalid request");
    m_mtaOwner = nullptr;
}

void XcpSession::setState(std::uint32_t state)
{
    if (state == m_linkState)
        return;
    m_linkState = state;
    XcpNotification n;
    n.kind = XcpNotification::LinkState;
    n.linkState = state;
    n.errorFlag = errorFlag();
    n.stateChange = true;
    postNotification(std::move(n));
}

void XcpSession::addIdentityValue(const std::string& name, const std::string& text)
{
    m_identity.emplace_back(name, text);
    XcpNotification n;
    n.kind = XcpNotification::Identity;
    n.identity = m_identity;
    postNotification(std::move(n));
}

void XcpSession::setIdentityValues(XcpIdentityValues values)
{
    m_identity = std::move(values);
    XcpNotification n;
    n.kind = XcpNotification::Identity;
    n.identity = m_identity;
    postNotification(std::move(n));
}

void XcpSession::postNotification(XcpNotification&& notification)
{
    if (m_trace)
        traceNotification(*m_trace, notification);
    m_worker.postNotification(std::move(notification));
}

EcuDataRef XcpSession::translate(const EcuDataRef& range) const
{
    return m_settings->translate(range);
}

void XcpSession::postProgress(std::uint64_t id, double fraction)
{
    XcpNotification n;
    n.kind = XcpNotification::Progress;
    n.id = id;
    n.progress = fraction;
    postNotification(std::move(n));
}

bool XcpSession::isSlaveBlockUsable() const
{
    return m_connection.slaveBlockMode() && !m_slaveBlockOff && m_transport->isBlockModeAllowed();
}

void XcpSession::resetBeforeConnect()
{
    failPendingOperations();
    m_connection = XcpConnectionInfo();
}

void XcpSession::storeConnectionInfo(const XcpConnectionInfo& info)
{
    m_connection = info;
    m_slaveBlockActive = false;
    const unsigned ag = info.ag();
    std::uint16_t tag = 11;
    if (ag == 1 || ag == 2 || ag == 4)
        tag = std::uint16_t((info.bigEndian() ? 16 : 13) + (ag == 1 ? 0 : ag == 2 ? 1 : 2));
    m_transport->setTraceTag(tag);
}

// --- the loop ---

void XcpSession::step()
{
    if (!m_transport->isOpen())
    {
        if (m_transport->open() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        else
            m_transport->discardInput();
        return;
    }
    serviceRequests();
    sendQueued();
    receive();
    checkTimeouts();
    reportErrorFlag();
}

bool XcpSession::callIssue(XcpRequest& request)
{
    try
    {
        return request.issue();
    }
    catch (const orvo::InternalException&)
    {
        throw;
    }
    catch (const orvo::Exception& e)
    {
        requestFailed(request, orvo::ToUtf8(e.message()));
    }
    catch (const std::exception& e)
    {
        requestFailed(request, e.what());
    }
    return false;
}

void XcpSession::callResponse(XcpRequest& request, XcpPacketSlot& slot)
{
    try
    {
        request.onResponse(slot);
    }
    catch (const orvo::InternalException&)
    {
        throw;
    }
    catch (const orvo::Exception& e)
    {
        requestFailed(request, orvo::ToUtf8(e.message()));
    }
    catch (const std::exception& e)
    {
        requestFailed(request, e.what());
    }
}

void XcpSession::requestFailed(XcpRequest& request, const std::string& text)
{
    // What a request throws ends that request, not the session.
    request.reportError(text);
    XcpNotification n;
    n.kind = XcpNotification::Error;
    n.id = request.id();
    n.code = EcuErrorException;
    postNotification(std::move(n));
    if (!request.isFinished())
        request.complete(EcuErrorException);
}

void XcpSession::serviceRequests()
{
    bool serviced = false;
    bool suppressed = false;
    for (auto it = m_requests.begin(); it != m_requests.end();)
    {
        XcpRequest* r = it->get();
        if (r->isFinished())
        {
            dropPacketsOf(r);
            XcpNotification n;
            n.kind = XcpNotification::Completion;
            n.id = r->id();
            n.code = r->completion();
            r->fillCompletion(n);
            it = m_requests.erase(it);
            // Unlocks queued by the session itself have no owner to hear of them.
            if (n.id != 0 || n.completion)
                postNotification(std::move(n));
            continue;
        }
        if (!serviced)
        {
            serviced = true;
            if (!m_outstanding.empty() && r->exclusive() && m_outstanding.front()->owner != r)
                return;
            callIssue(*r);
            if (r->suppressIdleServices())
                suppressed = true;
        }
        ++it;
    }
    if ((m_requests.empty() || !m_requests.front()->exclusive()) && m_linkState == Connected && !suppressed)
        serviceIdle();
}

void XcpSession::serviceIdle()
{
    if (m_queued.empty() && !m_mtaOwner)
        callIssue(*m_monitor);
    if (m_writeQueue && m_queued.empty() && !m_mtaOwner)
        callIssue(*m_writeQueue);
    if (m_listener && m_queued.empty() && !m_mtaOwner)
        callIssue(*m_listener);
}

void XcpSession::setDataListener(std::unique_ptr<XcpDataListener> listener)
{
    m_listener = std::move(listener);
}

void XcpSession::setWriteQueue(std::unique_ptr<XcpWriteQueue> queue)
{
    m_writeQueue = std::move(queue);
}

void XcpSession::sendQueued()
{
    if (!m_outstanding.empty() || m_queued.empty())
        return;
    const std::uint64_t start = nowUs();
    XcpPacketSlot* previous = nullptr;
    std::uint64_t previousSent = 0;
    while (m_outstanding.empty() && !m_queued.empty())
    {
        if (nowUs() - start > 2000)
            break;
        if (previous && previous->minSeparation)
        {
            const std::uint64_t wait = std::uint64_t(std::min<std::uint8_t>(previous->minSeparation, 20)) * 100;
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(std::int64_t(previousSent + wait) - std::int64_t(nowUs()));
            std::this_thread::sleep_until(until);
        }
        XcpPacketSlot* slot = m_queued.front();
        m_queued.pop_front();
        m_outstanding.push_back(slot);
        slot->sendTime = nowMs();
        previousSent = nowUs();
        const bool raw = slot->expectsNoResponse();
        m_transport->setTraceTag(raw ? 0 : 11);
        const EcuError result = m_transport->write(*slot);
        if (result == 0 && slot->expectedResponses > 1)
            m_slaveBlockActive = true;
        if (result != 0 || raw)
        {
            slot->remainingResponses = 0;
            slot->completion = result;
            complete(slot);
        }
        previous = slot;
    }
}

void XcpSession::receive()
{
    const XcpPacketSlot* waiting = !m_outstanding.empty() ? m_outstanding.front()
                                   : !m_queued.empty()    ? m_queued.front()
                                                          : nullptr;
    if ((!waiting || waiting->expectsNoResponse()) && !m_requests.empty() && m_requests.front()->exclusive())
    {
        XcpReceivedPacket packet;
        // The exclusive request speaks its own protocol: every identifier is its business.
        packet.acceptAnyIdentifier = true;
        if (m_transport->read(packet) != 0 || packet.bytes.empty())
            return;
        XcpPacketSlot unowned;
        unowned.canId = packet.canId;
        unowned.completion = packet.bytes.isError() ? xcpErrorToCommsError(packet.bytes.size() > 1 ? packet.bytes[1] : 0x31) : 0;
        unowned.response = std::move(packet.bytes);
        unowned.receiveTimestamp = packet.timestamp ? packet.timestamp : nowUs();
        unowned.remainingResponses = 0;
        callResponse(*m_requests.front(), unowned);
        return;
    }

    XcpReceivedPacket packet;
    packet.doNotWait = !m_queued.empty() && m_outstanding.empty();
    if (!m_outstanding.empty() || nowUs() - m_lastCompletionUs < kSpinMicros)
        packet.spinMicros = kSpinMicros;
    if (m_transport->read(packet) != 0 || packet.bytes.empty())
        return;
    if (!packet.timestamp)
        packet.timestamp = nowUs();
    const XcpPacket& bytes = packet.bytes;
    const bool isError = bytes.isError();
    const std::uint8_t code = isError && bytes.size() > 1 ? bytes[1] : 0x31;
    if (isError && bytes.size() > 1 && code == kErrCmdSynch)
    {
        m_transport->discardInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!isError)
    {
        if (m_errorCount > 0)
            --m_errorCount;
    }
    else if (code != 0)
        countError();

    if (m_outstanding.empty())
        return;
    if (m_outstanding.size() >= 2 && !m_slaveBlockActive)
        throw orvo::InternalException("Interleaved commands not supported.");
    XcpPacketSlot* slot = m_outstanding.front();
    slot->receiveTimestamp = packet.timestamp;
    if (bytes.isEvent())
    {
        if (bytes.size() > 1 && bytes[1] == kEvCmdPending)
            slot->sendTime = nowMs();
        return;
    }
    if (bytes.isService())
        return;
    if (isError && bytes.size() > 1 && code == kErrCmdSynch)
    {
        if (!slot->command.empty() && slot->command[0] == kCmdSynch)
        {
            slot->completion = 0;
            slot->response = std::move(packet.bytes);
            slot->remainingResponses = 0;
            complete(slot);
        }
        return;
    }
    if (isError)
    {
        slot->errorByte = code;
        const EcuError mapped = xcpErrorToCommsError(code);
        XcpNotification n;
        n.kind = XcpNotification::Error;
        n.id = slot->owner ? slot->owner->id() : 0;
        n.code = mapped;
        if (const XcpCommandInfo* info = slot->command.empty() ? nullptr : xcpCommandInfo(slot->command.cmd()))
            n.text = info->name;
        postNotification(std::move(n));
        slot->completion = mapped;
        slot->remainingResponses = 0;
    }
    else
    {
        slot->completion = 0;
        if (slot->remainingResponses > 0)
            --slot->remainingResponses;
    }
    slot->response = std::move(packet.bytes);
    complete(slot);
}

void XcpSession::complete(XcpPacketSlot* slot)
{
    m_lastCompletionUs = nowUs();
    callResponse(*m_monitor, *slot);
    if (slot->errorByte == kErrCmdUnknown && !slot->command.empty())
    {
        const std::uint16_t code = slot->command.cmd();
        if (code < 256)
            m_unsupported.set(code);
        else
            m_unsupportedHigh.insert(code);
    }
    if (slot->owner && slot->owner != m_monitor.get())
        callResponse(*slot->owner, *slot);

    if (slot->flags & XcpPacketSlot::Resend)
    {
        slot->flags &= std::uint8_t(~XcpPacketSlot::Resend);
        auto it = std::find(m_outstanding.begin(), m_outstanding.end(), slot);
        if (it != m_outstanding.end())
            m_outstanding.erase(it);
        ++slot->resendCount;
        slot->completion = EcuErrorRunning;
        slot->response.clear();
        slot->remainingResponses = slot->expectedResponses;
        slot->errorByte = 0x31;
        m_queued.push_front(slot);
        return;
    }
    if (slot->remainingResponses == 0)
        releaseSlot(slot);
}

void XcpSession::releaseSlot(XcpPacketSlot* slot)
{
    auto it = std::find(m_outstanding.begin(), m_outstanding.end(), slot);
    if (it != m_outstanding.end())
    {
        m_outstanding.erase(it);
        if (slot->expectedResponses > 1)
            m_slaveBlockActive = false;
    }
    if (std::find(m_free.begin(), m_free.end(), slot) == m_free.end())
    {
        slot->owner = nullptr;
        m_free.push_back(slot);
    }
}

void XcpSession::dropPacketsOf(XcpRequest* request)
{
    for (auto it = m_queued.begin(); it != m_queued.end();)
    {
        if ((*it)->owner == request)
        {
            (*it)->owner = nullptr;
            m_free.push_back(*it);
            it = m_queued.erase(it);
        }
        else
            ++it;
    }
    for (XcpPacketSlot* s : m_outstanding)
        if (s->owner == request)
            s->owner = nullptr;
    for (XcpPacketSlot* s : m_free)
        if (s->owner == request)
            s->owner = nullptr;
}

std::size_t XcpSession::dropQueued(XcpRequest* owner)
{
    std::size_t dropped = 0;
    for (auto it = m_queued.begin(); it != m_queued.end();)
    {
        if ((*it)->owner == owner)
        {
            (*it)->owner = nullptr;
            m_free.push_back(*it);
            it = m_queued.erase(it);
            ++dropped;
        }
        else
            ++it;
    }
    return dropped;
}

void XcpSession::checkTimeouts()
{
    const std::uint32_t now = nowMs();
    for (XcpPacketSlot* slot : m_outstanding)
    {
        if (slot->expectsNoResponse())
            return;
        if (std::uint32_t(now - slot->sendTime) > slot->timeoutMs)
        {
            slot->remainingResponses = 0;
            slot->completion = kTimeout;
            XcpNotification n;
            n.kind = XcpNotification::Error;
            n.id = slot->owner ? slot->owner->id() : 0;
            n.code = kTimeout;
            postNotification(std::move(n));
            countError();
            complete(slot);
            failPendingOperations();
            queueSynch();
            return;
        }
    }
}

void XcpSession::failPendingOperations()
{
    while (!m_queued.empty())
    {
        m_outstanding.push_back(m_queued.front());
        m_queued.pop_front();
    }
    // A slot a request asks to send again goes back to the queue and stays there.
    while (!m_outstanding.empty())
    {
        XcpPacketSlot* slot = m_outstanding.front();
        slot->completion = 32;
        slot->remainingResponses = 0;
        complete(slot);
        if (!m_outstanding.empty() && m_outstanding.front() == slot)
            throw orvo::InternalException(
                "XCP failPendingOperations: an item did not get removed from the pending queue");
    }
    m_slaveBlockActive = false;
}

void XcpSession::queueSynch()
{
    XcpPacketSlot* slot = allocPacket(nullptr);
    if (!slot)
    {
        m_pool.push_back(std::make_unique<XcpPacketSlot>());
        m_free.push_back(m_pool.back().get());
        slot = allocPacket(nullptr);
    }
    slot->command.assign(&kCmdSynch, 1);
}

void XcpSession::countError()
{
    m_errorCount = std::min(m_errorCount + 1, 2);
}

void XcpSession::reportErrorFlag()
{
    const bool flag = errorFlag();
    if (flag == m_reportedErrorFlag)
        return;
    m_reportedErrorFlag = flag;
    XcpNotification n;
    n.kind = XcpNotification::LinkState;
    n.linkState = m_linkState;
    n.errorFlag = flag;
    n.stateChange = false;
    postNotification(std::move(n));
}

void XcpSession::disconnect()
{
    const std::uint32_t start = nowMs();
    std::uint32_t window = 200;
    for (;;)
    {
        XcpPacketSlot slot;
        slot.command.assign(&kSessionCmdDisconnect, 1);
        m_transport->setTraceTag(11);
        m_transport->write(slot);
        const std::uint32_t sent = nowMs();
        do
        {
            XcpReceivedPacket packet;
            if (m_transport->read(packet) == 0 && !packet.bytes.empty())
            {
                if (packet.bytes.isPositive())
                    return;
                if (packet.bytes.isError() && packet.bytes.size() > 1)
                {
                    if (packet.bytes[1] != kErrCmdBusy)
                    {
                        XcpNotification n;
                        n.kind = XcpNotification::Error;
                        n.code = xcpErrorToCommsError(packet.bytes[1]);
                        postNotification(std::move(n));
                        return;
                    }
                    window = 5000;
                    break;
                }
            }
        } while (std::uint32_t(nowMs() - sent) < 10);
        if (std::uint32_t(nowMs() - start) >= window)
            return;
        const std::uint32_t next = sent + 10;
        if (std::int32_t(next - nowMs()) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(next - nowMs()));
    }
}

} // namespace orvocom
