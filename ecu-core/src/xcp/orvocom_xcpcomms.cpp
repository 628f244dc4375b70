#include "orvocom/xcp/orvocom_xcpcomms.h"

#include <cstdio>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_signalchannel.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcprequestidentify.h"
#include "orvocom/xcp/orvocom_xcprequestmemory.h"
#include "orvocom/xcp/orvocom_xcprequestrawpacket.h"
#include "orvocom/xcp/orvocom_xcprequeststorecal.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

XcpComms::XcpComms(const CommsParameters& parameters, std::shared_ptr<XcpCommsFactory> factory)
    : m_mediator(parameters.mediator), m_listeners(parameters.dataListeners), m_factory(std::move(factory)),
      m_trace(parameters.capture), m_protocol(ProtocolInfo::defaultFor(2))
{
    m_notifier.connect(this, &XcpComms::processCompleted);
}

XcpComms::~XcpComms()
{
    m_destroying = true;
    try
    {
        disconnect(1);
    }
    catch (const std::exception&)
    {
        orvo::logging::logInfo(orvo::String("XcpComms: exception during disconnect"));
    }
}

void XcpComms::wake()
{
    if (m_destroying)
        return;
    if (m_wakeHandler)
    {
        m_wakeHandler();
        return;
    }
    if (CommsApi::isDirectDispatch())
    {
        CommsApi::raiseCompletionsPending();
        return;
    }
    orvo::SignalChannel::instance().postSignal(m_notifier);
}

std::uint64_t XcpComms::nextRequestId()
{
    return m_mediator ? m_mediator->nextSequenceNumber() : 0;
}

void XcpComms::requireWorker() const
{
    if (!m_worker)
        throw orvo::InternalException("Can't queue requests until after connect has been called");
}

void XcpComms::createWorker()
{
    std::unique_ptr<XcpTransport> transport = m_factory ? m_factory->createTransport(m_trace) : nullptr;
    if (!transport)
        throw orvo::InternalException("XCP port factory made no transport");
    m_worker.reset();
    m_worker = std::make_unique<XcpAsyncWorker>(*this, std::move(transport), m_trace);
}

std::uint64_t XcpComms::queue(std::unique_ptr<XcpRequest> request)
{
    requireWorker();
    const std::uint64_t id = request->id();
    m_worker->queueRequest(std::move(request));
    return id;
}

EcuError XcpComms::connect()
{
    // A worker whose thread has ended (a disconnect that did not wait) is replaced.
    if (m_worker && !m_worker->hasExited())
        return EcuErrorAlreadyInProgress;
    if (m_worker)
    {
        processCompleted();
        m_worker.reset();
    }
    createWorker();
    queue(std::make_unique<XcpRequestConnect>(m_worker->session(), nextRequestId()));
    processCompleted();
    return 0;
}

void XcpComms::disconnect(int mode)
{
    if (!m_worker)
        return;
    m_worker->stop();
    if (mode != 1)
        return;
    m_worker->join();
    m_worker->drain([this](XcpNotification& n) { handle(n); });
    m_worker.reset();
    applyStatus(0);
}

void XcpComms::onEcuDefinitionLoaded(Kiv* kiv)
{
    m_definition = kiv;
    if (!m_worker)
        return;
    XcpCommand c;
    c.kind = XcpCommand::Settings;
    c.settings = std::make_unique<XcpSettings>(m_factory ? m_factory->sessionSettings(kiv) : XcpSettings());
    m_worker->postCommand(std::move(c));
    std::uint32_t word = m_status;
    word = kiv ? (word | CommsStatus::DefinitionLoaded) : (word & ~std::uint32_t(CommsStatus::DefinitionLoaded));
    applyStatus(word);
}

void XcpComms::cancelRequest(std::uint64_t id)
{
    if (m_worker)
        m_worker->cancelRequest(id);
}

bool XcpComms::connectRequest(std::uint64_t id, const TransactionOptions& callbacks)
{
    m_observers.insert_or_assign(id, callbacks);
    return true;
}

TransactionOptions* XcpComms::entry(std::uint64_t id)
{
    auto it = m_observers.find(id);
    return it == m_observers.end() ? nullptr : &it->second;
}

std::uint64_t XcpComms::identify()
{
    requireWorker();
    return queue(std::make_unique<XcpRequestIdentify>(m_worker->session(), nextRequestId()));
}

std::uint64_t XcpComms::programControl()
{
    requireWorker();
    return queue(std::make_unique<XcpRequestStoreCal>(m_worker->session(), nextRequestId(), 3));
}

std::uint64_t XcpComms::readWrite(const comms::Command& command, int attempts, int largestChunk)
{
    requireWorker();
    const int retries = attempts < 0 ? 0 : attempts;
    const std::uint16_t second = std::uint16_t(largestChunk);
    switch (command.kind)
    {
    case comms::CommandRead:
        return queue(std::make_unique<XcpRequestRead>(m_worker->session(), nextRequestId(), command.code, retries,
                                                      second));
    case comms::CommandWrite:
        return queue(std::make_unique<XcpRequestWrite>(m_worker->session(), nextRequestId(), command.code,
                                                       command.data.toVector(), retries, second));
    case comms::CommandRaw:
        return queue(std::make_unique<XcpRequestRawPacket>(m_worker->session(), nextRequestId(),
                                                           XcpPacket(command.data.data(), command.data.size())));
    default:
        return 0;
    }
}

void XcpComms::processCompleted()
{
    if (!m_worker || m_processing)
        return;
    m_processing = true;
    bool alive = true;
    try
    {
        alive = m_worker->drain([this](XcpNotification& n) { handle(n); });
    }
    catch (...)
    {
        m_processing = false;
        throw;
    }
    m_processing = false;
    std::uint32_t word = m_status;
    word = alive ? (word | CommsStatus::Connected) : (word & ~std::uint32_t(CommsStatus::Connected));
    applyStatus(word);
}

void XcpComms::handle(XcpNotification& n)
{
    TransactionOptions* observer = entry(n.id);
    switch (n.kind)
    {
    case XcpNotification::Message:
    {
        const orvo::String text = orvo::FromUtf8(n.text);
        const CommsMsgLevel level = CommsMsgLevel(n.level);
        if (observer)
            observer->emitMessage(text, level);
        if (m_mediator)
            m_mediator->onStatusText(n.id, text, level);
        break;
    }
    case XcpNotification::Error:
        if (observer)
            observer->emitFailed(n.code);
        if (m_mediator)
            m_mediator->onRequestError(n.id, n.code);
        break;
    case XcpNotification::Completion:
        if (n.completion)
            n.completion(n.code);
        if (observer)
            observer->emitFinished(n.code);
        if (m_mediator)
            m_mediator->onRequestFinished(n.id, n.code);
        break;
    case XcpNotification::MemoryResult:
        if (n.memory)
        {
            EcuOperation op;
            op.command = comms::Command(n.memory->range, n.memory->access);
            op.data = SmallBuffer(n.memory->bytes);
            op.error = n.memory->error;
            if (observer)
                observer->emitOperation(op);
            if (m_mediator)
                m_mediator->onRequestData(n.id, op);
        }
        break;
    case XcpNotification::Identity:
        onIdentity(n.identity);
        break;
    case XcpNotification::Progress:
        if (observer)
            observer->emitProgress(n.progress);
        if (m_mediator)
            m_mediator->onRequestProgress(n.id, n.progress);
        break;
    case XcpNotification::Connection:
        m_connection = n.connection;
        break;
    case XcpNotification::Status:
        if (m_mediator)
        {
            char b[64];
            std::snprintf(b, sizeof b, "Status updated: %02X %02X %02X %04X", n.status.sessionStatus,
                          n.status.protectionStatus, n.status.following, n.status.configurationId);
            m_mediator->onStatusText(0, orvo::String(b), CommsMsgLevel(0));
        }
        break;
    case XcpNotification::LinkState:
    {
        std::uint32_t word = m_status;
        word = n.errorFlag ? (word | CommsStatus::Errors) : (word & ~std::uint32_t(CommsStatus::Errors));
        applyStatus(word);
        break;
    }
    case XcpNotification::RequestCode:
        if (m_mediator)
            m_mediator->onRequestError(n.id, n.code);
        break;
    default:
        break;
    }
}

void XcpComms::onIdentity(const XcpIdentityValues& values)
{
    if (values.empty())
        return;
    EcuIdentity identity;
    for (const auto& [key, text] : values)
    {
        if (key == "IsXcpConnect" || key == "IsXcpIdentityNotSupported")
            identity.setNumber(key, 1);
        else
            identity.setString(key, orvo::FromUtf8(text));
    }
    m_identity = identity;
    m_epkSeen = identity.has("EPK");
    if ((m_epkSeen || !identity.has("IsXcpIdentityNotSupported")) && m_mediator)
        m_mediator->onEcuIdentified(m_identity, m_factory ? m_factory->portKind() : 0, lastBaudRate());
}

void XcpComms::applyStatus(std::uint32_t word)
{
    if (word == m_status)
        return;
    const std::uint32_t old = m_status;
    m_status = word;
    if (m_mediator)
        m_mediator->onStatusChanged(CommsStatus(word));
    if ((old & CommsStatus::Connected) && !(word & CommsStatus::Connected))
    {
        orvo::logging::logInfo(orvo::String("XcpComms::onDisconnected"));
        if (m_mediator)
        {
            m_mediator->onStatusText(0, orvo::String("Disconnected"), CommsMsgLevel(0));
            m_mediator->onRequestFinished(0, EcuErrorDisconnected);
        }
    }
}

} // namespace orvocom
