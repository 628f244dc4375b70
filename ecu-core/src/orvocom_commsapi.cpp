#include "orvocom/orvocom_commsapi.h"

#include "orvocom/comms/orvocom_comms_xferstream.h"

#include <algorithm>
#include <mutex>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commsfactory.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_portoptions.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvocom {

std::atomic<std::uint32_t> CommsApi::s_hotplug{1};
std::atomic<std::uint32_t> CommsApi::s_highBaud{1};
std::atomic<std::uint32_t> CommsApi::s_highBaudOnCom{0};
std::atomic<std::uint32_t> CommsApi::s_commsThrottling{1};

namespace {

std::vector<CommsApi*>& facades()
{
    static std::vector<CommsApi*> list;
    return list;
}

std::mutex& baudLock()
{
    static std::mutex m;
    return m;
}

std::vector<int>& allowedBauds()
{
    static std::vector<int> rates;
    return rates;
}

} // namespace

CommsHandler::~CommsHandler() = default;

CommsApi::CommsApi()
{
    facades().insert(facades().begin(), this);
}

CommsApi::~CommsApi()
{
    auto& list = facades();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The engine goes first: it reports to the handlers and reads the listener table.
    std::unique_ptr<Comms> engine = std::move(m_engine);
    engine.reset();
    for (CommsHandler* h : m_commsHandlers)
        h->setListenerTable(nullptr);
}

void CommsApi::destroyProtocol()
{
    std::unique_ptr<Comms> engine = std::move(m_engine);
    m_mediator.reset();
    engine.reset();
}

void CommsApi::createProtocol(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory)
{
    destroyProtocol();
    CommsParameters parameters;
    parameters.mediator = mediator;
    parameters.dataListeners = &m_dataListeners;
    parameters.capture = mediator ? mediator->getCaptureHandle() : nullptr;
    std::unique_ptr<Comms> engine = factory ? factory->createComms(parameters) : nullptr;
    if (!engine)
        throw orvo::Exception(orvo::String("Could not create comms protocol layer"));
    engine->setListenerRate(double(m_listenerRate));
    m_engine = std::move(engine);
    m_mediator = mediator;
}

EcuError CommsApi::connect(IEcuMediator* mediator, const std::shared_ptr<CommsFactory>& factory)
{
    createProtocol(mediator, factory);
    const EcuError result = m_engine->connect();
    if (result != 0)
        destroyProtocol();
    return result;
}

IEcuMediator* CommsApi::getMediator() const
{
    return m_engine ? m_mediator.get() : nullptr;
}

Comms& CommsApi::checkProtocol() const
{
    if (!m_engine)
        throw orvo::InternalException(orvo::String("Comms protocol layer not created"));
    return *m_engine;
}

std::uint32_t CommsApi::getStatus() const
{
    return m_engine ? m_engine->status().word() : 0;
}

bool CommsApi::isConnected() const
{
    return (getStatus() & CommsStatus::Connected) != 0;
}

bool CommsApi::isOnline() const
{
    return (getStatus() & 0x13) == 3;
}

bool CommsApi::isSecured() const
{
    return (getStatus() & CommsStatus::Secured) != 0;
}

EcuIdentity CommsApi::getIdentity() const
{
    return m_engine ? m_engine->identity() : EcuIdentity();
}

bool CommsApi::hasCommsHandlerWork() const
{
    return std::any_of(m_commsHandlers.begin(), m_commsHandlers.end(),
                       [](const CommsHandler* h) { return h->hasPendingWork(); });
}

std::uint64_t CommsApi::identify() { return checkProtocol().identify(); }
std::uint64_t CommsApi::requestSecurity() { return checkProtocol().requestSecurity(); }
std::uint64_t CommsApi::setPassword(const std::string& password) { return checkProtocol().setPassword(password); }
std::uint64_t CommsApi::clearPassword() { return checkProtocol().clearPassword(); }
std::uint64_t CommsApi::destroySecureCalibration() { return checkProtocol().destroySecureCalibration(); }
std::uint64_t CommsApi::writeCalibration(ICalibration* calibration, bool flag)
{
    return checkProtocol().writeCalibration(calibration, flag);
}
std::uint64_t CommsApi::clearCalibration(ICalibration* calibration) { return checkProtocol().clearCalibration(calibration); }
std::uint64_t CommsApi::readCalibration(ICalibration* calibration) { return checkProtocol().readCalibration(calibration); }
std::uint64_t CommsApi::downloadUnsecureData(ICalibration* calibration)
{
    return checkProtocol().downloadUnsecureData(calibration);
}
std::uint64_t CommsApi::programControl() { return checkProtocol().programControl(); }
std::uint64_t CommsApi::transferBlock(const orvo::String& path, const EcuIdentity& identity)
{
    return checkProtocol().transferBlock(path, identity);
}
std::uint64_t CommsApi::transferBlockKind1(const orvo::String& path, bool eraseAfter)
{
    return checkProtocol().transferBlockKind1(path, eraseAfter);
}
std::uint64_t CommsApi::transferBlockKind2(const orvo::String& path) { return checkProtocol().transferBlockKind2(path); }
std::uint64_t CommsApi::transferBlockKind3(const orvo::String& path) { return checkProtocol().transferBlockKind3(path); }
std::uint64_t CommsApi::transferBlockKind4(const orvo::String& path) { return checkProtocol().transferBlockKind4(path); }
std::uint64_t CommsApi::transferBlockKind5(const orvo::String& path) { return checkProtocol().transferBlockKind5(path); }
std::uint64_t CommsApi::transferBlockKind6(const orvo::String& path) { return checkProtocol().transferBlockKind6(path); }
std::uint64_t CommsApi::transferBlockKind7() { return checkProtocol().transferBlockKind7(); }
std::uint64_t CommsApi::transferBlockKind8(const orvo::String& path) { return checkProtocol().transferBlockKind8(path); }
std::uint64_t CommsApi::transferBlockKind9(const orvo::String& path) { return checkProtocol().transferBlockKind9(path); }
std::uint64_t CommsApi::transferBlockKind10(int fileKind, const orvo::String& path)
{
    return checkProtocol().transferBlockKind10(fileKind, path);
}
std::uint64_t CommsApi::transferBlockKind11(int fileKind, const orvo::String& path)
{
    return checkProtocol().transferBlockKind11(fileKind, path);
}
std::uint64_t CommsApi::transferBlockKind12(int fileKind) { return checkProtocol().transferBlockKind12(fileKind); }
std::uint64_t CommsApi::transferBlockCustom(std::unique_ptr<comms::XferStream> stream, std::uint16_t typeCode,
                                            int option, int fileKind)
{
    return checkProtocol().transferBlockCustom(std::move(stream), typeCode, option, fileKind);
}
std::uint64_t CommsApi::switchTransferRate(const comms::RateSwitch& rate)
{
    return checkProtocol().switchTransferRate(rate);
}
std::uint64_t CommsApi::writeBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data)
{
    return checkProtocol().writeBlob(blob, std::move(data));
}
std::uint64_t CommsApi::readBlob(const comms::BlobDescriptor& blob, std::shared_ptr<comms::XferStream> data)
{
    return checkProtocol().readBlob(blob, std::move(data));
}
std::uint64_t CommsApi::connectForRecovery(const orvo::String& path, IEcuMediator* mediator,
                                           const std::shared_ptr<CommsFactory>& factory, const EcuIdentity& identity)
{
    createProtocol(mediator, factory);
    return m_engine->transferBlockRecovery(path, identity);
}
std::uint64_t CommsApi::readWrite(const comms::Command& command, int attempts, int largestChunk)
{
    return checkProtocol().readWrite(command, attempts, largestChunk);
}
std::uint64_t CommsApi::readWriteSecond(const comms::Command& command, int attempts)
{
    return checkProtocol().readWriteSecond(command, attempts);
}
bool CommsApi::attachRequest(std::uint64_t id, const TransactionOptions& callbacks)
{
    return checkProtocol().connectRequest(id, callbacks);
}
void CommsApi::changeBaudRate(int rate) { checkProtocol().changeBaudRate(rate); }

void CommsApi::write(const EcuDataRef& range, const std::uint8_t* bytes)
{
    if (m_engine)
        m_engine->write(range, bytes);
}
void CommsApi::flushWrites()
{
    if (m_engine)
        m_engine->flushWrites();
}
bool CommsApi::isWritePending(const EcuDataRef& range) const { return m_engine && m_engine->isWritePending(range); }
bool CommsApi::isWriteCacheEmpty() const { return !m_engine || m_engine->isWriteCacheEmpty(); }
void CommsApi::cancelRequest(std::uint64_t id)
{
    if (m_engine)
        m_engine->cancelRequest(id);
}
void CommsApi::disconnect()
{
    if (m_engine)
        m_engine->disconnect(0);
}
void CommsApi::onEcuDefinitionLoaded(Kiv* kiv)
{
    if (m_engine)
        m_engine->onEcuDefinitionLoaded(kiv);
}
int CommsApi::lastBaudRate() const { return m_engine ? m_engine->lastBaudRate() : 0; }
int CommsApi::connectBaudRate() const { return m_engine ? m_engine->connectBaudRate() : 0; }
double CommsApi::packetRate() const { return m_engine ? m_engine->packetRate() : 0.0; }
bool CommsApi::isPassive() const { return m_engine && m_engine->isPassive(); }
void CommsApi::resetThrottling()
{
    if (m_engine)
        m_engine->resetThrottling();
}
void CommsApi::setListenerReadOptimisation(int option)
{
    if (m_engine)
        m_engine->setListenerReadOptimisation(option);
}
void CommsApi::setWriteCoalescing(bool on)
{
    if (m_engine)
        m_engine->setWriteCoalescing(on);
}
void CommsApi::setReadBatching(bool on)
{
    if (m_engine)
        m_engine->setReadBatching(on);
}

void CommsApi::addDataListener(const DataListener& listener)
{
    m_dataListeners.add(listener);
    onDataListenersChanged();
}

void CommsApi::removeDataListener(const DataListener& listener)
{
    m_dataListeners.remove(listener);
    onDataListenersChanged();
}

void CommsApi::clearDataListeners()
{
    m_dataListeners.clear();
    onDataListenersChanged();
}

void CommsApi::addCatchAllListener(const DataListener& listener)
{
    m_dataListeners.addCatchAll(listener);
}

bool CommsApi::isListened(const EcuDataRef& range) const
{
    return m_dataListeners.isCovered(range);
}

void CommsApi::onDataListenersChanged()
{
    if (m_engine)
        m_engine->refreshDataListeners();
    const std::vector<CommsHandler*> handlers = m_commsHandlers;
    for (CommsHandler* h : handlers)
        h->onListenersChanged();
}

void CommsApi::setListenerRate(double rate)
{
    const unsigned whole = rate > 0 ? unsigned(rate) : 0;
    if (whole == m_listenerRate)
        return;
    m_listenerRate = whole;
    if (m_engine)
        m_engine->setListenerRate(rate);
}

void CommsApi::registerCommsHandler(CommsHandler* handler)
{
    if (!handler || std::find(m_commsHandlers.begin(), m_commsHandlers.end(), handler) != m_commsHandlers.end())
        return;
    m_commsHandlers.push_back(handler);
    handler->setListenerTable(&m_dataListeners);
    raiseCompletionsPending();
}

void CommsApi::unregisterCommsHandler(CommsHandler* handler)
{
    if (std::find(m_commsHandlers.begin(), m_commsHandlers.end(), handler) == m_commsHandlers.end())
        return;
    handler->setListenerTable(nullptr);
    m_commsHandlers.erase(std::remove(m_commsHandlers.begin(), m_commsHandlers.end(), handler), m_commsHandlers.end());
}

void CommsApi::processCompletions()
{
    if (m_engine)
        m_engine->processCompleted();
    const std::vector<CommsHandler*> handlers = m_commsHandlers;
    for (CommsHandler* h : handlers)
        h->processPending();
}

void CommsApi::dispatchCompletions()
{
    if (PortOptions::completionsPending.exchange(0) == 0)
        return;
    const std::vector<CommsApi*> list = facades();
    for (CommsApi* f : list)
        if (std::find(facades().begin(), facades().end(), f) != facades().end())
            f->processCompletions();
}

bool CommsApi::isDirectDispatch()
{
    return PortOptions::directDispatch.load() != 0;
}

void CommsApi::setDirectDispatch(bool on)
{
    PortOptions::directDispatch.exchange(on ? 1 : 0);
}

void CommsApi::raiseCompletionsPending()
{
    PortOptions::completionsPending.exchange(1);
}

void CommsApi::setHotplug(bool on) { s_hotplug.exchange(on ? 1 : 0); }
void CommsApi::setHighBaud(bool on) { s_highBaud.exchange(on ? 1 : 0); }
void CommsApi::setHighBaudOnCom(bool on) { s_highBaudOnCom.exchange(on ? 1 : 0); }
void CommsApi::setCommsThrottling(bool on) { s_commsThrottling.exchange(on ? 1 : 0); }
bool CommsApi::hotplug() { return s_hotplug.load() != 0; }
bool CommsApi::highBaud() { return s_highBaud.load() != 0; }
bool CommsApi::highBaudOnCom() { return s_highBaudOnCom.load() != 0; }
bool CommsApi::commsThrottling() { return s_commsThrottling.load() != 0; }

void CommsApi::resetAllowedBaudRates()
{
    setAllowedBaudRates({9600, 14400, 19200, 28800, 38400, 57600, 115200});
}

void CommsApi::setAllowedBaudRates(const std::vector<int>& rates)
{
    std::lock_guard lock(baudLock());
    allowedBauds() = rates;
}

bool CommsApi::isBaudRateAllowed(int rate)
{
    std::lock_guard lock(baudLock());
    const std::vector<int>& rates = allowedBauds();
    return rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end();
}

} // namespace orvocom
