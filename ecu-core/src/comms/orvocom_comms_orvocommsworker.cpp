// The engine thread of OrvoComms: opening and reopening the port, rate changes, back-pressure,
// pacing and the service passes that send the packet lists.

#include "orvocom/comms/orvocom_comms_orvocomms.h"

#include <thread>

#include "orvo/orvo_devicenotifier.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_thread.h"
#include "orvo/platform/clock.h"
#include "orvocom/comms/orvocom_comms_datalistenerhandler.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

namespace {

constexpr int kMaxThrottle = 20;
constexpr int kThrottleHold = 4000;
constexpr int kMaxErrors = 16;
constexpr std::uint32_t kIdlePollMs = 100;
constexpr std::uint64_t kSlowExchangeUs = 800000;
constexpr int kProtocolCheckLimit = 64;

void workerTrace(const char* text)
{
    orvo::logging::logInfo(orvo::String(text));
}

} // namespace

std::uint64_t OrvoComms::clockMicroseconds() const
{
    return std::uint64_t(orvo::platform::tickCountMs()) * 1000;
}

bool OrvoComms::waitFor(std::chrono::milliseconds ms)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, ms, [this] { return !m_running.load(); });
    return m_running.load();
}

void OrvoComms::run()
{
    workerTrace("OrvoComms::run");
    orvo::setThreadName(orvo::String("OrvoComms Thread"));
    try
    {
        runImpl();
    }
    catch (const std::exception& e)
    {
        orvo::logging::logError(orvo::String("OrvoComms::run: ") + orvo::FromUtf8(e.what()));
    }
    catch (...)
    {
    }
    try
    {
        m_gateway.close();
    }
    catch (...)
    {
    }
    m_definitionLoaded = false;
    m_threadFinished = true;
    // The GUI thread may take the last notification first, unless it is the one joining us.
    for (int waited = 0; waited < 3000 && m_notificationPending.load() && !m_joining.load(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    notify();
}

void OrvoComms::runImpl()
{
    m_hotplugPending = false;
    std::unique_ptr<orvo::DeviceNotifier> devices;
    try
    {
        devices = std::make_unique<orvo::DeviceNotifier>();
        devices->create();
        devices->registerAllInterfaces();
        devices->devicesChanged.connect([this] { m_hotplugPending = true; });
    }
    catch (const std::exception&)
    {
        // Without device notices, write failures still force the port's health check.
        devices.reset();
    }
    m_rotation = 0;
    m_protocolChecks = 0;
    m_throttleLevel = 0;
    m_throttleCountdown = 0;
    m_errorCount = 0;
    m_errorSeen = false;
    m_msSinceSuccess = 0;
    m_portRecreated = false;

    initialOpenPort();
    workerTrace("OrvoComms::run: enter loop");
    m_lastSuccessTick = orvo::platform::tickCountMs();
    while (m_running.load())
    {
        if (devices)
            while (devices->pumpMessages())
            {
            }
        hotplug();
        if (!m_running.load())
            break;
        if (m_throttleReset.exchange(false))
            m_throttleLevel = m_throttleCountdown = 0;
        handleBaudChangeRequest();
        backPressure();
        if (m_running.load())
            serviceStep();
    }
    if (devices)
        devices->destroy();
}

void OrvoComms::initialOpenPort()
{
    workerTrace("OrvoComms::initialOpenPort");
    bool first = true;
    while (m_running.load())
    {
        if (m_exclusiveEnded.exchange(false))
            m_throttleLevel = m_throttleCountdown = 0;
        if (m_gateway.reopen() == 0)
            break;
        if (!waitFor(std::chrono::milliseconds(500)))
            return;
        orvo::postSignal(portOpenFailed, first, m_gateway.portName());
        first = false;
    }
    if (!m_gateway.hasPort())
        return;
    m_portKind = -1;
    m_portKind = m_gateway.portKind();
    m_largestTransfer = m_gateway.largestTransfer();
}

void OrvoComms::hotplug()
{
    if (m_gateway.isEthernet())
    {
        if (m_errorCount.load() > 0)
            addressCheck();
        return;
    }
    if (!CommsApi::isHotplugEnabled())
        return;
    if (m_errorCount.load() == 0)
    {
        m_hotplugPending = false;
        return;
    }
    if (!m_hotplugPending.exchange(false))
        return;
    if (m_gateway.portFault() == 0)
        return;
    workerTrace("OrvoComms::hotplug event");
    errorBookkeeping(EcuErrorPortChanged);
    dropDataListenerPackets();
    m_throttleLevel = 0;
    while (m_running.load())
    {
        m_hotplugPending = false;
        if (m_gateway.reopen() == 0)
        {
            m_portRecreated = true;
            workerTrace("OrvoComms::hotplug recreated");
            return;
        }
        waitFor(std::chrono::milliseconds(500));
    }
}

void OrvoComms::addressCheck()
{
    std::string host;
    std::uint16_t port = 0;
    if (!m_gateway.address(host, port))
        return;
    bool changed = false;
    if (m_ecuSerial != 0)
    {
        std::lock_guard lock(m_mutex);
        if (!m_announcedHost.empty() && (m_announcedHost != host || m_announcedPort != port))
        {
            host = m_announcedHost;
            port = m_announcedPort;
            changed = true;
        }
    }
    errorBookkeeping(EcuErrorPortChanged);
    dropDataListenerPackets();
    m_throttleLevel = 0;
    if (!changed)
        return;
    const orvo::String text =
        orvo::String(orvo::translate("Change of address detected: %0:%1")).arg(host).arg(int(port)).str();
    orvo::logging::logInfo(orvo::String("OrvoComms: ") + text);
    orvo::postSignal(message, text, CommsMsgInfo);
    m_gateway.setAddress(host, port);
}

void OrvoComms::handleBaudChangeRequest()
{
    const int rate = m_pendingRate.exchange(0);
    if (rate == 0 || rate == m_gateway.portRate())
        return;
    workerTrace("OrvoComms::handleBaudChangeRequest");
    m_gateway.setPortRate(rate);
    orvo::postSignal(message, orvo::String(orvo::translate("Baudrate changed to %0")).arg(rate).str(), CommsMsgInfo);
}

void OrvoComms::switchRateNow(int rate)
{
    const int r = rate != 0 ? rate : m_connectRate.load();
    if (r == 0)
        return;
    m_pendingRate = r;
    handleBaudChangeRequest();
}

void OrvoComms::backPressure()
{
    if (m_exclusive.load())
        return;
    std::size_t waiting = completedCount();
    bool wait = false;
    if (CommsApi::isThrottlingEnabled())
    {
        if (waiting > kBackPressure)
        {
            m_throttleLevel = std::min(m_throttleLevel + 2, kMaxThrottle);
            m_throttleCountdown = kThrottleHold;
            wait = true;
        }
        else if (m_throttleCountdown > 0)
            --m_throttleCountdown;
        else if (m_throttleLevel > 0)
        {
            --m_throttleLevel;
            m_throttleCountdown = kThrottleHold;
        }
    }
    else
        wait = waiting > kBackPressure;
    while (wait && m_running.load())
    {
        notify();
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(100),
                        [this] { return m_completed.empty() || !m_running.load(); });
        if (m_completed.empty())
            break;
    }
}

void OrvoComms::serviceStep()
{
    const bool throttling = CommsApi::isThrottlingEnabled() && m_throttleLevel > 0;
    bool armed = false;
    if (throttling)
        armed = m_pacing.arm(std::int64_t(m_throttleLevel) * 5000);
    std::uint32_t result = servicePass();
    if (result == 1)
    {
        std::this_thread::yield();
        hotplug();
        result = servicePass();
    }
    if (result == 1)
    {
        notify();
        if (m_pacing.arm(10000))
            m_pacing.wait();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        armed = false;
    }
    else
    {
        notify();
        if (result == 0)
            successBookkeeping();
        else
            errorBookkeeping(result);
    }
    if (armed && !m_exclusive.load())
        m_pacing.wait();
}

void OrvoComms::successBookkeeping()
{
    m_errorCount = 0;
    m_msSinceSuccess = 0;
    m_lastSuccessTick = orvo::platform::tickCountMs();
}

void OrvoComms::errorBookkeeping(std::uint32_t code)
{
    if (m_dataListener)
        m_dataListener->restart();
    if (m_errorCount.load() == 0)
        m_ispBudget = 10;
    m_msSinceSuccess = std::int64_t(orvo::platform::tickCountMs() - m_lastSuccessTick.load());
    if (m_errorCount.load() < kMaxErrors)
        ++m_errorCount;
    m_errorSeen = true;
    if ((code & 0x2002000) == 0x2000000)
    {
        waitFor(std::chrono::milliseconds(50));
        m_hotplugPending = true;
    }
}

void OrvoComms::dropDataListenerPackets()
{
    std::vector<Operation*> dropped;
    std::lock_guard lock(m_mutex);
    m_dataListenerList.takeAll(dropped);
    for (Operation* p : dropped)
        m_pool.give(p);
}

bool OrvoComms::buildStreamPacket(Request& request, PacketList& list)
{
    Operation* packet = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (list.freeCapacity() == 0)
            return false;
        packet = m_pool.take();
    }
    packet->reset(&request, &list);
    const bool built = request.buildStreamPacket(*packet);
    std::lock_guard lock(m_mutex);
    if (built)
        list.pushBack(packet);
    else
        m_pool.give(packet);
    return built;
}

namespace {
// The result of a pass is that of the last exchange made; 1 while nothing was sent.
void merge(std::uint32_t& result, std::uint32_t r)
{
    if (r != 1)
        result = r;
}
} // namespace

std::uint32_t OrvoComms::servicePass()
{
    // Held for the whole pass: the GUI thread deletes requests only under it, so the requests
    // this thread calls stay alive.
    std::lock_guard send(m_sendLock);
    Request* exclusive = m_exclusive.load();
    const bool suspended = exclusive && exclusive->suspendsKeepAlive(true);

    if (!suspended && m_keepAlive.hasStreamWork())
        buildStreamPacket(m_keepAlive, m_keepAliveList);
    if (exclusive && exclusive->hasStreamWork())
        buildStreamPacket(*exclusive, m_exclusiveList);
    else if (m_definitionLoaded.load() && m_dataListener && m_dataListener->hasStreamWork())
        for (int i = 0; i < int(PacketList::kRequestCapacity); ++i)
            if (!buildStreamPacket(*m_dataListener, m_dataListenerList))
                break;

    bool idle = false;
    std::uint32_t result = 1;
    if (!suspended)
    {
        if (m_errorCount.load() > 0)
            idle = !m_passive;
        else
        {
            merge(result, sendFrom(m_secondList, nullptr, true));
            const std::uint32_t k = sendFrom(m_keepAliveList, nullptr, false);
            if (k == 0)
                return 0;
            merge(result, k);
        }
    }

    std::optional<Command> copy;
    bool pollNow = false;
    if (exclusive)
    {
        bool allow = false;
        if (idle)
        {
            std::lock_guard lock(m_mutex);
            allow = exclusive->allowsIdlePoll();
        }
        if (!allow)
        {
            merge(result, sendFrom(m_exclusiveList, nullptr, true));
            return result;
        }
        pollNow = true;
    }
    if (!pollNow)
    {
        const std::uint32_t r = sendFrom(m_identifyList, &copy, true);
        merge(result, r);
        if (r == 1)
        {
            if (!idle)
            {
                ispEnableStep();
                if (m_protocolChecks >= kProtocolCheckLimit)
                {
                    m_protocolChecks = 0;
                    m_busyCountdown = 0;
                }
                else if (m_definitionLoaded.load())
                {
                    const int start = m_rotation;
                    bool sent = false;
                    do
                    {
                        const int i = m_rotation++;
                        std::uint32_t s = 1;
                        if (i == 0)
                            s = sendFrom(m_mainList, &copy, true);
                        else if (i == 1)
                            s = m_dataListener ? sendFrom(m_dataListenerList, &copy, true) : sendFrom(m_mainList, &copy, true);
                        else
                            m_rotation = 0;
                        if (s != 1)
                        {
                            sent = true;
                            result = s;
                        }
                    } while (!sent && m_rotation != start);
                    if (!sent)
                    {
                        if (m_busyCountdown > 0)
                            --m_busyCountdown;
                    }
                    else
                    {
                        m_busyCountdown = 4;
                        const ProtocolInfo info = m_gateway.protocol();
                        if (copy && info.protocol->isStatusCommand(info, *copy))
                            ++m_protocolChecks;
                        else
                            m_protocolChecks = 0;
                    }
                }
            }
            if (m_busyCountdown == 0)
            {
                std::this_thread::yield();
                idle = true;
            }
        }
        if ((result & PortRejectedReply) && copy && copy->kind != CommandRead && !m_passive)
            m_keepAlive.recheckLink();
    }
    if (idle && !m_passive)
    {
        const std::uint32_t now = orvo::platform::tickCountMs();
        if (now - m_lastIdlePoll > kIdlePollMs)
        {
            const std::uint32_t r = idlePoll();
            m_lastIdlePoll = orvo::platform::tickCountMs();
            notify();
            return r;
        }
        std::this_thread::yield();
    }
    return result;
}

std::uint32_t OrvoComms::idlePoll()
{
    ++m_idlePolls;
    m_idlePacket.command = Command::identity();
    m_idlePacket.timeoutMs = 0;
    const std::uint32_t r = m_gateway.exchange(m_idlePacket, 0);
    m_idlePacket.frame.clear();
    m_idlePacket.data.clear();
    return r;
}

void OrvoComms::ispEnableStep()
{
    if (m_passive || m_ispBudget.load() == 0 || !m_keepAlive.hasLink())
        return;
    EcuDataRef code;
    ChannelValueConverter converter;
    {
        std::lock_guard lock(m_mutex);
        if (!m_ispConverter.valid())
            return;
        code = m_ispCode;
        converter = m_ispConverter;
    }
    m_ispPacket.command = Command(code, CommandRead);
    if (m_gateway.exchange(m_ispPacket, 100) != 0)
        return;
    --m_ispBudget;
    if (converter.rawValue(m_ispPacket.data.data(), m_ispPacket.data.size()) != 0)
    {
        m_ispBudget = 0;
        return;
    }
    Command write(EcuDataRef{code.address, 1, code.addressExtension}, CommandWrite);
    write.data.assign(&m_ispEnableValue, 1);
    m_ispPacket.command = write;
    if (m_gateway.exchange(m_ispPacket, 100) == 0)
        m_ispBudget = 0;
}

bool OrvoComms::batchingList(const PacketList& list) const
{
    return &list != &m_keepAliveList && m_gateway.canBatch();
}

std::uint32_t OrvoComms::sendFrom(PacketList& list, std::optional<Command>* copy, bool batchingAllowed)
{
    std::lock_guard send(m_sendLock);
    if (&list != &m_keepAliveList)
    {
        bool waitForLink = false;
        {
            std::lock_guard lock(m_mutex);
            const Operation* first = list.front();
            waitForLink = first && first->needsLink && !m_keepAlive.hasLink();
        }
        if (waitForLink)
            return sendFrom(m_keepAliveList, copy, false);
    }
    if (batchingAllowed && batchingList(list))
        return sendBatch(list, copy);
    return sendSingle(list, copy);
}

std::uint32_t OrvoComms::exchangeOne(Operation& packet)
{
    if (packet.command.kind == CommandExchange)
    {
        m_gateway.setReadTimeout(packet.timeoutMs);
        const std::uint32_t r = std::uint32_t(packet.owner->exchange(packet));
        packet.error = r;
        return r;
    }
    return m_gateway.exchange(packet, packet.timeoutMs);
}

void OrvoComms::completePacket(Operation& packet, std::uint64_t time, PacketList& list, bool discardRest)
{
    packet.sentAt = time;
    packet.baud = m_gateway.portRate();
    std::vector<Operation*> dropped;
    std::lock_guard lock(m_mutex);
    list.remove(&packet);
    m_completed.pushBack(&packet);
    if (discardRest && !list.empty())
    {
        list.takeAll(dropped);
        for (Operation* p : dropped)
            m_pool.give(p);
    }
}

std::uint32_t OrvoComms::sendSingle(PacketList& list, std::optional<Command>* copy)
{
    Operation* packet = nullptr;
    {
        std::lock_guard lock(m_mutex);
        packet = list.front();
    }
    if (!packet)
        return 1;
    if (packet->baud != 0)
        m_gateway.setPortRate(packet->baud);
    if (copy)
        *copy = packet->command;
    const std::uint64_t t0 = clockMicroseconds();
    const std::uint32_t result = exchangeOne(*packet);
    const std::uint64_t t1 = clockMicroseconds();
    bool retry = false;
    bool discardRest = false;
    packet->owner->onSent(*packet, retry, discardRest);
    if (retry)
        ++packet->attempts;
    else
        completePacket(*packet, t1 - t0 > kSlowExchangeUs ? t1 : t0, list, discardRest);
    return result;
}

std::uint32_t OrvoComms::sendBatch(PacketList& list, std::optional<Command>* copy)
{
    std::vector<Operation*> taken;
    {
        std::lock_guard lock(m_mutex);
        const std::size_t n = batchablePrefix(list, m_gateway.protocol(), m_gateway.readBatching());
        for (std::size_t i = 0; i < n; ++i)
            taken.push_back(list.at(i));
    }
    if (taken.empty())
        return 1;
    if (taken.size() == 1)
        return sendSingle(list, copy);
    if (taken.front()->baud != 0)
        m_gateway.setPortRate(taken.front()->baud);
    if (copy)
        *copy = taken.front()->command;
    const std::uint32_t result = m_gateway.exchangeBatch(taken.data(), taken.size());
    for (Operation* packet : taken)
    {
        bool retry = false;
        bool discardRest = false;
        packet->owner->onSent(*packet, retry, discardRest);
        if (retry)
            ++packet->attempts;
        else
            completePacket(*packet, clockMicroseconds(), list, false);
    }
    return result;
}

} // namespace orvocom::comms
