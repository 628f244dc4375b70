// The GUI-thread half of OrvoComms: finished packets handed to their requests, packets built for
// the queues, the status word, disconnection and the adoption of a definition.

#include "orvocom/comms/orvocom_comms_orvocomms.h"

#include <algorithm>

#include "orvo/orvo_logging.h"
#include "orvo/orvo_thread.h"
#include "orvo/platform/clock.h"
#include "orvocom/comms/orvocom_comms_datalistenerhandler.h"
#include "orvocom/comms/orvocom_comms_identifyrequest.h"
#include "orvocom/comms/orvocom_comms_writecache.h"
#include "orvocom/comms/orvocom_orvethernetbroadcast.h"
#include "orvocom/orvocom_capturenotes.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_orvocommsfactory.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom::comms {

namespace {

void trace(const char* text)
{
    orvo::logging::logInfo(orvo::String(text));
}

// The definition's record for a kind of port, else its default one.
ProtocolInfo definitionProtocol(const Kiv& kiv, const orvo::String& prefix)
{
    if (!prefix.empty())
        for (const Kiv::ConnectionRecord& record : const_cast<Kiv&>(kiv).connections())
            if (record.name == prefix && !record.protocol.isInvalid())
                return ProtocolInfo::fromSelection(record.protocol);
    return ProtocolInfo::fromSelection(kiv.defaultProtocol());
}

} // namespace

// --- completion processing ---

void OrvoComms::processCompleted()
{
    if (m_processDepth > 0 || m_destroying)
        return;
    orvo::GuardedPtr<OrvoComms> self(this);
    ++m_processDepth;
    struct Leave
    {
        OrvoComms* engine;
        orvo::GuardedPtr<OrvoComms>& self;
        ~Leave()
        {
            if (!self)
                return;
            try
            {
                engine->refreshStatus();
            }
            catch (...)
            {
            }
            if (!self)
                return;
            engine->m_notificationPending = false;
            engine->wakeWaiters();
            --engine->m_processDepth;
        }
    } leave{this, self};
    processCompletedImpl();
}

void OrvoComms::processCompletedImpl()
{
    orvo::GuardedPtr<OrvoComms> self(this);
    for (std::size_t handled = 0; handled < kPacketsPerNotification; ++handled)
    {
        Operation* packet = nullptr;
        {
            std::lock_guard lock(m_mutex);
            packet = m_completed.popFront();
        }
        if (!packet)
            break;
        m_lastRate = packet->baud;
        orvo::GuardedPtr<Request> owner(packet->owner);
        bool resend = false;
        if (owner)
            owner->onReply(*packet, resend);
        if (!self)
            return;
        ++m_processedPackets;
        if (!owner)
        {
            std::lock_guard lock(m_mutex);
            m_pool.give(packet);
            continue;
        }
        if (packet->error != 0)
        {
            const std::uint64_t id = static_cast<OrvoCommsRequest*>(owner.get())->id();
            if (IEcuMediator* m = m_mediator.get())
                m->onRequestError(id, packet->error);
            if (!self)
                return;
        }
        std::lock_guard lock(m_mutex);
        if (resend && owner && packet->list)
        {
            ++packet->attempts;
            packet->list->pushBack(packet);
        }
        else
            m_pool.give(packet);
    }
    if (m_threadFinished.load() || !m_thread)
        return;

    Request* exclusive = m_exclusive.load();
    if (!(exclusive && exclusive->suspendsKeepAlive(false)))
        buildRequestPackets(m_keepAlive, m_keepAliveList, m_keepAliveList.freeCapacity());
    if (!self)
        return;
    if (exclusive)
    {
        if (exclusive->isFinished())
        {
            std::lock_guard lock(m_mutex);
            m_exclusive = nullptr;
            m_exclusiveEnded = true;
        }
        else
        {
            std::size_t capacity = 0;
            {
                std::lock_guard lock(m_mutex);
                capacity = m_exclusiveList.freeCapacity();
            }
            buildRequestPackets(*exclusive, m_exclusiveList, capacity);
            return;
        }
    }
    queuePass(m_identifyQueue, m_identifyList);
    if (!self || !m_definitionLoaded.load())
        return;
    queuePass(m_mainQueue, m_mainList);
    if (!self)
        return;
    queuePass(m_secondQueue, m_secondList);
    if (!self)
        return;
    std::size_t capacity = 0;
    {
        std::lock_guard lock(m_mutex);
        capacity = m_mainList.freeCapacity();
    }
    buildRequestPackets(*m_writeCache, m_mainList, capacity);
    if (!self || !m_dataListener)
        return;
    {
        std::lock_guard lock(m_mutex);
        capacity = m_dataListenerList.freeCapacity();
    }
    buildRequestPackets(*m_dataListener, m_dataListenerList, capacity);
}

bool OrvoComms::buildOnePacket(Request& request, PacketList& list, bool keepAlive)
{
    if (!request.hasWork())
        return false;
    Operation* packet = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!keepAlive)
        {
            Request* exclusive = m_exclusive.load();
            if (exclusive && exclusive != &request)
                return false;
            if (!exclusive && request.wantsExclusive())
            {
                m_exclusive = &request;
                return false;
            }
        }
        packet = m_pool.take();
    }
    packet->reset(&request, &list);
    orvo::GuardedPtr<OrvoComms> self(this);
    bool built = false;
    try
    {
        built = request.buildPacket(*packet);
    }
    catch (...)
    {
        if (self)
        {
            std::lock_guard lock(m_mutex);
            m_pool.give(packet);
        }
        throw;
    }
    if (!self)
        return false;
    std::lock_guard lock(m_mutex);
    if (built)
        list.pushBack(packet);
    else
        m_pool.give(packet);
    return built;
}

void OrvoComms::buildRequestPackets(Request& request, PacketList& list, std::size_t capacity)
{
    const bool keepAlive = &request == &m_keepAlive;
    orvo::GuardedPtr<OrvoComms> self(this);
    while (capacity > 0 && request.hasWork())
    {
        if (!buildOnePacket(request, list, keepAlive) || !self)
            return;
        --capacity;
    }
}

void OrvoComms::queuePass(std::list<std::unique_ptr<Request>>& queue, PacketList& list)
{
    orvo::GuardedPtr<OrvoComms> self(this);
    std::vector<orvo::GuardedPtr<Request>> snapshot;
    std::size_t capacity = 0;
    {
        std::unique_lock lock(m_mutex);
        for (auto it = queue.begin(); it != queue.end();)
        {
            Request* request = it->get();
            if (request->hasStreamWork() && !request->isFinished())
            {
                ++it;
                continue;
            }
            if (!request->isFinished())
            {
                ++it;
                continue;
            }
            if (m_exclusive.load() == request)
            {
                m_exclusive = nullptr;
                m_exclusiveEnded = true;
            }
            m_ids.erase(std::remove_if(m_ids.begin(), m_ids.end(), [&](const auto& e) { return e.second == request; }),
                        m_ids.end());
            lock.unlock();
            std::unique_ptr<Request> dead;
            {
                std::lock_guard send(m_sendLock);
                lock.lock();
                std::vector<Operation*> dropped;
                for (PacketList* l : {&m_completed, &m_identifyList, &m_keepAliveList, &m_exclusiveList, &m_secondList,
                                      &m_mainList, &m_dataListenerList})
                    l->takeOwnedBy(request, dropped);
                for (Operation* p : dropped)
                    m_pool.give(p);
                dead = std::move(*it);
                it = queue.erase(it);
                lock.unlock();
            }
            dead.reset();
            lock.lock();
        }
        capacity = list.freeCapacity();
        for (const auto& request : queue)
            snapshot.emplace_back(request.get());
    }
    for (const orvo::GuardedPtr<Request>& entry : snapshot)
    {
        if (capacity == 0)
            break;
        Request* request = entry.get();
        if (!request || request->isFinished() || request->hasStreamWork())
            continue;
        while (capacity > 0 && request->hasWork())
        {
            if (!buildOnePacket(*request, list, false))
                break;
            if (!self)
                return;
            --capacity;
        }
        if (!self || !entry)
            return;
        if (request->blocksQueue())
            break;
    }
}

// --- status ---

void OrvoComms::announceStatus(std::uint32_t word)
{
    // Errors and link quality mean nothing without a connection.
    if (!(word & CommsStatus::Connected))
        word &= ~(CommsStatus::Secured | CommsStatus::Errors | CommsStatus::Unreliable);
    if (word == m_status)
        return;
    const std::uint32_t old = m_status;
    m_status = word;
    orvo::GuardedPtr<OrvoComms> self(this);
    if (IEcuMediator* m = m_mediator.get())
        m->onStatusChanged(CommsStatus(word));
    if (self && (old & CommsStatus::Connected) && !(word & CommsStatus::Connected))
        onDisconnected();
}

void OrvoComms::refreshStatus()
{
    const std::uint32_t now = orvo::platform::tickCountMs();
    if (m_rateTick == 0)
        m_rateTick = now;
    if (now - m_rateTick > 1000)
    {
        m_rateSamples.push_back(double(m_processedPackets) * 1000.0 / double(now - m_rateTick));
        if (m_rateSamples.size() > 5)
            m_rateSamples.erase(m_rateSamples.begin());
        m_processedPackets = 0;
        m_rateTick = now;
    }
    std::uint32_t word = m_status;
    if (m_threadFinished.load() && m_thread)
    {
        orvo::GuardedPtr<OrvoComms> self(this);
        closeEngine();
        if (!self)
            return;
        m_definitionLoaded = false;
        word &= ~std::uint32_t(CommsStatus::DefinitionLoaded | CommsStatus::Connected);
    }
    const bool unreliable =
        m_portRecreated.exchange(false) || (m_errorCount.load() > 3 && m_msSinceSuccess.load() > 500);
    word &= ~std::uint32_t(CommsStatus::Secured | CommsStatus::Errors | CommsStatus::Unreliable);
    if (m_security.locked)
        word |= CommsStatus::Secured;
    if (m_errorCount.load() > 0 || m_errorSeen.load())
        word |= CommsStatus::Errors;
    if (unreliable)
        word |= CommsStatus::Unreliable;
    m_errorSeen = false;
    announceStatus(word);
}

void OrvoComms::onDisconnected()
{
    trace("OrvoComms::onDisconnected");
    orvo::GuardedPtr<OrvoComms> self(this);
    IEcuMediator* m = m_mediator.get();
    if (!m)
        return;
    m->onStatusText(0, orvo::translate("Disconnected"), CommsMsgInfo);
    if (self && (m = m_mediator.get()))
        m->onRequestFinished(0, EcuErrorDisconnected);
}

void OrvoComms::disconnect(int mode)
{
    trace("OrvoComms::disconnect");
    if (m_running.load())
        if (IEcuMediator* m = m_mediator.get())
            m->onStatusText(0, orvo::translate("Disconnecting..."), CommsMsgInfo);
    if (mode == 1)
    {
        orvo::GuardedPtr<OrvoComms> self(this);
        closeEngine();
        if (!self)
            return;
        m_definitionLoaded = false;
        announceStatus(m_status & ~std::uint32_t(CommsStatus::Connected | CommsStatus::DefinitionLoaded));
        return;
    }
    m_running = false;
    m_gateway.setCanRun(false);
    wakeWaiters();
    notify();
}

void OrvoComms::closeEngine()
{
    if (!m_thread)
        return;
    m_running = false;
    m_joining = true;
    m_gateway.setCanRun(false);
    wakeWaiters();
    std::unique_ptr<Worker> thread = std::move(m_thread);
    thread->stop();
    thread.reset();
    m_joining = false;
    writeCaptureNote(m_capture, orvo::orvcap::RecordKind::Information, orvo::translate("Connection closed"));
    finishQueuedRequests(EcuErrorDisconnected);
}

void OrvoComms::finishQueuedRequests(EcuError code)
{
    // Requests still queued when the link goes would otherwise never report.
    std::vector<orvo::GuardedPtr<Request>> open;
    {
        std::lock_guard lock(m_mutex);
        for (auto* queue : {&m_identifyQueue, &m_secondQueue, &m_mainQueue})
            for (const auto& request : *queue)
                if (!request->isFinished())
                    open.emplace_back(request.get());
        m_exclusive = nullptr;
    }
    orvo::GuardedPtr<OrvoComms> self(this);
    for (const orvo::GuardedPtr<Request>& entry : open)
    {
        if (!self)
            return;
        if (Request* request = entry.get(); request && !request->isFinished())
            static_cast<OrvoCommsRequest*>(request)->finish(code);
    }
}

// --- the engine's own signals ---

void OrvoComms::onPortOpenFailed(bool first, orvo::String portName)
{
    IdentifyRequest* identify = nullptr;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& request : m_identifyQueue)
            if (auto* r = dynamic_cast<IdentifyRequest*>(request.get()))
            {
                identify = r;
                break;
            }
    }
    if (!identify)
        return;
    if (first)
    {
        orvo::String text;
        if (CommsApi::isHotplugEnabled() || (m_factory && m_factory->portKind() == PortTypeEthernet))
            text = orvo::String(orvo::translate("Cannot open port %0.  Retrying...")).arg(portName).str();
        else
            text = orvo::String(orvo::translate("Cannot open port %0.")).arg(portName).str() + "\n" +
                   orvo::translate("Not retrying since hotplugging is disabled in the port settings.");
        requestText(identify->id(), text, CommsMsgDetail);
    }
    requestProgress(identify->id(), -1.0);
}

void OrvoComms::onMessage(orvo::String text, CommsMsgLevel level)
{
    if (IEcuMediator* m = m_mediator.get())
        m->onStatusText(0, text, level);
}

void OrvoComms::onAnnouncement(const OrvEthernetBroadcast& announcement)
{
    if (m_ecuSerial == 0 || announcement.serial != std::uint32_t(m_ecuSerial))
        return;
    if (announcement.fromAddress == m_seenHost && announcement.fromPort == m_seenPort)
        return;
    m_seenHost = announcement.fromAddress;
    m_seenPort = announcement.fromPort;
    std::lock_guard lock(m_mutex);
    m_announcedHost = m_seenHost;
    m_announcedPort = m_seenPort;
}

// --- definition loading ---

void OrvoComms::readBlobSizes(Kiv* kiv)
{
    m_blobRead = m_blobWrite = 0;
    if (!kiv)
        return;
    const orvo::String prefix = m_gateway.namePrefix();
    const Kiv::MetaEntry* general = nullptr;
    const Kiv::MetaEntry* forPort = nullptr;
    for (const Kiv::MetaEntry& e : kiv->metaEntries())
    {
        if (e.empty() || e.front() != orvo::String("BLOB_RW_SIZE"))
            continue;
        if (e.size() >= 4 && e[1] == prefix)
            forPort = &e;
        else if (e.size() == 3 && !general)
            general = &e;
    }
    const auto number = [](const orvo::String& text) {
        long v = 0;
        return text.ToLong(&v) ? int(v) : 0;
    };
    if (forPort)
    {
        m_blobRead = number((*forPort)[2]);
        m_blobWrite = number((*forPort)[3]);
    }
    else if (general)
    {
        m_blobRead = number((*general)[1]);
        m_blobWrite = number((*general)[2]);
    }
}

void OrvoComms::onEcuDefinitionLoaded(Kiv* kiv)
{
    trace("OrvoComms::onEcuDefinitionLoaded");
    if (kiv && m_definitionLoaded.load() && m_definition.get() == kiv)
    {
        trace("KIV not changed.");
        return;
    }
    std::vector<orvo::String> notes;
    if (kiv)
    {
        const orvo::String prefix = m_gateway.namePrefix();
        ProtocolInfo info = definitionProtocol(*kiv, prefix);
        int limit = 0;
        if (info.index() == 0)
            limit = 2;
        else if (info.index() == 1 && m_largestTransfer.load() > 4)
            limit = int(m_largestTransfer.load()) - 4;
        if (limit > 0 && info.readLength > limit)
        {
            notes.push_back(orvo::String(orvo::translate("Protocol read length (%0) incorrectly specified in ECU "
                                                         "definition file.  Restricted to %1"))
                                .arg(info.readLength)
                                .arg(limit)
                                .str());
            info.readLength = limit;
        }
        if (limit > 0 && info.writeLength > limit)
        {
            notes.push_back(orvo::String(orvo::translate("Protocol write length (%0) incorrectly specified in ECU "
                                                         "definition file.  Restricted to %1"))
                                .arg(info.writeLength)
                                .arg(limit)
                                .str());
            info.writeLength = limit;
        }
        {
            std::lock_guard lock(m_mutex);
            m_gateway.setProtocol(info);
            m_pendingRate = 0;
            m_connectRate = m_lastRate.load();
            m_definition = kiv;
            Parameter* isp = kiv->findParameter(orvo::String("isp enable code"));
            m_ispConverter = ChannelValueConverter(isp);
            m_ispCode = m_ispConverter.code();
            m_ispBudget = m_ispConverter.valid() ? 10 : 0;
        }
        m_keepAlive.configure(kiv);
        m_security.configure(kiv);
        if (m_dataListener)
            m_dataListener->configureLogBuffer(kiv->getLogBuffer());
        readBlobSizes(kiv);
        m_throttleReset = true;
        m_definitionLoaded = true;
    }
    else
    {
        {
            std::lock_guard lock(m_mutex);
            m_definitionLoaded = false;
            m_pendingRate = 0;
            m_definition.reset();
            m_gateway.setProtocol(ProtocolInfo::orvo13bit());
            m_ispConverter = ChannelValueConverter();
            m_ispCode = EcuDataRef();
            m_ispBudget = 0;
        }
        m_keepAlive.reset();
        if (m_dataListener)
            m_dataListener->clearLogBuffer();
        m_security.reset();
        m_throttleReset = true;
        m_blobRead = m_blobWrite = 0;
    }
    orvo::GuardedPtr<OrvoComms> self(this);
    for (const orvo::String& note : notes)
    {
        requestText(0, note, CommsMsgInfo);
        if (!self)
            return;
    }
    writeCaptureNote(m_capture, orvo::orvcap::RecordKind::Information,
                     kiv ? orvo::String("Comms: ECU definition loaded") : orvo::String("Comms: ECU definition reset"));
    std::uint32_t word = m_status;
    if (kiv)
        word |= CommsStatus::DefinitionLoaded;
    else
        word &= ~std::uint32_t(CommsStatus::DefinitionLoaded);
    announceStatus(word);
    notify();
}

} // namespace orvocom::comms
