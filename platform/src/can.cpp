#include "orvo/platform/can.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "orvo/platform/event.h"

namespace orvo::platform {

namespace {

std::uint64_t monotonicMicroseconds()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

struct Filter
{
    std::uint32_t code = 0;
    std::uint32_t mask = 0;
};

} // namespace

struct LoopbackCanBackend::Bus
{
    std::string name;
    bool isVirtual = true;
    std::uint32_t bitRate = 0;
    CanBusStatus status;
    CanResult writeResult = CanResult::Ok;
    std::vector<CanBusFrame> written;
    int restarts = 0;
    std::vector<class LoopbackChannel*> channels;
};

struct LoopbackCanBackend::Impl
{
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<Bus>> buses;
    std::vector<std::string> order;

    Bus* find(const std::string& name) const
    {
        auto it = buses.find(name);
        return it == buses.end() ? nullptr : it->second.get();
    }
};

class LoopbackChannel : public CanChannel
{
public:
    LoopbackChannel(std::shared_ptr<LoopbackCanBackend::Impl> impl, std::shared_ptr<LoopbackCanBackend::Bus> bus)
        : m_impl(std::move(impl)), m_bus(std::move(bus))
    {
        std::lock_guard lock(m_impl->mutex);
        m_bus->channels.push_back(this);
    }
    ~LoopbackChannel() override
    {
        std::lock_guard lock(m_impl->mutex);
        auto& list = m_bus->channels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    int receiveFd() const override
    {
        return m_ready.fd();
    }
    CanResult read(CanBusFrame& frame) override
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_bus->status.state == CanBusState::Stopped)
            return CanResult::Io;
        if (m_queue.empty())
            return CanResult::Empty;
        frame = m_queue.front();
        m_queue.pop_front();
        if (m_queue.empty())
            m_ready.reset();
        return CanResult::Ok;
    }
    CanResult write(const CanBusFrame& frame) override
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_bus->status.state == CanBusState::Stopped)
            return CanResult::Io;
        if (m_bus->writeResult != CanResult::Ok)
            return m_bus->writeResult;
        if (m_bus->status.state == CanBusState::BusOff)
            return CanResult::Io;
        m_bus->written.push_back(frame);
        for (LoopbackChannel* other : m_bus->channels)
            if (other != this)
                other->deliverLocked(frame);
        return CanResult::Ok;
    }
    CanResult status(CanBusStatus& out) override
    {
        std::lock_guard lock(m_impl->mutex);
        out = m_bus->status;
        out.overrun = m_overrun;
        m_overrun = false;
        return CanResult::Ok;
    }
    CanResult restart() override
    {
        std::lock_guard lock(m_impl->mutex);
        ++m_bus->restarts;
        if (m_bus->status.state == CanBusState::BusOff)
            m_bus->status = CanBusStatus{};
        return CanResult::Ok;
    }
    void discardReceived() override
    {
        std::lock_guard lock(m_impl->mutex);
        m_queue.clear();
        m_ready.reset();
    }
    CanResult setFilter(std::uint32_t code, std::uint32_t mask, bool extended) override
    {
        std::lock_guard lock(m_impl->mutex);
        (extended ? m_extended : m_standard) = Filter{code, mask};
        return CanResult::Ok;
    }
    std::uint32_t bitRate() const override
    {
        return m_bus->bitRate;
    }
    const std::string& name() const override
    {
        return m_bus->name;
    }

    /// With the backend's mutex held.
    void deliverLocked(const CanBusFrame& frame)
    {
        if (!frame.error) {
            const Filter& f = frame.extended ? m_extended : m_standard;
            if ((frame.id & f.mask) != (f.code & f.mask))
                return;
        }
        if (m_queue.size() >= LoopbackCanBackend::kQueueLimit) {
            m_overrun = true;
            return;
        }
        CanBusFrame stamped = frame;
        stamped.timestampUs = monotonicMicroseconds();
        m_queue.push_back(stamped);
        m_ready.set();
    }

private:
    std::shared_ptr<LoopbackCanBackend::Impl> m_impl;
    std::shared_ptr<LoopbackCanBackend::Bus> m_bus;
    std::deque<CanBusFrame> m_queue;
    Event m_ready;
    Filter m_standard;
    Filter m_extended;
    bool m_overrun = false;
};

LoopbackCanBackend::LoopbackCanBackend() : m_impl(std::make_shared<Impl>())
{
}

LoopbackCanBackend::~LoopbackCanBackend() = default;

void LoopbackCanBackend::addInterface(const std::string& name, bool isVirtual, std::uint32_t bitRate)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->find(name))
        return;
    auto bus = std::make_shared<Bus>();
    bus->name = name;
    bus->isVirtual = isVirtual;
    bus->bitRate = bitRate;
    m_impl->buses[name] = bus;
    m_impl->order.push_back(name);
}

void LoopbackCanBackend::inject(const std::string& name, const CanBusFrame& frame)
{
    std::lock_guard lock(m_impl->mutex);
    if (Bus* bus = m_impl->find(name))
        for (LoopbackChannel* c : bus->channels)
            c->deliverLocked(frame);
}

void LoopbackCanBackend::setBusState(const std::string& name, CanBusState state, std::uint8_t txErrors,
                                     std::uint8_t rxErrors)
{
    std::lock_guard lock(m_impl->mutex);
    if (Bus* bus = m_impl->find(name))
        bus->status = CanBusStatus{state, txErrors, rxErrors, false};
}

void LoopbackCanBackend::setWriteResult(const std::string& name, CanResult result)
{
    std::lock_guard lock(m_impl->mutex);
    if (Bus* bus = m_impl->find(name))
        bus->writeResult = result;
}

std::vector<CanBusFrame> LoopbackCanBackend::written(const std::string& name) const
{
    std::lock_guard lock(m_impl->mutex);
    const Bus* bus = m_impl->find(name);
    return bus ? bus->written : std::vector<CanBusFrame>();
}

int LoopbackCanBackend::restarts(const std::string& name) const
{
    std::lock_guard lock(m_impl->mutex);
    const Bus* bus = m_impl->find(name);
    return bus ? bus->restarts : 0;
}

int LoopbackCanBackend::openChannels(const std::string& name) const
{
    std::lock_guard lock(m_impl->mutex);
    const Bus* bus = m_impl->find(name);
    return bus ? int(bus->channels.size()) : 0;
}

bool LoopbackCanBackend::isAvailable() const
{
    return true;
}

std::string LoopbackCanBackend::versionText() const
{
    return "Loopback CAN bus 1.0";
}

std::vector<CanInterfaceInfo> LoopbackCanBackend::interfaces() const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<CanInterfaceInfo> out;
    for (const std::string& name : m_impl->order)
        out.push_back(CanInterfaceInfo{name, m_impl->buses.at(name)->isVirtual});
    return out;
}

CanResult LoopbackCanBackend::open(const std::string& name, std::uint32_t bitRate,
                                   std::unique_ptr<CanChannel>& channel)
{
    std::shared_ptr<Bus> bus;
    {
        std::lock_guard lock(m_impl->mutex);
        auto it = m_impl->buses.find(name);
        if (it == m_impl->buses.end())
            return CanResult::NoInterface;
        bus = it->second;
        // The first channel on an idle bus sets its rate, as an administrator would before
        // bringing a real interface up; later ones find it set.
        if (bitRate != 0 && bus->channels.empty() && bus->bitRate == 0)
            bus->bitRate = bitRate;
    }
    channel = std::make_unique<LoopbackChannel>(m_impl, std::move(bus));
    return CanResult::Ok;
}

std::uint32_t bitRateOfBtr0Btr1(std::uint16_t btr0btr1)
{
    constexpr std::uint32_t kClock = 8000000;
    const std::uint32_t btr0 = btr0btr1 >> 8;
    const std::uint32_t btr1 = btr0btr1 & 0xFF;
    const std::uint32_t prescaler = (btr0 & 0x3F) + 1;
    const std::uint32_t tseg1 = (btr1 & 0x0F) + 1;
    const std::uint32_t tseg2 = ((btr1 >> 4) & 0x07) + 1;
    const std::uint32_t quanta = 1 + tseg1 + tseg2;
    const std::uint32_t divisor = prescaler * quanta;
    return kClock / divisor;
}

} // namespace orvo::platform
