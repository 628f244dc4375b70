#include "orvocom/xcp/orvocom_xcpcomms.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_signalchannel.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_writestore.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/xcp/orvocom_calibrationtransfer.h"
#include "orvocom/xcp/orvocom_xcprequestcalibration.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcprequestconnect.h"
#include "orvocom/xcp/orvocom_xcprequestidentify.h"
#include "orvocom/xcp/orvocom_xcprequestmemory.h"
#include "orvocom/xcp/orvocom_xcprequestpgm.h"
#include "orvocom/xcp/orvocom_xcprequestzivaziflash.h"
#include "orvocom/xcp/orvocom_xcprequestrawpacket.h"
#include "orvocom/xcp/orvocom_xcprequeststorecal.h"
#include "orvocom/xcp/orvocom_xcprequestverifyepk.h"
#include "orvocom/xcp/orvocom_xcpwritecache.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

XcpComms::XcpComms(const CommsParameters& parameters, std::shared_ptr<XcpCommsFactory> factory)
    : m_mediator(parameters.mediator), m_listeners(parameters.dataListeners), m_factory(std::move(factory)),
      m_trace(parameters.capture), m_protocol(ProtocolInfo::defaultFor(2))
{
    m_notifier.connect(this, &XcpComms::processCompleted);
    m_store = std::make_unique<WriteStore>();
    m_writeCache = std::make_unique<XcpWriteCache>(
        *m_store, [this](const EcuDataRef& range, EcuError code) { onWriteFinished(range, code); });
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
    m_writeCache->reset();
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
    if (kiv && !m_epkSeen)
    {
        const double address = kiv->identity().getNumber("ADDR_EPK", std::nan(""));
        const std::string epk = orvo::ToUtf8(kiv->identity().getString("EPK"));
        if (!std::isnan(address) && !epk.empty())
            verifyEpk(std::uint32_t(std::int64_t(address)), epk);
    }
    std::uint32_t word = m_status;
    word = kiv ? (word | CommsStatus::DefinitionLoaded) : (word & ~std::uint32_t(CommsStatus::DefinitionLoaded));
    applyStatus(word);
}

std::uint64_t XcpComms::verifyEpk(std::uint32_t address, const std::string& expected)
{
    requireWorker();
    return queue(std::make_unique<XcpRequestVerifyEPK>(m_worker->session(), nextRequestId(), address, expected));
}

void XcpComms::write(const EcuDataRef& range, const std::uint8_t* bytes)
{
    m_store->add(range, bytes);
    pumpWrites();
}

void XcpComms::pumpWrites()
{
    if (!m_worker || m_worker->hasExited())
        return;
    XcpWrite w;
    while (m_writeCache->pull(w))
    {
        XcpCommand c;
        c.kind = XcpCommand::Write;
        c.write = std::move(w);
        m_worker->postCommand(std::move(c));
        w = XcpWrite();
    }
}

void XcpComms::onWriteFinished(const EcuDataRef& range, EcuError code)
{
    if (code == EcuErrorWriteFailed && m_mediator)
    {
        EcuOperation op;
        op.command = comms::Command(range, comms::CommandWrite);
        op.error = code;
        m_mediator->onWriteFailure(0, code, op);
    }
    pumpWrites();
}

void XcpComms::flushWrites()
{
    m_store->flush();
}

bool XcpComms::isWritePending(const EcuDataRef& range) const
{
    return m_store->isPending(range);
}

bool XcpComms::isWriteCacheEmpty() const
{
    return m_store->isEmpty();
}

void XcpComms::refreshDataListeners()
{
    if (!m_worker || m_refreshPending)
        return;
    m_refreshPending = true;
    XcpNotification n;
    n.kind = XcpNotification::RefreshListeners;
    m_worker->postNotification(std::move(n));
}

void XcpComms::rebuildListenRanges()
{
    m_refreshPending = false;
    if (!m_worker)
        return;
    std::vector<EcuDataRef> ranges;
    std::vector<std::uint32_t> exponents;
    if (m_definition && m_listeners)
    {
        // One read must fit one answer: MAX_CTO less the PID, in whole address granules.
        const unsigned ag = m_connection.ag();
        const unsigned cto = std::max<unsigned>(m_connection.maxCto, 8);
        DataRequestLimits limits;
        limits.sizeLimit = std::uint16_t(std::max((cto / ag - 1) * ag, ag));
        limits.alignmentPower = std::uint8_t(std::countr_zero(ag));
        limits.merge = true;
        DataRequestList reads;
        m_listeners->buildRequestList(reads, limits);
        for (const DataRequest& r : reads)
        {
            ranges.push_back(EcuDataRef{r.start, r.size, r.tag});
            exponents.push_back(r.rate);
        }
    }
    setListenRanges(std::move(ranges), std::move(exponents));
}

void XcpComms::setListenRanges(std::vector<EcuDataRef> ranges, std::vector<std::uint32_t> exponents)
{
    requireWorker();
    XcpCommand c;
    c.kind = XcpCommand::ListenerRanges;
    c.ranges = std::move(ranges);
    c.exponents = std::move(exponents);
    m_worker->postCommand(std::move(c));
}

void XcpComms::setListenerRate(double rate)
{
    if (!m_worker)
        return;
    XcpCommand c;
    c.kind = XcpCommand::ListenerPeriod;
    c.period = rate;
    m_worker->postCommand(std::move(c));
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

std::uint64_t XcpComms::transferBlock(const orvo::String& path, const EcuIdentity& identity)
{
    return programFirmware(path, identity, XcpRequestZivaziFlash::kModeFlash);
}

std::uint64_t XcpComms::transferBlockRecovery(const orvo::String& path, const EcuIdentity& identity)
{
    return programFirmware(path, identity, XcpRequestZivaziFlash::kModeRecovery);
}

std::uint64_t XcpComms::programFirmware(const orvo::String& path, const EcuIdentity& identity, int mode)
{
    if (m_destroying)
        return 0;
    std::string file = orvo::ToUtf8(path);
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (file.ends_with(".rpg"))
    {
        if (!m_worker || m_worker->hasExited())
        {
            if (m_worker)
            {
                processCompleted();
                m_worker.reset();
            }
            createWorker();
        }
        const std::string folder = m_factory ? m_factory->sessionSettings(m_definition.get()).flashLibraryFolder : "";
        return queue(std::make_unique<XcpRequestZivaziFlash>(m_worker->session(), nextRequestId(), path, identity,
                                                             mode, folder));
    }
    requireWorker();
    return queue(std::make_unique<XcpRequestPGM>(m_worker->session(), nextRequestId(), path));
}

std::shared_ptr<CalibrationTransfer> XcpComms::makeTransfer(ICalibration* calibration) const
{
    auto transfer = std::make_shared<CalibrationTransfer>();
    Kiv* kiv = calibration && calibration->getKiv() ? calibration->getKiv() : m_definition.get();
    if (kiv)
        for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
        {
            const Region* region = kiv->getRegion(i);
            if (!region)
                continue;
            const EcuDataRef range = region->getRange();
            if (range.hasAddress() && range.size > 0)
                transfer->addRegion(range.address, range.size, range.addressExtension);
        }
    return transfer;
}

std::uint64_t XcpComms::readCalibration(ICalibration* calibration)
{
    if (m_destroying)
        return 0;
    requireWorker();
    orvo::GuardedPtr<ICalibration> target(calibration);
    auto transfer = makeTransfer(calibration);
    auto done = [target](EcuError code, CalibrationTransfer& t) {
        ICalibration* cal = target.get();
        if (code != 0 || !cal)
            return;
        for (const CalibrationTransfer::Region& r : t.regions())
            for (std::uint32_t at = 0; at < r.length; at += 2048)
            {
                const std::uint32_t n = std::min<std::uint32_t>(2048, r.length - at);
                cal->writeBytes(EcuDataRef{r.address + at, n, r.extension}, t.data().data() + r.offset + at, 63, false);
            }
    };
    return queue(std::make_unique<XcpRequestReadCal>(m_worker->session(), nextRequestId(), transfer, done));
}

std::uint64_t XcpComms::writeCalibration(ICalibration* calibration, bool)
{
    if (m_destroying)
        return 0;
    requireWorker();
    auto transfer = makeTransfer(calibration);
    if (calibration)
        for (const CalibrationTransfer::Region& r : transfer->regions())
            for (std::uint32_t at = 0; at < r.length; at += 2048)
            {
                const std::uint32_t n = std::min<std::uint32_t>(2048, r.length - at);
                calibration->readBytes(EcuDataRef{r.address + at, n, r.extension},
                                       transfer->data().data() + r.offset + at, nullptr);
            }
    return queue(std::make_unique<XcpRequestWriteCal>(m_worker->session(), nextRequestId(), transfer));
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
    pumpWrites();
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
        // A finished write has no request id; id 0 at the mediator means the link went away.
        if (n.id == 0 && n.completion)
            break;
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
        refreshDataListeners();
        break;
    case XcpNotification::RefreshListeners:
        rebuildListenRanges();
        break;
    case XcpNotification::ListenerData:
        if (m_listeners && !n.bytes.empty())
            m_listeners->deliver(n.range, n.bytes.data(), 0, n.time);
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
    m_refreshPending = false;
    refreshDataListeners();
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
