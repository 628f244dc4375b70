#include "orvocom/comms/orvocom_comms_orvocomms.h"

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo/orvo_thread.h"
#include "orvocom/comms/orvocom_comms_datalistenerhandler.h"
#include "orvocom/comms/orvocom_comms_identifyrequest.h"
#include "orvocom/comms/orvocom_comms_pctlrequest.h"
#include "orvocom/comms/orvocom_comms_blobrequest.h"
#include "orvocom/comms/orvocom_comms_blockxferrequest.h"
#include "orvocom/comms/orvocom_comms_unsecuredatarequest.h"
#include "orvocom/comms/orvocom_comms_rwrequest.h"
#include "orvocom/comms/orvocom_comms_xfercalrequest.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/comms/orvocom_comms_securityrequest.h"
#include "orvocom/comms/orvocom_comms_writecache.h"
#include "orvocom/comms/orvocom_comms_writepasswordrequest.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistener.h"
#include "orvocom/orvocom_capturenotes.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_orvocommsfactory.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvocom::comms {

OrvoComms::OrvoComms(const CommsParameters& parameters, std::shared_ptr<OrvoCommsFactory> factory)
    : m_mediator(parameters.mediator), m_listenerSource(parameters.dataListeners), m_capture(parameters.capture),
      m_factory(std::move(factory)), m_gateway(m_factory, m_capture), m_keepAlive(*this, m_keepAliveMutex)
{
    m_writeCache = std::make_unique<WriteCache>(*this);
    m_idlePacket.command = Command::identity();
    if (m_listenerSource)
        m_dataListener = std::make_unique<DataListenerHandler>(*this, *m_listenerSource);
    orvo::logging::logInfo(orvo::String("OrvoComms::OrvoComms"));
    message.connect(this, &OrvoComms::onMessage);
    portOpenFailed.connect(this, &OrvoComms::onPortOpenFailed);
    m_notifier.connect(this, &OrvoComms::processCompleted);
    if (m_factory)
    {
        m_ecuSerial = m_factory->settings().serialNumber;
        if (m_factory->portKind() == PortTypeEthernet)
        {
            m_announcements = std::make_unique<OrvEthernetBroadcastListener>();
            m_announcements->received.connect(this, &OrvoComms::onAnnouncement);
        }
    }
}

OrvoComms::~OrvoComms()
{
    orvo::logging::logInfo(orvo::String("OrvoComms::~OrvoComms"));
    m_destroying = true;
    try
    {
        disconnect(1);
    }
    catch (const std::exception&)
    {
        orvo::logging::logInfo(orvo::String("OrvoComms: exception during disconnect"));
    }
    closeEngine();
    m_thread.reset();
    m_announcements.reset();
    // Requests go before the standing ones and the lists their packets live in.
    m_identifyQueue.clear();
    m_secondQueue.clear();
    m_mainQueue.clear();
}

// --- queues and notification ---

IEcuMediator* OrvoComms::mediator() const
{
    return m_mediator.get();
}

std::uint64_t OrvoComms::nextRequestId()
{
    if (IEcuMediator* m = m_mediator.get())
        return m->nextSequenceNumber();
    return ++m_fallbackIds;
}

std::list<std::unique_ptr<Request>>& OrvoComms::queueOf(Queue queue)
{
    switch (queue)
    {
    case Queue::Identify: return m_identifyQueue;
    case Queue::Second: return m_secondQueue;
    default: return m_mainQueue;
    }
}

PacketList& OrvoComms::listOf(Queue queue)
{
    switch (queue)
    {
    case Queue::Identify: return m_identifyList;
    case Queue::Second: return m_secondList;
    default: return m_mainList;
    }
}

std::uint64_t OrvoComms::enqueue(std::unique_ptr<OrvoCommsRequest> request, Queue queue)
{
    if (m_destroying || !request)
        return 0;
    const std::uint64_t id = request->id();
    {
        std::lock_guard lock(m_mutex);
        m_ids.emplace_back(id, request.get());
        queueOf(queue).push_back(std::move(request));
    }
    notify();
    return id;
}

void OrvoComms::notify()
{
    if (m_notificationPending.exchange(true))
        return;
    if (CommsApi::isDirectDispatch())
    {
        CommsApi::raiseCompletionsPending();
        return;
    }
    if (orvo::SignalChannel::instance().postSignal(m_notifier) == 0)
        m_notificationPending = false;
}

void OrvoComms::wakeWaiters()
{
    std::lock_guard lock(m_mutex);
    m_wake.notify_all();
}

// --- services of the requests ---

void OrvoComms::requestText(std::uint64_t id, const orvo::String& text, CommsMsgLevel level)
{
    writeCaptureNote(m_capture, level, text);
    if (IEcuMediator* m = m_mediator.get())
        m->onStatusText(id, text, level);
}

void OrvoComms::requestError(std::uint64_t id, EcuError code)
{
    writeCaptureNote(m_capture, CommsMsgError, ecuErrorDescription(code));
    if (IEcuMediator* m = m_mediator.get())
        m->onRequestError(id, code);
}

void OrvoComms::requestProgress(std::uint64_t id, double progress)
{
    if (IEcuMediator* m = m_mediator.get())
        m->onRequestProgress(id, progress);
}

void OrvoComms::requestFinished(std::uint64_t id, EcuError code)
{
    if (IEcuMediator* m = m_mediator.get())
        m->onRequestFinished(id, code);
}

void OrvoComms::requestData(std::uint64_t id, const EcuOperation& record)
{
    if (IEcuMediator* m = m_mediator.get())
        m->onRequestData(id, record);
}

void OrvoComms::requestWriteFailure(std::uint64_t id, EcuError code, const EcuOperation& record)
{
    if (IEcuMediator* m = m_mediator.get())
        m->onWriteFailure(id, code, record);
}

void OrvoComms::removePackets(Request* request)
{
    std::vector<Operation*> dropped;
    std::lock_guard send(m_sendLock);
    std::lock_guard lock(m_mutex);
    for (PacketList* list : {&m_completed, &m_identifyList, &m_keepAliveList, &m_exclusiveList, &m_secondList,
                             &m_mainList, &m_dataListenerList})
        list->takeOwnedBy(request, dropped);
    for (Operation* p : dropped)
        m_pool.give(p);
}

int OrvoComms::currentBaudRate() const
{
    const int forced = m_forcedRate.load();
    return forced != 0 ? forced : m_gateway.portRate();
}

void OrvoComms::onIdentified(const std::array<std::uint8_t, kIdentityBytes>& bytes, const EcuIdentity& identity)
{
    m_identityHeader = bytes;
    m_identity = identity;
}

std::size_t OrvoComms::completedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_completed.size();
}

bool OrvoComms::hasWorkerThread() const
{
    return m_thread && m_thread->hasThread();
}

// --- Comms slots ---

EcuError OrvoComms::connect()
{
    orvo::logging::logInfo(orvo::String("OrvoComms::connect"));
    if (m_thread && m_thread->hasThread())
        throw orvo::InternalException(orvo::String("OrvoComms::connect called on running instance"));
    if (m_gateway.hasPort())
        throw orvo::InternalException(orvo::String("OrvoComms::connect called on open instance"));
    {
        std::lock_guard lock(m_mutex);
        m_announcedHost.clear();
        m_announcedPort = 0;
        m_seenHost.clear();
        m_seenPort = 0;
    }
    announceStatus(m_status | CommsStatus::Connected);
    m_threadFinished = false;
    m_running = true;
    m_gateway.setCanRun(true);
    m_thread = std::make_unique<Worker>(*this);
    m_thread->start();
    return 0;
}

ProtocolInfo OrvoComms::protocol() const
{
    return m_gateway.protocol();
}

void OrvoComms::setAutoBaud(bool on)
{
    m_autoBaud = on;
    m_forcedRate = 0;
}

void OrvoComms::changeBaudRate(int rate)
{
    orvo::logging::logInfo(orvo::String("OrvoComms::changeBaudRate: %0").arg(rate).str());
    if (m_definitionLoaded.load())
        m_pendingRate = rate;
    else
    {
        m_forcedRate = rate;
        m_autoBaud = false;
    }
}

int OrvoComms::lastBaudRate() const
{
    return m_lastRate.load();
}

int OrvoComms::connectBaudRate() const
{
    return m_connectRate.load();
}

void OrvoComms::resetThrottling()
{
    m_exclusiveEnded = true;
}

double OrvoComms::packetRate() const
{
    if (m_rateSamples.empty())
        return 0.0;
    double sum = 0;
    for (double s : m_rateSamples)
        sum += s;
    return sum / double(m_rateSamples.size());
}

void OrvoComms::cancelRequest(std::uint64_t id)
{
    if (id == 0)
        return;
    Request* target = nullptr;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [rid, request] : m_ids)
            if (rid == id)
                target = request;
    }
    if (!target || target->isFinished())
        return;
    target->cancel();
    notify();
}

bool OrvoComms::connectRequest(std::uint64_t id, const TransactionOptions& callbacks)
{
    if (id == 0)
        return false;
    std::lock_guard lock(m_mutex);
    for (const auto& [rid, request] : m_ids)
        if (rid == id)
        {
            request->attach(callbacks);
            return true;
        }
    return false;
}

std::uint64_t OrvoComms::identify()
{
    auto request = std::make_unique<IdentifyRequest>(
        *this, [this](const std::array<std::uint8_t, kIdentityBytes>& bytes, const EcuIdentity& identity) {
            onIdentified(bytes, identity);
        });
    return enqueue(std::move(request), Queue::Identify);
}

std::uint64_t OrvoComms::requestSecurity()
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<SecurityRequest>(*this, m_security), Queue::Main);
}

std::uint64_t OrvoComms::setPassword(const std::string& password)
{
    if (m_passive || !m_definition)
        return 0;
    orvo::logging::logInfo(orvo::String("OrvoComms::setPassword"));
    return enqueue(std::make_unique<WritePasswordRequest>(*this, m_definition.get(), WritePasswordRequest::SetPassword,
                                                          password),
                   Queue::Main);
}

std::uint64_t OrvoComms::clearPassword()
{
    if (m_passive || !m_definition || (m_status & CommsStatus::Secured))
        return 0;
    return enqueue(
        std::make_unique<WritePasswordRequest>(*this, m_definition.get(), WritePasswordRequest::ClearPassword, ""),
        Queue::Main);
}

std::uint64_t OrvoComms::destroySecureCalibration()
{
    if (m_passive || !m_definition || !(m_status & CommsStatus::Secured))
        return 0;
    return enqueue(std::make_unique<WritePasswordRequest>(*this, m_definition.get(),
                                                          WritePasswordRequest::DestroySecureCalibration, ""),
                   Queue::Second);
}

std::uint64_t OrvoComms::programControl()
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<PctlRequest>(*this, m_definition.get()), Queue::Main);
}

std::uint64_t OrvoComms::readCalibration(ICalibration* calibration)
{
    if (m_passive)
        return 0;
    m_keepAlive.recheckLink();
    return enqueue(std::make_unique<XferCalRequest>(*this, calibration, XferCalRequest::Read), Queue::Main);
}

std::uint64_t OrvoComms::writeCalibration(ICalibration* calibration, bool clearFlag)
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<XferCalRequest>(*this, calibration,
                                                    clearFlag ? XferCalRequest::ClearWithFlag : XferCalRequest::Write),
                   Queue::Main);
}

std::uint64_t OrvoComms::clearCalibration(ICalibration* calibration)
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<XferCalRequest>(*this, calibration, XferCalRequest::Clear), Queue::Main);
}

std::uint64_t OrvoComms::blockOperation(int operation, const orvo::String& path, int option, int fileKind,
                                        bool guarded)
{
    if (guarded && m_passive)
        return 0;
    return enqueue(std::make_unique<BlockXferRequest>(*this, path, operation, option, fileKind), Queue::Main);
}

std::uint64_t OrvoComms::transferBlock(const orvo::String& path, const EcuIdentity&)
{
    return blockOperation(0, path, 0, -1, true);
}
std::uint64_t OrvoComms::transferBlockKind1(const orvo::String& path, bool eraseAfter)
{
    return blockOperation(1, path, eraseAfter ? 1 : 0, -1, true);
}
std::uint64_t OrvoComms::transferBlockKind2(const orvo::String& path) { return blockOperation(2, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind3(const orvo::String& path) { return blockOperation(3, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind4(const orvo::String& path) { return blockOperation(4, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind5(const orvo::String& path) { return blockOperation(5, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind6(const orvo::String& path) { return blockOperation(6, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind7() { return blockOperation(7, {}, 1, -1, true); }
std::uint64_t OrvoComms::transferBlockKind8(const orvo::String& path) { return blockOperation(8, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind9(const orvo::String& path) { return blockOperation(9, path, 0, -1, true); }
std::uint64_t OrvoComms::transferBlockKind10(int fileKind, const orvo::String& path)
{
    return blockOperation(10, path, 0, fileKind, false);
}
std::uint64_t OrvoComms::transferBlockKind11(int fileKind, const orvo::String& path)
{
    return blockOperation(11, path, 0, fileKind, false);
}
std::uint64_t OrvoComms::transferBlockKind12(int fileKind) { return blockOperation(12, {}, 0, fileKind, false); }

std::uint64_t OrvoComms::transferBlockCustom(std::unique_ptr<XferStream> stream, std::uint16_t typeCode, int option,
                                             int fileKind)
{
    return enqueue(std::make_unique<BlockXferRequest>(*this, std::move(stream), typeCode, option, fileKind),
                   Queue::Main);
}

std::uint64_t OrvoComms::switchTransferRate(const RateSwitch& rate)
{
    if (!m_definition || !rate.code.hasAddress() || rate.bytes.empty())
        return 0;
    return enqueue(std::make_unique<TransferRateSwitchRequest>(*this, rate), Queue::Main);
}

std::uint64_t OrvoComms::writeBlob(const BlobDescriptor& blob, std::shared_ptr<XferStream> data)
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<BlobRequest>(*this, blob, std::move(data), BlobRequest::Write), Queue::Main);
}

std::uint64_t OrvoComms::readBlob(const BlobDescriptor& blob, std::shared_ptr<XferStream> data)
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<BlobRequest>(*this, blob, std::move(data), BlobRequest::Read), Queue::Main);
}

std::uint64_t OrvoComms::downloadUnsecureData(ICalibration* calibration)
{
    if (m_passive)
        return 0;
    return enqueue(std::make_unique<DownloadUnsecureDataRequest>(*this, calibration), Queue::Main);
}

std::uint64_t OrvoComms::transferBlockPartial(int fileKind, const orvo::String& path, std::uint64_t offset,
                                              std::uint64_t length)
{
    return enqueue(std::make_unique<BlockXferRequest>(*this, path, offset, length, 0, fileKind), Queue::Main);
}

void OrvoComms::resetLinkState()
{
    m_keepAlive.reset();
    if (m_dataListener)
        m_dataListener->clearLogBuffer();
    m_security.reset();
}

std::uint64_t OrvoComms::readWriteSecond(const Command& command, int attempts)
{
    if (m_passive)
        return 0;
    auto request = std::make_unique<RwRequest>(*this, command, -1);
    if (attempts >= 0)
        request->setAttemptLimit(attempts);
    return enqueue(std::move(request), Queue::Second);
}

std::uint64_t OrvoComms::readWrite(const Command& command, int attempts, int largestChunk)
{
    if (m_passive)
        return 0;
    auto request = std::make_unique<RwRequest>(*this, command, largestChunk);
    if (attempts >= 0)
        request->setAttemptLimit(attempts);
    return enqueue(std::move(request), Queue::Main);
}

void OrvoComms::write(const EcuDataRef& range, const std::uint8_t* bytes)
{
    m_writeCache->store().add(range, bytes);
    notify();
}

void OrvoComms::flushWrites()
{
    m_writeCache->store().flush();
}

void OrvoComms::refreshDataListeners()
{
    if (m_dataListener)
        m_dataListener->restart();
    notify();
}

bool OrvoComms::isWritePending(const EcuDataRef& range) const
{
    return m_writeCache->store().isPending(range);
}

bool OrvoComms::isWriteCacheEmpty() const
{
    return m_writeCache->store().isEmpty();
}

void OrvoComms::setListenerReadOptimisation(int option)
{
    if (m_dataListener)
        m_dataListener->setRateArgument(option);
}

void OrvoComms::setWriteCoalescing(bool on)
{
    m_writeCache->store().setCoalescing(on);
}

void OrvoComms::setReadBatching(bool on)
{
    std::lock_guard lock(m_mutex);
    m_gateway.setReadBatching(on);
}

bool OrvoComms::isPassive() const
{
    return m_passive;
}

void OrvoComms::setListenerRate(double rate)
{
    if (m_dataListener)
        m_dataListener->setBasePeriod(rate);
}

} // namespace orvocom::comms
