#include "orvo/orvo_timerservice.h"

#include "orvo/orvo_timerserviceimpl.h"

#include <algorithm>
#include <limits>

namespace orvo {

TimerService& TimerService::instance()
{
    // Never destroyed: its toolkit timer must not outlive the toolkit at process exit.
    static TimerService* service = new TimerService();
    return *service;
}

TimerService::TimerService(const ClockSource& source)
    : m_impl(std::make_unique<TimerServiceImpl>([this] { expire(); })), m_clock(source)
{
}

TimerService::~TimerService() = default;

bool TimerService::isArmed() const
{
    return m_impl->timer().IsRunning();
}

void TimerService::arm(std::uint64_t due, std::uint64_t now)
{
    const std::uint64_t delay = due > now ? due - now : 0;
    const int ms = int(std::min<std::uint64_t>(delay, std::numeric_limits<int>::max()));
    m_nextDue = due;
    m_impl->timer().StartOnce(ms);
}

RefCountedGuardedPtr<TimerSingleShot> TimerService::scheduleIn(std::uint32_t delay)
{
    return schedule(m_clock.read() + delay);
}

RefCountedGuardedPtr<TimerSingleShot> TimerService::schedule(std::uint64_t due)
{
    const std::uint64_t now = m_clock.read();
    if (!isArmed() || due < m_nextDue)
        arm(due, now);
    RefCountedGuardedPtr<TimerSingleShot> timer(new TimerSingleShot(due));
    m_timers.push_back(timer);
    return timer;
}

void TimerService::expire()
{
    const std::uint64_t now = m_clock.read();
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> fired;
    for (auto& entry : m_timers) {
        if (entry && entry->due() <= now) {
            fired.push_back(entry);
            entry.reset();
        }
    }
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& e) { return !e; }),
                   m_timers.end());

    for (auto& timer : fired) {
        if (timer)
            timer->fired().emit();
    }

    // Slots may have scheduled timers of their own; arm for the earliest of whatever is left.
    const RefCountedGuardedPtr<TimerSingleShot>* earliest = nullptr;
    for (const auto& entry : m_timers) {
        if (entry && (!earliest || entry->due() < (*earliest)->due()))
            earliest = &entry;
    }
    if (earliest)
        arm((*earliest)->due(), now);
}

} // namespace orvo
